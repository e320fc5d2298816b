#include "particles/AtlasData.h"

#include "util/Error.h"
#include "util/RecordJson.h"

namespace player {

PLAYER_DEFINE_RECORD(AtlasData::Pos, "", Record) { r.field("x", &AtlasData::Pos::x).field("y", &AtlasData::Pos::y); }

PLAYER_DEFINE_RECORD(AtlasData::Size, "", Record) { r.field("w", &AtlasData::Size::w).field("h", &AtlasData::Size::h); }

PLAYER_DEFINE_RECORD(AtlasData::PosSize, "", Record) {
    using P = AtlasData::PosSize;
    r.field("x", &P::x).field("y", &P::y).field("w", &P::w).field("h", &P::h);
}

PLAYER_DEFINE_RECORD(AtlasData::Frame, "", Record) {
    using F = AtlasData::Frame;
    r.field("frame", &F::frame)
        .field("rotated", &F::rotated)
        .field("trimmed", &F::trimmed)
        .field("spriteSourceSize", &F::spriteSourceSize)
        .field("sourceSize", &F::sourceSize)
        .field("pivot", &F::pivot);
}

PLAYER_DEFINE_RECORD(AtlasData::Meta, "", Record) {
    using M = AtlasData::Meta;
    r.field("image", &M::image)
        .field("size", &M::size)
        .field("format", &M::format)
        .field("version", &M::version)
        .field("scale", &M::scale);
}

PLAYER_DEFINE_RECORD(AtlasData, "", Record) { r.field("frames", &AtlasData::frames).field("meta", &AtlasData::meta); }

const AtlasData::Frame* AtlasData::FindFrame(const std::string& key) const {
    auto it = frames.find(key);
    return it == frames.end() ? nullptr : it->second.get();
}

std::shared_ptr<AtlasData> AtlasData::FromJsonText(std::string_view text) {
    try {
        return std::static_pointer_cast<AtlasData>(RecordFromJsonText(text, AtlasData::Info()));
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace player
