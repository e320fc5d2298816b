#include "image_fuzz_support.h"
#include "image/WebPDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

// A RIFF/WEBP header in front of the input, so the chunk walk and libwebp see most inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    uint32_t riff = uint32_t(size + 4);
    for (int i = 0; i < 4; ++i) file[size_t(4 + i)] = uint8_t(riff >> (8 * i));
    file.insert(file.end(), data, data + size);
    player::WebPDecoder::GetWebPSize(player::ByteView(data, size));
    imagefuzz::Check(player::WebPDecoder::LoadWebP(file));
    return 0;
}
