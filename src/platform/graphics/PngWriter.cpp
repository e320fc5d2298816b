/*
 * Turns RGBA pixels into a PNG in memory through libpng's simplified API, asking for the size
 * first and then encoding into a buffer of that size; Write hands the result to Files.
 */
#include "platform/graphics/PngWriter.h"

#include <png.h>

#include <cstring>

#include "platform/services/Files.h"

namespace platform {

std::optional<std::vector<uint8_t>> PngWriter::Encode(const uint8_t* pixels, size_t size, int width, int height,
                                                      bool bottomRowFirst) {
    // The product is taken in 64 bits: 65536 x 65536 x 4 would wrap to 0 in 32 bits and match a
    // size of 0.
    if (width < 1 || height < 1 || !pixels || uint64_t(width) * uint64_t(height) * 4 != size) return std::nullopt;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGBA;
    // A negative stride makes the last row in memory the first (top) row of the file.
    const png_int_32 stride = (bottomRowFirst ? -1 : 1) * png_int_32(width) * 4;
    png_alloc_size_t length = 0;
    // This passes no output buffer, so libpng only reports in length how many bytes it needs.
    if (!png_image_write_get_memory_size(png, length, 0, pixels, stride, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    std::vector<uint8_t> out(length);
    bool ok = png_image_write_to_memory(&png, out.data(), &length, 0, pixels, stride, nullptr) != 0;
    png_image_free(&png);
    if (!ok) return std::nullopt;
    // The second call has set length to the bytes really written.
    out.resize(length);
    return out;
}

bool PngWriter::Write(const std::string& path, const uint8_t* pixels, size_t size, int width, int height,
                      bool bottomRowFirst) {
    auto bytes = Encode(pixels, size, width, height, bottomRowFirst);
    // A failed encode stops here, before the file at path is touched.
    return bytes && Files::WriteAll(path, *bytes);
}

}  // namespace platform
