#include "image_fuzz_support.h"
#include "image/DdsDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

// The first byte picks the levels to skip; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    player::ByteView bytes(data + 1, size - 1);
    imagefuzz::Check(player::DecodeDds(bytes, int(data[0] % 16) - 1));
    return 0;
}
