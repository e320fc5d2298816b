#include "image/BmpDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/ImageFixtures.h"
#include "platform/services/Log.h"
#include "util/Error.h"

using namespace player;
using imagetest::Bytes;

namespace {

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct BmpSpec {
    int32_t width = 1, height = 1;
    uint16_t bpp = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;    // written after the 40-byte header
    std::vector<uint32_t> palette;  // entries as little-endian words: B, G, R, reserved
    Bytes pixels;
};

// A bitmap with the 40-byte info header, as the format's oldest common writers lay it out.
Bytes MakeBmp(const BmpSpec& s) {
    Bytes b = {'B', 'M'};
    uint32_t offset = 14 + 40 + uint32_t(s.masks.size() + s.palette.size()) * 4;
    Put32(b, offset + uint32_t(s.pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(s.width));
    Put32(b, uint32_t(s.height));
    Put16(b, 1);
    Put16(b, s.bpp);
    Put32(b, s.compression);
    Put32(b, uint32_t(s.pixels.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, uint32_t(s.palette.size()));
    Put32(b, 0);
    for (uint32_t m : s.masks) Put32(b, m);
    for (uint32_t p : s.palette) Put32(b, p);
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

std::vector<BmpColor> Decoded(const Bytes& file, bool derive = true) {
    BmpDecoder decoder;
    decoder.deriveAlphaMask = derive;
    auto image = decoder.Decode(file);
    EXPECT_TRUE(image.has_value()) << decoder.lastError.value_or("");
    EXPECT_FALSE(decoder.lastError) << *decoder.lastError;
    return image ? image->pixels : std::vector<BmpColor>{};
}

bool Same(BmpColor c, uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return c.r == r && c.g == g && c.b == b && c.a == a; }

}  // namespace

// Files written by ImageMagick decode to exactly what ImageMagick reads back from them.
TEST(BmpDecoder, DecodesFilesWrittenByImageMagickLikeImageMagick) {
    struct Case {
        const char* name;
        const char* output;
        bool opaque;
        std::vector<std::string> options;
    } cases[] = {
        {"24-bit", "BMP3:b24.bmp", true, {}},
        {"32-bit with alpha, V5 header bit fields", "b32.bmp", false, {}},
        {"16-bit 565", "b565.bmp", true, {"-define", "bmp:subtype=RGB565"}},
        {"16-bit 555", "b555.bmp", true, {"-define", "bmp:subtype=RGB555"}},
        {"8-bit palette", "BMP3:b8.bmp", true, {"-type", "Palette", "-compress", "None"}},
        {"8-bit palette RLE", "BMP3:rle8.bmp", true, {"-type", "Palette", "-compress", "RLE"}},
        {"4-bit palette", "BMP3:b4.bmp", true, {"-colors", "12", "-type", "Palette", "-compress", "None"}},
        {"1-bit", "BMP3:b1.bmp", true, {"-monochrome"}},
    };
    testsupport::TempDir dir;
    const int w = 13, h = 7;  // odd sizes: every row is padded
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes source = imagetest::RandomRgba(w, h, seed++, c.opaque);
        Bytes file = imagetest::MakeImage(dir.path(), c.output, source, w, h, c.options);
        std::string name = std::string(c.output).substr(std::string(c.output).find(':') + 1);
        Bytes reference = imagetest::ReferenceRgba(dir.path() / name);
        ASSERT_TRUE(BmpDecoder::IsBmp(file));
        auto texture = BmpDecoder::LoadBmp(file);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->format, platform::TextureFormat::RGBA32);
        EXPECT_EQ(texture->width, w);
        EXPECT_EQ(texture->height, h);
        // The texture is bottom row first; ImageMagick gives the top row first.
        Bytes topFirst = imagetest::FlipRows(texture->data, size_t(w) * 4);
        EXPECT_EQ(imagetest::FirstDifference(topFirst, reference), -1);
    }
}

// ImageMagick reads a set 1-bit alpha back as 128 and widens 5-bit channels by bit replication here, so
// its decode is only close: alpha must be 0 or 255 as the bit says, colours within 1.
TEST(BmpDecoder, OneBitAlphaFromImageMagickFile) {
    testsupport::TempDir dir;
    Bytes source = imagetest::RandomRgba(13, 7, 77);
    for (size_t i = 3; i < source.size(); i += 8) source[i] = 255;  // every other pixel opaque
    Bytes file = imagetest::MakeImage(dir.path(), "a.bmp", source, 13, 7, {"-define", "bmp:subtype=ARGB1555"});
    Bytes reference = imagetest::ReferenceRgba(dir.path() / "a.bmp");
    auto texture = BmpDecoder::LoadBmp(file);
    ASSERT_TRUE(texture);
    Bytes topFirst = imagetest::FlipRows(texture->data, 13 * 4);
    ASSERT_EQ(topFirst.size(), reference.size());
    int opaque = 0;
    for (size_t i = 0; i < topFirst.size(); i += 4) {
        EXPECT_EQ(topFirst[i + 3], reference[i + 3] ? 255 : 0) << i;
        opaque += topFirst[i + 3] == 255;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(topFirst[i + size_t(c)], reference[i + size_t(c)], 1) << i;
    }
    EXPECT_GT(opaque, 0);
    EXPECT_LT(opaque, 91);
}

TEST(BmpDecoder, TopDownFileComesOutBottomRowFirst) {
    testsupport::TempDir dir;
    Bytes file = imagetest::MakeImage(dir.path(), "BMP3:b.bmp", imagetest::RandomRgba(5, 3, 9, true), 5, 3, {});
    // Negating the height makes the same rows a top-down picture.
    int32_t height = -3;
    std::memcpy(file.data() + 22, &height, 4);
    Bytes reference = imagetest::WriteAndReference(dir.path(), "topdown.bmp", file);
    auto texture = BmpDecoder::LoadBmp(file);
    ASSERT_TRUE(texture);
    EXPECT_EQ(imagetest::FlipRows(texture->data, 20), reference);

    BmpDecoder decoder;
    auto image = decoder.Decode(file);
    ASSERT_TRUE(image);
    auto rows = image->pixels;
    image->ToTexture();
    EXPECT_EQ(image->infoHeader.height, 3);
    for (int x = 0; x < 5; ++x) {  // first and last rows swapped, the middle one kept
        EXPECT_TRUE(Same(image->pixels[size_t(x)], rows[size_t(10 + x)].r, rows[size_t(10 + x)].g, rows[size_t(10 + x)].b, 255));
        EXPECT_TRUE(Same(image->pixels[size_t(5 + x)], rows[size_t(5 + x)].r, rows[size_t(5 + x)].g, rows[size_t(5 + x)].b, 255));
    }
}

TEST(BmpDecoder, AlphaFromFreeBitsOnlyWithDerivedMask) {
    BmpSpec s;
    s.width = 2;
    s.bpp = 32;
    s.pixels = {10, 20, 30, 40, 1, 2, 3, 0};  // B, G, R, A
    auto derived = Decoded(MakeBmp(s), true);
    ASSERT_EQ(derived.size(), 2u);
    EXPECT_TRUE(Same(derived[0], 30, 20, 10, 40));
    EXPECT_TRUE(Same(derived[1], 3, 2, 1, 0));
    auto plain = Decoded(MakeBmp(s), false);
    EXPECT_TRUE(Same(plain[0], 30, 20, 10, 255));
    // 24-bit pixels are always opaque.
    s.width = 1;
    s.bpp = 24;
    s.pixels = {10, 20, 30, 0};
    EXPECT_TRUE(Same(Decoded(MakeBmp(s))[0], 30, 20, 10, 255));
}

// Mended: channels narrower than 8 bits are scaled to 0-255, and files whose free bits or reserved palette
// bytes are all 0 (as standard writers leave them) come out opaque rather than invisible.
TEST(BmpDecoder, NarrowChannelsScaleAndAllZeroAlphaMeansOpaque) {
    BmpSpec s;
    s.width = 2;
    s.bpp = 16;
    s.pixels = {0xFF, 0x7F, 0x00, 0x42, 0, 0};  // 0x7FFF white and 0x4200, rows padded to 4 bytes
    auto pixels = Decoded(MakeBmp(s));
    EXPECT_TRUE(Same(pixels[0], 255, 255, 255, 255));
    EXPECT_TRUE(Same(pixels[1], 132, 132, 0, 255));  // 16 of 31 in red and green
    s.pixels = {0xFF, 0xFF, 0x00, 0x00, 0, 0};       // the free top bit set on one pixel: real alpha
    pixels = Decoded(MakeBmp(s));
    EXPECT_TRUE(Same(pixels[0], 255, 255, 255, 255));
    EXPECT_TRUE(Same(pixels[1], 0, 0, 0, 0));

    BmpSpec p;
    p.width = 2;
    p.bpp = 8;
    p.palette = {0x00FF0000, 0x0000FF00};  // red and green, reserved byte 0
    p.pixels = {0, 1, 0, 0};
    pixels = Decoded(MakeBmp(p));
    EXPECT_TRUE(Same(pixels[0], 255, 0, 0, 255));
    EXPECT_TRUE(Same(pixels[1], 0, 255, 0, 255));
    p.palette = {0x80FF0000, 0x0000FF00};  // one entry with alpha: the palette's alphas count
    pixels = Decoded(MakeBmp(p));
    EXPECT_TRUE(Same(pixels[0], 255, 0, 0, 128));
    EXPECT_TRUE(Same(pixels[1], 0, 255, 0, 0));
}

TEST(BmpDecoder, OneBitRowsArePaddedToFourBytes) {
    BmpSpec s;
    s.width = 9;
    s.height = 2;
    s.bpp = 1;
    s.palette = {0x000000, 0xFFFFFF};
    // Row 0: pixels 0 and 8 set (bits 7 of both bytes); the other 7 bits of the second byte are dropped.
    s.pixels = {0x80, 0xFF, 0xAA, 0xAA, 0x00, 0x80, 0x55, 0x55};
    auto pixels = Decoded(MakeBmp(s));
    ASSERT_EQ(pixels.size(), 18u);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(pixels[size_t(x)].r, (x == 0 || x == 8) ? 255 : 0) << x;
        EXPECT_EQ(pixels[size_t(9 + x)].r, x == 8 ? 255 : 0) << x;
    }
}

