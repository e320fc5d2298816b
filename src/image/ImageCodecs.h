#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "image/DecodedTexture.h"

namespace player {

// One picture format recognised by its first bytes: sniff, then decode. Decoding failures are returned as
// nothing, never thrown.
struct ImageCodec {
    std::string_view name;
    bool (*sniff)(ByteView data);
    std::optional<DecodedTexture> (*decode)(ByteView data);
};

// The formats the texture loader recognises by content besides JPEG and PNG, in the order it tries them:
// WebP, HEIC, KTX, DDS (no levels skipped), BMP (derived alpha), TGA.
std::span<const ImageCodec> ImageCodecs();

// The first codec whose sniff claims the data, or none.
const ImageCodec* FindImageCodec(ByteView data);

}  // namespace player
