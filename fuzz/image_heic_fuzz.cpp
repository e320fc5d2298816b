#include "image_fuzz_support.h"
#include "image/HeicDecoder.h"
#include "image/ImageCodecs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    player::ByteView bytes(data, size);
    player::IsHeic(bytes);
    if (player::DecodeHeic(bytes)) std::abort();
    // Every codec by its own sniff, as the texture loader picks them.
    if (const player::ImageCodec* codec = player::FindImageCodec(bytes)) imagefuzz::Check(codec->decode(bytes));
    return 0;
}
