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
    // Every scan is a pass over the blocks of the components it holds, so a file of few scans over a large
    // picture costs as much as many over a small one. Before anything is decoded the scans are counted from
    // the markers with the samples each one covers; a file whose scans cover more than both the budget
    // (what 100 scans of a 2048 × 2048 grey picture cover) and kMaxJpegPasses passes over its whole picture
    // is refused. The passes keep every ordinary progression of any size (libjpeg's own have at most six
    // passes' worth), so no file costs more than a few plain decodes of its size.
    static constexpr uint64_t kJpegScanBudget = uint64_t{100} * 2048 * 2048;
    static constexpr int kMaxJpegPasses = 10;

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
