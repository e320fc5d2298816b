#include "image_fuzz_support.h"
#include "platform/graphics/ImageDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

// A PNG signature in front of the input; the input's own first bytes also reach the JPEG decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.insert(png.end(), data, data + size);
    for (const auto& bytes : {png, std::vector<uint8_t>(data, data + size)}) {
        auto image = platform::ImageDecoder::Decode(bytes);
        if (image && image->pixels.size() != size_t(image->width) * size_t(image->height) * 4) std::abort();
        int w, h;
        platform::ImageDecoder::GetResolution(bytes, w, h);
    }
    return 0;
}
