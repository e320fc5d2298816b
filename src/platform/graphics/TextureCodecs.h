#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/TextureFormat.h"

namespace platform {

// Software decoding of texture levels, for drawing on the CPU and for tests. Written from the public format
// descriptions (S3TC, ETC1/ETC2/EAC, PVRTC1).
class TextureCodecs {
public:
    // One level of width x height in `format` to RGBA, 8 bits per channel, rows in the same order as the level
    // stores them. Nothing when the data is shorter than the level, the size is empty, or a PVRTC level is not
    // a power of two a side. Alpha8 gives white with the level's alpha, so a tint shows through it.
    static std::optional<std::vector<uint8_t>> DecodeToRgba8(TextureFormat format, int width, int height,
                                                             std::span<const uint8_t> level);
};

}  // namespace platform
