/*
 * The TGA sniff runs only for crashes; the loader gets every input, whatever the sniff answered.
 */
#include "image_fuzz_support.h"
#include "image/TgaDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    player::ByteView bytes(data, size);
    player::TgaDecoder::IsTga(bytes);
    imagefuzz::Check(player::TgaDecoder::LoadTga(bytes));
    return 0;
}
