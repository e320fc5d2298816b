#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Pixel layouts a texture can hold, as image files deliver them. Uncompressed layouts are named by their
// bytes in memory (RGBA32: R, G, B, A); block-compressed ones keep their blocks and are decoded for drawing.
enum class TextureFormat : int32_t {
    Alpha8,
    RGB24,
    RGBA32,
    ARGB32,
    BGRA32,
    RGB565,    // 16-bit little-endian word: R 5 high bits, G 6, B 5 low bits
    RGBA4444,  // 16-bit little-endian word: R high nibble, then G, B, A low nibble
    ARGB4444,  // 16-bit little-endian word: A high nibble, then R, G, B low nibble
    DXT1,      // BC1, 8-byte 4x4 blocks
    DXT5,      // BC3, 16-byte 4x4 blocks
    PVRTC_RGB2,
    PVRTC_RGBA2,
    PVRTC_RGB4,
    PVRTC_RGBA4,
    ETC_RGB4,    // ETC1
    ETC2_RGB,
    ETC2_RGBA1,  // punch-through alpha
    ETC2_RGBA8,  // with EAC alpha
};

// Bytes one mip level of the given size takes (rows packed without padding; blocks rounded up; PVRTC with
// its minimum of 2x2 blocks).
size_t TextureLevelSize(TextureFormat format, int width, int height);
bool IsBlockCompressed(TextureFormat format);
const char* TextureFormatName(TextureFormat format);

}  // namespace platform
