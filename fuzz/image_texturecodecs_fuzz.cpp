/*
 * Decodes one texture level of 1 to 70 pixels a side and aborts when the output is not four bytes
 * per pixel.
 */
#include "image_fuzz_support.h"

// Byte 0 picks the format, bytes 1 and 2 the size; the rest is the level.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    auto format = platform::TextureFormat(data[0] % (int(platform::TextureFormat::ETC2_RGBA8) + 1));
    int width = data[1] % 70 + 1, height = data[2] % 70 + 1;
    std::span<const uint8_t> level(data + 3, size - 3);
    auto rgba = platform::TextureCodecs::DecodeToRgba8(format, width, height, level);
    if (rgba && rgba->size() != size_t(width) * size_t(height) * 4) std::abort();
    // A level with enough bytes must decode, except in the PVRTC formats; a shorter one may fail.
    if (!rgba && level.size() >= platform::TextureLevelSize(format, width, height) &&
        !(format >= platform::TextureFormat::PVRTC_RGB2 && format <= platform::TextureFormat::PVRTC_RGBA4))
        std::abort();
    return 0;
}
