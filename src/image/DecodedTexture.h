#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/graphics/TextureFormat.h"

namespace player {

using ByteView = std::span<const uint8_t>;

// What a texture is made from: the pixel layout, the size of the first level and the raw level data as the
// texture takes it (row 0 is the bottom row of the picture; levels one after another from the largest;
// compressed formats keep their blocks). Decoders of GPU-ready files hand their data over in the file's own
// row order, as the texture would receive it.
struct DecodedTexture {
    platform::TextureFormat format = platform::TextureFormat::RGBA32;
    int width = 0;
    int height = 0;
    int mipCount = 1;  // levels held in data; 1 means no mip chain
    std::vector<uint8_t> data;
};

// Limits for pictures from outside: no side above kMaxTextureSide pixels and no texture above
// kMaxTextureBytes of data, whatever a header claims.
inline constexpr int kMaxTextureSide = 16384;
inline constexpr size_t kMaxTextureBytes = size_t{256} << 20;

// True when a width x height picture of `bytes` bytes is within the limits; otherwise logs a warning naming
// the format and the size, and returns false.
bool WithinTextureLimits(std::string_view format, int64_t width, int64_t height, uint64_t bytes);

// Bytes of a chain of `levels` mip levels starting at width x height (each level halved, at least 1).
uint64_t MipChainSize(platform::TextureFormat format, int width, int height, int levels);

// Number of levels in a full mip chain of a width x height texture (down to 1 x 1).
int FullMipCount(int width, int height);

}  // namespace player
