#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// A decoded picture: RGBA, 8 bits per channel, rows packed, row 0 the bottom row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The engine's own image decoding: PNG (libpng) and JPEG (libjpeg-turbo) from memory.
class ImageDecoder {
public:
    static constexpr int kMaxSide = 16384;
    static constexpr size_t kMaxBytes = size_t{256} << 20;
    // A progressive JPEG's scans and libjpeg's own working memory (a progressive picture keeps all its
    // coefficients) are limited too: past either the file is refused, with a warning in the log.
    static constexpr int kMaxJpegScans = 100;
    static constexpr size_t kMaxJpegWorkingBytes = size_t{256} << 20;

    static bool IsPng(std::span<const uint8_t> data);   // 89 50 4E 47
    static bool IsJpeg(std::span<const uint8_t> data);  // FF D8 FF

    // PNG or JPEG by content; nothing for other data, damaged files and pictures above the limits.
    static std::optional<Image> Decode(std::span<const uint8_t> data);
    static std::optional<Image> DecodePng(std::span<const uint8_t> data);
    static std::optional<Image> DecodeJpeg(std::span<const uint8_t> data);

    // The size written in a JPEG's first frame header or a PNG's IHDR, without decoding; false otherwise.
    static bool GetResolution(std::span<const uint8_t> data, int& width, int& height);
};

}  // namespace platform
