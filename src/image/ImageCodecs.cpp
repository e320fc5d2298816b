/*
 * Ties the decoders together in one table that is searched from the top, so the first matching
 * sniff wins.
 */
#include "image/ImageCodecs.h"

#include "image/BmpDecoder.h"
#include "image/DdsDecoder.h"
#include "image/HeicDecoder.h"
#include "image/KtxDecoder.h"
#include "image/TgaDecoder.h"
#include "image/WebPDecoder.h"

namespace player {

namespace {

// Gives DecodeDds the one-argument form the table needs; -1 is clamped to no skipped levels.
std::optional<DecodedTexture> DecodeAllDdsLevels(ByteView data) { return DecodeDds(data, -1); }

// Order matters: TGA is tested by a few header fields rather than a signature, so it stays last.
const ImageCodec kCodecs[] = {
    {"WebP", &WebPDecoder::IsWebP, &WebPDecoder::LoadWebP},
    {"HEIC", &IsHeic, &DecodeHeic},
    {"KTX", &KtxDecoder::IsKtx, &KtxDecoder::LoadKtx},
    {"DDS", &IsDds, &DecodeAllDdsLevels},
    {"BMP", &BmpDecoder::IsBmp, &BmpDecoder::LoadBmp},
    {"TGA", &TgaDecoder::IsTga, &TgaDecoder::LoadTga},
};

}  // namespace

std::span<const ImageCodec> ImageCodecs() { return kCodecs; }

const ImageCodec* FindImageCodec(ByteView data) {
    for (const ImageCodec& codec : kCodecs)
        if (codec.sniff(data)) return &codec;
    return nullptr;
}

}  // namespace player