TEST(BmpDecoder, RunLengthEncodedPictures) {
    BmpSpec s;
    s.width = 8;
    s.height = 2;
    s.bpp = 4;
    s.compression = 2;  // RLE4
    s.palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    // Absolute run of 5 (3 bytes and 1 padding byte), run of 3 alternating 1 and 2, end of line, absolute
    // run of 7 (4 bytes, no padding), end of bitmap.
    s.pixels = {0, 5, 0x12, 0x31, 0x20, 0xEE, 3, 0x12, 0, 0, 0, 7, 0x33, 0x22, 0x11, 0x30, 0, 1};
    auto pixels = Decoded(MakeBmp(s));
    const int expected[16] = {1, 2, 3, 1, 2, 1, 2, 1, 3, 3, 2, 2, 1, 1, 3, 0};
    for (int i = 0; i < 15; ++i) {
        uint32_t c = s.palette[size_t(expected[i])];
        EXPECT_TRUE(Same(pixels[size_t(i)], uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255)) << i;
    }
    EXPECT_EQ(pixels[15].a, 0);  // never written: stays transparent

    // RLE8 with a delta that moves past the last row and a run past the end: nothing is written outside.
    BmpSpec r;
    r.width = 3;
    r.height = 2;
    r.bpp = 8;
    r.compression = 1;
    r.palette = {0x000000, 0xFFFFFF};
    r.pixels = {9, 1, 0, 2, 200, 200, 5, 1, 0, 1};
    pixels = Decoded(MakeBmp(r));
    for (const auto& p : pixels) EXPECT_TRUE(Same(p, 255, 255, 255, 255));
}

