/*
 * Decodes the input as a BMP twice, with mask derivation and palette alpha switched opposite ways,
 * then through the static loader. A decoded picture must hold exactly width times height pixels,
 * or the target aborts.
 */
#include "image_fuzz_support.h"
#include "image/BmpDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    imagefuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    player::ByteView bytes(data, size);
    for (bool derive : {false, true}) {
        player::BmpDecoder decoder;
        decoder.deriveAlphaMask = derive;
        decoder.paletteAlpha = !derive;
        auto image = decoder.Decode(bytes);
        if (image) {
            if (image->pixels.size() != size_t(image->infoHeader.absWidth()) * size_t(image->infoHeader.absHeight()))
                std::abort();
            image->ToTexture();
        }
    }
    imagefuzz::Check(player::BmpDecoder::LoadBmp(bytes));
    return 0;
}
