/*
 * Turns a DDS file into a texture without unpacking its pixels. The header is read field by field,
 * its pixel format is matched to one texture format by LayoutOf, and DecodeDds then works out
 * where the first kept mip level begins and copies everything from there on. Sizes are checked
 * before the copy, so a header that promises more than the file holds yields nothing. The one
 * change made to the pixels is the exchange of red and blue that the chosen layout may ask for.
 */
#include "image/DdsDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "image/ByteReader.h"
#include "platform/services/Log.h"

namespace player {

using platform::TextureFormat;

namespace {

constexpr uint32_t kMipMapCountValid = 0x20000;
constexpr uint32_t kFourCc = 0x4, kRgb = 0x40, kAlphaPixels = 0x1, kLuminance = 0x20000, kAlphaOnly = 0x2;
// The 4 signature bytes plus the 124-byte header whose size DecodeDds insists on.
constexpr size_t kDataStart = 128;

struct PixelFormat {
    uint32_t flags = 0;
    char fourCc[4] = {};
    uint32_t bitCount = 0, red = 0, green = 0, blue = 0, alpha = 0;
};

// bitsPerPixel is both the width the file must declare and, divided by 8, the step of the red and
// blue exchange. It stays 0 for the DXT formats, which return before the width is compared.
struct Layout {
    TextureFormat format;
    bool compressed = false;
    bool swapRedBlue = false;
    uint32_t bitsPerPixel = 0;
};

// The code comes straight from the file, so bytes outside printable ASCII become '?' before they
// reach the log.
std::string Printable(const char (&code)[4]) {
    std::string s;
    for (char c : code) s += (c >= 32 && c < 127) ? c : '?';
    return s;
}

// A four-character code takes precedence: when its flag is set, the masks and the bit count are
// not looked at.
std::optional<Layout> LayoutOf(const PixelFormat& pf) {
    if (pf.flags & kFourCc) {
        if (std::memcmp(pf.fourCc, "DXT1", 4) == 0) return Layout{TextureFormat::DXT1, true, false, 0};
        if (std::memcmp(pf.fourCc, "DXT5", 4) == 0) return Layout{TextureFormat::DXT5, true, false, 0};
        platform::Log::Warning("Unsupported DDS compression: " + Printable(pf.fourCc));
        return std::nullopt;
    }
    std::optional<Layout> layout;
    const bool rgb = pf.flags & kRgb, alpha = pf.flags & kAlphaPixels;
    // Masks apply to the pixel read as a little-endian number, so red at 0xFF0000 is the third
    // byte in memory. Such pixels are stored B, G, R and need the exchange; red at 0xFF is already
    // first.
    if (rgb && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF)
        layout = Layout{alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24, false, true, alpha ? 32u : 24u};
    else if (rgb && pf.red == 0xFF && pf.green == 0xFF00 && pf.blue == 0xFF0000)
        layout = Layout{alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24, false, false, alpha ? 32u : 24u};
    else if (rgb && pf.red == 0xF800 && pf.green == 0x7E0 && pf.blue == 0x1F)
        layout = Layout{TextureFormat::RGB565, false, false, 16};
    else if (rgb && alpha && pf.red == 0xF00 && pf.green == 0xF0 && pf.blue == 0xF && pf.alpha == 0xF000)
        layout = Layout{TextureFormat::ARGB4444, false, false, 16};
    else if (rgb && alpha && pf.red == 0xF000 && pf.green == 0xF0 && pf.blue == 0xF00 && pf.alpha == 0xF)
        layout = Layout{TextureFormat::RGBA4444, false, false, 16};
    else if (!rgb && ((pf.flags & kLuminance) != 0) != ((pf.flags & kAlphaOnly) != 0))
        layout = Layout{TextureFormat::Alpha8, false, false, 8};
    // The texture's pixel size is fixed by its format: a file whose pixels are wider or narrower (say 32-bit
    // pixels without an alpha flag) cannot be handed over as it stands.
    if (!layout || pf.bitCount != layout->bitsPerPixel) {
        platform::Log::Warning("Unsupported DDS pixel format: flags 0x" + [&] {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%X", pf.flags);
            return std::string(buf);
        }() + ", " + std::to_string(pf.bitCount) + " bits");
        return std::nullopt;
    }
    return layout;
}

}  // namespace

bool IsDds(ByteView data) { return data.size() >= 4 && std::memcmp(data.data(), "DDS ", 4) == 0; }

std::optional<DecodedTexture> DecodeDds(ByteView data, int skipLevels) {
    if (!IsDds(data)) return std::nullopt;
    ByteReader in(data, 4);
    uint32_t size, flags, height, width, pitch, depth, mipCount;
    // The reader starts behind the signature, and the fields below must be read in file order
    // because each read moves the position.
    if (!in.U32LE(size) || size != 124) return std::nullopt;
    if (!in.U32LE(flags) || !in.U32LE(height) || !in.U32LE(width) || !in.U32LE(pitch) || !in.U32LE(depth) ||
        !in.U32LE(mipCount) || !in.Skip(11 * 4))
        return std::nullopt;
    PixelFormat pf;
    uint32_t pfSize;
    if (!in.U32LE(pfSize) || !in.U32LE(pf.flags)) return std::nullopt;
    auto code = in.Bytes(4);
    // The last field read here ends at byte 108, so the separate size test is what guarantees that
    // the rest of the header is present.
    if (code.size() != 4 || !in.U32LE(pf.bitCount) || !in.U32LE(pf.red) || !in.U32LE(pf.green) || !in.U32LE(pf.blue) ||
        !in.U32LE(pf.alpha) || data.size() < kDataStart)
        return std::nullopt;
    std::memcpy(pf.fourCc, code.data(), 4);

    auto layout = LayoutOf(pf);
    if (!layout) return std::nullopt;
    // Tested while still unsigned: a side above the int range would turn negative in the casts
    // below. The limit function is called here only for its warning.
    if (width < 1 || height < 1 || width > uint32_t(kMaxTextureSide) || height > uint32_t(kMaxTextureSide)) {
        WithinTextureLimits("DDS", width, height, 0);
        return std::nullopt;
    }

    int w = int(width), h = int(height);
    // The count is capped at 64 before the cast to int and then cut to what the size allows: 256 x
    // 64 has at most 9 levels, whatever the header says.
    int levels = (flags & kMipMapCountValid) ? int(std::min<uint32_t>(std::max<uint32_t>(mipCount, 1), 64)) : 1;
    levels = std::min(levels, FullMipCount(w, h));
    // At least one level always remains: with 5 levels, a request to skip 9 skips 4.
    const int skip = std::clamp(skipLevels, 0, levels - 1);
    uint64_t offset = kDataStart;
    // Steps over the dropped levels while halving the size. Skipping 2 levels of a 256 x 64
    // picture leaves w = 64 and h = 16.
    for (int i = 0; i < skip; ++i) {
        offset += platform::TextureLevelSize(layout->format, w, h);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    levels -= skip;
    // Only the kept levels count towards the byte limit. The offset is compared with the file size
    // first, since the subtraction after it would otherwise wrap around.
    const uint64_t required = MipChainSize(layout->format, w, h, levels);
    if (!WithinTextureLimits("DDS", w, h, required)) return std::nullopt;
    // The texture refuses data that does not cover every level it is made with.
    if (offset > data.size() || data.size() - offset < required) return std::nullopt;

    DecodedTexture texture;
    texture.format = layout->format;
    texture.width = w;
    texture.height = h;
    texture.mipCount = levels;
    texture.data.assign(data.begin() + ptrdiff_t(offset), data.end());
    if (layout->swapRedBlue) {
        const size_t stride = layout->bitsPerPixel / 8;
        // The stride is 3 or 4 here, as only the 24 and 32-bit layouts ask for the exchange; a
        // fourth byte stays where it is.
        for (size_t i = 0; i + stride <= texture.data.size(); i += stride) std::swap(texture.data[i], texture.data[i + 2]);
    }
    return texture;
}

}  // namespace player