TEST(BmpDecoder, UnsupportedLayoutsAreRefusedWithTheirReason) {
    struct Case {
        uint16_t bpp;
        uint32_t compression;
        const char* error;
    } cases[] = {
        {4, 1, "Unsupported file format: BI_RLE8 BPP: 4"},
        {24, 7, "Unsupported image format: 7"},
        {24, 4, "Unsupported image format: BI_JPEG"},
        {0, 0, "Unsupported file format: BI_RGB BPP: 0"},
    };
    for (const Case& c : cases) {
        BmpSpec s;
        s.bpp = c.bpp;
        s.compression = c.compression;
        s.palette = {0, 0};
        s.pixels = Bytes(4, 0);
        BmpDecoder decoder;
        EXPECT_FALSE(decoder.Decode(MakeBmp(s)));
        EXPECT_EQ(decoder.lastError.value_or(""), c.error);
        platform::LogCapture log;
        EXPECT_FALSE(BmpDecoder::LoadBmp(MakeBmp(s)));
        EXPECT_TRUE(log.HasLine(std::string("BMP image not loaded: ") + c.error));
    }
    BmpDecoder decoder;
    EXPECT_FALSE(decoder.Decode(imagetest::ToBytes("BX and more bytes")));
    EXPECT_EQ(decoder.lastError.value_or(""), "Not a BMP file");
    Bytes shortHeader = MakeBmp(BmpSpec{});
    shortHeader[14] = 12;  // the old 12-byte core header
    EXPECT_FALSE(decoder.Decode(shortHeader));
    EXPECT_EQ(decoder.lastError.value_or(""), "Unsupported header format");
}

