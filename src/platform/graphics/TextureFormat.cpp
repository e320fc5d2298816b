/*
 * Answers basic questions about a texture format: whether it is stored in blocks, how many bytes a
 * level takes and what it is called. Each function is a switch over the enum without shared state,
 * so a new format has to be added to each of them. The level size is what the decoder checks its
 * input against.
 */
#include "platform/graphics/TextureFormat.h"

#include <algorithm>

namespace platform {

bool IsBlockCompressed(TextureFormat f) {
    switch (f) {
        case TextureFormat::DXT1:
        case TextureFormat::DXT5:
        case TextureFormat::PVRTC_RGB2:
        case TextureFormat::PVRTC_RGBA2:
        case TextureFormat::PVRTC_RGB4:
        case TextureFormat::PVRTC_RGBA4:
        case TextureFormat::ETC_RGB4:
        case TextureFormat::ETC2_RGB:
        case TextureFormat::ETC2_RGBA1:
        case TextureFormat::ETC2_RGBA8: return true;
        // A format missing from the list above counts as uncompressed.
        default: return false;
    }
}

size_t TextureLevelSize(TextureFormat f, int width, int height) {
    // Sides below 1 count as 1, so even an empty size reports at least one pixel or block. Working
    // in size_t keeps the products out of int range limits.
    size_t w = static_cast<size_t>(std::max(width, 1)), h = static_cast<size_t>(std::max(height, 1));
    // Partial blocks count in full: a 5x5 DXT1 level takes 2 * 2 * 8 = 32 bytes.
    size_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    switch (f) {
        case TextureFormat::Alpha8: return w * h;
        case TextureFormat::RGB24: return w * h * 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32: return w * h * 4;
        case TextureFormat::RGB565:
        case TextureFormat::RGBA4444:
        case TextureFormat::ARGB4444: return w * h * 2;
        case TextureFormat::DXT1:
        case TextureFormat::ETC_RGB4:
        case TextureFormat::ETC2_RGB:
        case TextureFormat::ETC2_RGBA1: return bw * bh * 8;
        case TextureFormat::DXT5:
        case TextureFormat::ETC2_RGBA8: return bw * bh * 16;
        case TextureFormat::PVRTC_RGB4:
        // The minimum of 8x8 pixels, or 16x8 in 2bpp, equals the 2x2 words the PVRTC decoder reads
        // at least. A 4x4 level therefore takes 32 bytes in either depth.
        case TextureFormat::PVRTC_RGBA4: return std::max<size_t>(w, 8) * std::max<size_t>(h, 8) * 4 / 8;
        case TextureFormat::PVRTC_RGB2:
        case TextureFormat::PVRTC_RGBA2: return std::max<size_t>(w, 16) * std::max<size_t>(h, 8) * 2 / 8;
    }
    // Reached only by a value that is none of the enumerators.
    return 0;
}

// Returns string literals, which the caller must not free; an unlisted value gives "?" and never
// null.
const char* TextureFormatName(TextureFormat f) {
    switch (f) {
        case TextureFormat::Alpha8: return "Alpha8";
        case TextureFormat::RGB24: return "RGB24";
        case TextureFormat::RGBA32: return "RGBA32";
        case TextureFormat::ARGB32: return "ARGB32";
        case TextureFormat::BGRA32: return "BGRA32";
        case TextureFormat::RGB565: return "RGB565";
        case TextureFormat::RGBA4444: return "RGBA4444";
        case TextureFormat::ARGB4444: return "ARGB4444";
        case TextureFormat::DXT1: return "DXT1";
        case TextureFormat::DXT5: return "DXT5";
        case TextureFormat::PVRTC_RGB2: return "PVRTC_RGB2";
        case TextureFormat::PVRTC_RGBA2: return "PVRTC_RGBA2";
        case TextureFormat::PVRTC_RGB4: return "PVRTC_RGB4";
        case TextureFormat::PVRTC_RGBA4: return "PVRTC_RGBA4";
        case TextureFormat::ETC_RGB4: return "ETC_RGB4";
        case TextureFormat::ETC2_RGB: return "ETC2_RGB";
        case TextureFormat::ETC2_RGBA1: return "ETC2_RGBA1";
        case TextureFormat::ETC2_RGBA8: return "ETC2_RGBA8";
    }
    return "?";
}

}  // namespace platform
