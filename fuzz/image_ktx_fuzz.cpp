/*
 * Only input that passes the KTX sniff reaches the loader, and any texture it returns is checked.
 */
#include "image_fuzz_support.h"
#include "image/KtxDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    player::ByteView bytes(data, size);
    if (player::KtxDecoder::IsKtx(bytes)) imagefuzz::Check(player::KtxDecoder::LoadKtx(bytes));
    return 0;
}
