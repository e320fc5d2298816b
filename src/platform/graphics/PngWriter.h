#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/ImageDecoder.h"

namespace platform {

// Writes RGBA pictures as PNG files (headless frames, test output).
class PngWriter {
public:
    // pixels: width x height RGBA, rows packed; bottomRowFirst tells which row comes first in memory. Nothing
    // when the size is empty or does not match the pixels.
    static std::optional<std::vector<uint8_t>> Encode(const uint8_t* pixels, size_t size, int width, int height,
                                                      bool bottomRowFirst = true);
    static std::optional<std::vector<uint8_t>> Encode(const Image& image) {
        return Encode(image.pixels.data(), image.pixels.size(), image.width, image.height, true);
    }
    // Encodes and writes the file atomically (through a temporary file); false on any failure.
    static bool Write(const std::string& path, const uint8_t* pixels, size_t size, int width, int height,
                      bool bottomRowFirst = true);
    static bool Write(const std::string& path, const Image& image) {
        return Write(path, image.pixels.data(), image.pixels.size(), image.width, image.height, true);
    }
};

}  // namespace platform