// Mended: damaged files give no texture instead of a transparent one.
TEST(BmpDecoder, DamagedFilesGiveNothing) {
    BmpSpec s;
    s.width = 2;
    s.bpp = 8;
    s.palette = {0, 0xFFFFFF};
    s.pixels = {1, 5, 0, 0};  // index 5 is beyond the palette
    BmpDecoder decoder;
    auto image = decoder.Decode(MakeBmp(s));
    ASSERT_TRUE(image);  // the pixels read so far, flagged
    EXPECT_EQ(decoder.lastError.value_or(""), "Indexed bitmap has indices greater than it's color palette");
    EXPECT_TRUE(Same(image->pixels[0], 255, 255, 255, 255));
    platform::LogCapture log;
    EXPECT_FALSE(BmpDecoder::LoadBmp(MakeBmp(s)));

    platform::Log::SetQuiet(true);
    testsupport::TempDir dir;
    const char* outputs[] = {"BMP3:a.bmp", "b.bmp", "BMP3:c.bmp"};
    const std::vector<std::string> options[] = {{}, {}, {"-type", "Palette", "-compress", "RLE"}};
    for (int i = 0; i < 3; ++i) {
        Bytes file = imagetest::MakeImage(dir.path(), outputs[i], imagetest::RandomRgba(6, 4, 40 + i, i != 1), 6, 4, options[i]);
        auto whole = BmpDecoder::LoadBmp(file);
        ASSERT_TRUE(whole);
        // A cut file gives nothing, unless the cut only took closing marks after the last pixel.
        for (size_t cut = 0; cut < file.size(); cut += 7) {
            Bytes part(file.begin(), file.begin() + ptrdiff_t(cut));
            auto texture = BmpDecoder::LoadBmp(part);
            if (texture) {
                EXPECT_EQ(texture->data, whole->data) << outputs[i] << " cut at " << cut;
            }
        }
        EXPECT_FALSE(BmpDecoder::LoadBmp(Bytes(file.begin(), file.end() - 8))) << outputs[i];
    }
    platform::Log::SetQuiet(false);
}

TEST(BmpDecoder, HugeClaimedSizesAreRefusedBeforeAllocating) {
    BmpSpec s;
    s.width = 100000;
    s.height = 100000;
    s.pixels = Bytes(16, 0);
    platform::LogCapture log;
    EXPECT_FALSE(BmpDecoder::LoadBmp(MakeBmp(s)));
    EXPECT_TRUE(log.Contains("too large"));
    s.width = INT32_MIN;
    EXPECT_FALSE(BmpDecoder::LoadBmp(MakeBmp(s)));
}

TEST(BmpDecoder, BitReaderTakesBitsFromTheTop) {
    Bytes data = {0xA5, 0x0F};
    ByteReader in(data);
    BmpBitReader bits(in);
    EXPECT_EQ(bits.ReadBits(3), 5u);
    EXPECT_EQ(bits.ReadBits(5), 5u);
    EXPECT_EQ(bits.ReadBits(4), 0u);
    bits.Flush();
    EXPECT_EQ(bits.ReadBits(1), 0u);  // past the end reads 0
    EXPECT_THROW(bits.ReadBits(0), Error);
    EXPECT_THROW(bits.ReadBits(33), Error);
}
