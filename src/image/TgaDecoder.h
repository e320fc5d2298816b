#pragma once

#include <optional>
#include <vector>

#include "image/DecodedTexture.h"

namespace player {

// The 18-byte header of a Truevision TGA file, each field widened, with the file it came from.
struct TgaHeader {
    static constexpr size_t kSize = 18;

    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int colorMapFirst = 0;
    int colorMapLength = 0;
    int colorMapEntrySize = 0;
    int xOrigin = 0;
    int yOrigin = 0;
    int width = 0;
    int height = 0;
    int pixelDepth = 0;
    int descriptor = 0;
    ByteView file;

    // Nothing for data shorter than the header.
    static std::optional<TgaHeader> Read(ByteView data);
    // No colour map, and 8, 24 or 32 bits per pixel.
    bool IsSupported() const;
    bool IsRunLength() const { return imageType == 9 || imageType == 10 || imageType == 11; }
    bool TopRowFirst() const { return (descriptor & 0x20) != 0; }
    // width x height pixels of pixelDepth bits, rows in stored order; nothing when the data does not hold
    // them or a run-length packet would write past the picture.
    std::optional<std::vector<uint8_t>> DecodePixels() const;
};

// True-colour TGA pictures, 24 or 32 bits, uncompressed or run-length encoded.
class TgaDecoder {
public:
    static bool IsTga(ByteView data);
    // 24-bit pictures give RGB24 (red and blue exchanged against the file), 32-bit ones BGRA32 as stored; rows
    // bottom first. 8-bit pictures pass IsTga but are not decoded.
    static std::optional<DecodedTexture> LoadTga(ByteView data);
};

}  // namespace player
