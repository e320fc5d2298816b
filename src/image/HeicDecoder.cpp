/*
 * Recognises HEIC data and looks up the picture's size, only to report that it cannot be decoded.
 * DecodeHeic descends through nested boxes, using the range FindBox returns for one box as the
 * search range for the next.
 */
#include "image/HeicDecoder.h"

#include <cstring>

#include "image/ByteReader.h"
#include "platform/services/Log.h"

namespace player {

namespace {

// The content of the first box of the given type among the boxes in [begin, end), or nothing.
std::optional<std::pair<size_t, size_t>> FindBox(ByteView data, size_t begin, size_t end, const char* type) {
    // The range must lie within data, since the type is compared without a further bounds check.
    size_t pos = begin;
    while (pos + 8 <= end) {
        uint32_t size32 = 0;
        ByteReader::U32BEAt(data, pos, size32);
        uint64_t size = size32;
        size_t header = 8;
        if (size32 == 1) {  // a 64-bit size follows the type
            uint32_t hi = 0, lo = 0;
            if (pos + 16 > end || !ByteReader::U32BEAt(data, pos + 8, hi) || !ByteReader::U32BEAt(data, pos + 12, lo))
                return std::nullopt;
            size = (uint64_t(hi) << 32) | lo;
            header = 16;
        } else if (size32 == 0) {  // the box runs to the end of its container
            size = end - pos;
        }
        // A size smaller than its own header is refused, as a size of 0 would keep the loop in
        // place. The upper bound keeps a box inside its container.
        if (size < header || size > end - pos) return std::nullopt;
        if (std::memcmp(data.data() + pos + 4, type, 4) == 0) return std::make_pair(pos + header, pos + size_t(size));
        pos += size_t(size);
    }
    return std::nullopt;
}

}  // namespace

bool IsHeic(ByteView data) {
    return data.size() >= 12 && std::memcmp(data.data() + 5, "typ", 3) == 0 &&
           (std::memcmp(data.data() + 8, "heic", 4) == 0 || std::memcmp(data.data() + 8, "mif1", 4) == 0);
}

std::optional<DecodedTexture> DecodeHeic(ByteView data) {
    auto meta = FindBox(data, 0, data.size(), "meta");
    // The content of meta starts with 4 bytes that are not a box, so they must exist before the
    // search can begin behind them.
    if (!meta || meta->first + 4 > meta->second) return std::nullopt;
    auto iprp = FindBox(data, meta->first + 4, meta->second, "iprp");  // after meta's version and flags
    if (!iprp) return std::nullopt;
    auto ipco = FindBox(data, iprp->first, iprp->second, "ipco");
    if (!ipco) return std::nullopt;
    auto ispe = FindBox(data, ipco->first, ipco->second, "ispe");
    // Needs 12 bytes: 4 ahead of the size, then width and height with 4 each.
    if (!ispe || ispe->first + 12 > ispe->second) return std::nullopt;
    uint32_t width = 0, height = 0;
    ByteReader::U32BEAt(data, ispe->first + 4, width);
    ByteReader::U32BEAt(data, ispe->first + 8, height);
    if ((width & 0xFFFF) > 0 && (height & 0xFFFF) != 0) platform::Log::Error("HEIC is not supported on this platform");
    return std::nullopt;
}

}  // namespace player
