#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/ByteReader.h"
#include "image/DecodedTexture.h"

namespace player {

enum class BmpCompression : int32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6,
    BI_CMYK = 11,
    BI_CMYKRLE8 = 12,
    BI_CMYKRLE4 = 13,
};

// The value's name, or the decimal number for a value without one.
std::string BmpCompressionName(int32_t compression);

struct BmpFileHeader {
    uint16_t magic = 0;
    uint32_t fileSize = 0;
    uint32_t reserved = 0;
    uint32_t pixelOffset = 0;
};

struct BmpInfoHeader {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows stored top row first
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    int32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPixelsPerMeter = 0;
    int32_t yPixelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;

    int absWidth() const { return width < 0 ? -width : width; }
    int absHeight() const { return height < 0 ? -height : height; }
};

struct BmpColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct BmpImage {
    BmpFileHeader fileHeader;
    BmpInfoHeader infoHeader;
    uint32_t redMask = 0x00FF0000;
    uint32_t greenMask = 0x0000FF00;
    uint32_t blueMask = 0x000000FF;
    uint32_t alphaMask = 0;
    std::optional<std::vector<BmpColor>> palette;
    // absWidth x absHeight colours, row 0 being the first row stored in the file; unwritten pixels stay 0.
    std::vector<BmpColor> pixels;

    // RGBA32, row 0 the bottom row (top-down files are turned over; height is made positive).
    DecodedTexture ToTexture();
};

// Reads bit fields from bytes, most significant bit first.
class BmpBitReader {
public:
    explicit BmpBitReader(ByteReader& in) : in_(in) {}
    // The next n bits (1 to 32); bits past the end of the data read as 0. Other counts throw player::Error.
    uint32_t ReadBits(int n);
    // Drops the unused bits of the current byte.
    void Flush() { bitsLeft_ = 0; }

private:
    ByteReader& in_;
    uint8_t current_ = 0;
    int bitsLeft_ = 0;
};

// Windows bitmaps: 32, 24 and 16 bits with or without bit-field masks, palettes of 1 to 8 bits, RLE8 and RLE4.
class BmpDecoder {
public:
    static constexpr uint16_t magic = 0x4D42;

    bool paletteAlpha = false;     // take the fourth byte of each palette entry as alpha
    bool deriveAlphaMask = false;  // alpha from the bits the colour masks leave free, and palette alpha
    std::optional<std::string> lastError;

    // Nothing (with lastError) for data that is not a supported bitmap or ends before its pixels do; an image
    // with lastError set when the pixels stopped early on a bad palette index.
    std::optional<BmpImage> Decode(ByteView data);

    // At least 16 bytes starting with "BM".
    static bool IsBmp(ByteView data);
    // The texture loader's road: derived alpha on; any image the decoder flags as damaged gives nothing and a
    // warning with the decoder's reason.
    static std::optional<DecodedTexture> LoadBmp(ByteView data);

private:
    std::optional<BmpImage> Fail(std::string message);
};

}  // namespace player
