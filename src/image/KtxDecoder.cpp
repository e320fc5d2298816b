/*
 * Unpacks a KTX file into one contiguous buffer of mip levels. LoadKtx reads the header, maps the
 * internal format and checks the claimed sizes before it allocates; it then copies the levels one
 * behind another, dropping the size word ahead of each. RGB data takes one more pass through
 * CompactRgbLevels, which relies on the offsets and sizes noted during that copy.
 */
#include "image/KtxDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/ByteReader.h"
#include "platform/services/Log.h"

namespace player {

using platform::TextureFormat;

namespace {

constexpr uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kGlRgb = 0x1907;

// The number from the header alone selects the format; one that is not listed makes LoadKtx log it
// and give up.
std::optional<TextureFormat> FormatOf(uint32_t glInternalFormat) {
    switch (glInternalFormat) {
        case 0x1907: return TextureFormat::RGB24;
        case 0x1908: return TextureFormat::RGBA32;
        case 0x8056: return TextureFormat::RGBA4444;
        case 0x83F1: return TextureFormat::DXT1;
        case 0x83F3: return TextureFormat::DXT5;
        case 0x8C00: return TextureFormat::PVRTC_RGB4;
        case 0x8C01: return TextureFormat::PVRTC_RGB2;
        case 0x8C02: return TextureFormat::PVRTC_RGBA4;
        case 0x8C03: return TextureFormat::PVRTC_RGBA2;
        case 0x8D62: return TextureFormat::RGB565;
        case 0x8D64: return TextureFormat::ETC_RGB4;
        case 0x9274: return TextureFormat::ETC2_RGB;
        case 0x9276: return TextureFormat::ETC2_RGBA1;
        case 0x9278: return TextureFormat::ETC2_RGBA8;
        default: return std::nullopt;
    }
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

struct Level {
    size_t offset;  // in the pixel buffer
    size_t size;    // imageSize of the file
};

// RGB rows are stored padded to 4 bytes; the texture takes them packed. Every level is packed in place and
// the levels are moved up behind one another, so the chain stays contiguous.
bool CompactRgbLevels(std::vector<uint8_t>& buffer, const std::vector<Level>& levels, int width, int height) {
    // Write position of the packed chain, which advances by the packed size of each level and not
    // by its stored size.
    size_t out = 0;
    int w = width, h = height;
    for (const Level& level : levels) {
        size_t rowBytes = static_cast<size_t>(w) * 3;
        // Rounds up to a multiple of 4: a row of 5 pixels has 15 bytes and is stored as 16, while
        // 4 pixels have 12 and need no padding.
        size_t padded = (rowBytes + 3) & ~size_t{3};
        size_t rows = static_cast<size_t>(h);
        size_t tight = rowBytes * rows;
        // The level's own size tells whether padding is really there; the last row may lack it.
        // For 5 x 2 pixels, 31 bytes or more count as padded, while 30 bytes are taken as already
        // packed.
        bool isPadded = padded != rowBytes && level.size >= padded * (rows - 1) + rowBytes;
        // out is compared first so that the subtraction cannot wrap around.
        if (out > buffer.size() || tight > buffer.size() - out) return false;
        if (isPadded) {
            // Source and destination lie in the same buffer and can overlap, hence memmove. Going
            // from the first row to the last keeps a row from overwriting later ones that are
            // still to be moved.
            for (size_t r = 0; r < rows; ++r)
                std::memmove(buffer.data() + out + r * rowBytes, buffer.data() + level.offset + r * padded, rowBytes);
        } else if (out != level.offset) {
            std::memmove(buffer.data() + out, buffer.data() + level.offset, std::min(level.size, tight));
        }
        out += tight;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return true;
}

}  // namespace

bool KtxDecoder::IsKtx(ByteView data) {
    return data.size() >= sizeof kIdentifier && std::memcmp(data.data(), kIdentifier, sizeof kIdentifier) == 0;
}

std::optional<DecodedTexture> KtxDecoder::LoadKtx(ByteView data) {
    if (!IsKtx(data)) return std::nullopt;
    ByteReader in(data, 12);
    uint32_t endianness, glType, glTypeSize, glFormat, glInternalFormat, glBaseInternalFormat, depth, arrayElements,
        faces, levelCount;
    int32_t width, height, keyValueBytes;
    // Doubles as the byte order test: a big-endian file reads as 0x01020304 here and is refused.
    if (!in.U32LE(endianness) || endianness != 0x04030201) return std::nullopt;
    // The fields have fixed places, so those not used later are still read to reach the ones that
    // are.
    if (!in.U32LE(glType) || !in.U32LE(glTypeSize) || !in.U32LE(glFormat) || !in.U32LE(glInternalFormat) ||
        !in.U32LE(glBaseInternalFormat) || !in.I32LE(width) || !in.I32LE(height) || !in.U32LE(depth) ||
        !in.U32LE(arrayElements) || !in.U32LE(faces) || !in.U32LE(levelCount) || !in.I32LE(keyValueBytes))
        return std::nullopt;
    if (keyValueBytes > 0 && !in.Skip(static_cast<uint64_t>(keyValueBytes))) return std::nullopt;

    auto format = FormatOf(glInternalFormat);
    if (!format) {
        platform::Log::Warning("Unsupported KTX internal format: " + Hex(glInternalFormat));
        return std::nullopt;
    }
    if (width < 1 || height < 1) return std::nullopt;
    // A level count of 0 is treated as a single level. The cap of 64 comes before the cast so that
    // a huge count cannot turn negative.
    int mipCount = std::max<int>(1, static_cast<int>(std::min<uint32_t>(levelCount, 64)));
    // Refuses more levels than the size can have, such as 6 for 16 x 8, which ends at 5. This also
    // bounds the copy loop below.
    if (levelCount > static_cast<uint32_t>(FullMipCount(width, height))) return std::nullopt;
    uint64_t required = MipChainSize(*format, width, height, mipCount);
    if (!WithinTextureLimits("KTX", width, height, required)) return std::nullopt;

    // The buffer holds everything after the header and key-value data except the level size words.
    uint64_t sizeWords = uint64_t{4} * levelCount;
    if (in.remaining() < sizeWords) return std::nullopt;
    // Cannot wrap around, thanks to the check above. With 1000 bytes left and 2 levels, the buffer
    // gets 992.
    std::vector<uint8_t> buffer(in.remaining() - static_cast<size_t>(sizeWords), 0);
    std::vector<Level> levels;
    size_t filled = 0;
    for (uint32_t i = 0; i < levelCount; ++i) {
        uint32_t imageSize;
        if (!in.U32LE(imageSize)) return std::nullopt;
        // filled never exceeds the buffer size, so the difference is the room left; the copy below
        // depends on this test.
        if (imageSize > buffer.size() - filled) return std::nullopt;
        auto bytes = in.Bytes(imageSize);
        if (bytes.size() != imageSize) return std::nullopt;
        std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<ptrdiff_t>(filled));
        // The offset refers to the buffer and not to the file, because the size words have been
        // left out.
        levels.push_back({filled, imageSize});
        filled += imageSize;
    }
    // Runs after the whole copy, as it needs the complete list of levels.
    if (glInternalFormat == kGlRgb && !CompactRgbLevels(buffer, levels, width, height)) return std::nullopt;
    // The texture refuses data that does not cover every level it is made with.
    if (buffer.size() < required) return std::nullopt;

    DecodedTexture texture;
    texture.format = *format;
    texture.width = width;
    texture.height = height;
    texture.mipCount = mipCount;
    texture.data = std::move(buffer);
    return texture;
}

}  // namespace player
