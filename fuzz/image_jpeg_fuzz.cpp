/*
 * Decodes the prefixed input as a picture and aborts unless a decoded result holds exactly four
 * bytes per pixel. GetResolution's answer is ignored: that call only has to survive.
 */
#include "image_fuzz_support.h"
#include "platform/graphics/ImageDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

// A JPEG start marker in front of the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF};
    jpeg.insert(jpeg.end(), data, data + size);
    auto image = platform::ImageDecoder::Decode(jpeg);
    if (image && image->pixels.size() != size_t(image->width) * size_t(image->height) * 4) std::abort();
    int w, h;
    platform::ImageDecoder::GetResolution(jpeg, w, h);
    return 0;
}
