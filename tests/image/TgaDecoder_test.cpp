/*
 * Checks the TGA loader against ImageMagick and against small pictures written out byte by byte.
 * The first test compares whole files; the later ones build a header with Header, append pixel
 * data with Cat, and compare the texture bytes or expect a refusal. Both kinds of test rest on the
 * same output order: the loader returns the bottom row first, so a top-first picture comes back
 * with its rows swapped.
 */
#include "image/TgaDecoder.h"

#include <gtest/gtest.h>

#include "image/ImageFixtures.h"
#include "platform/services/Log.h"
#include "platform/graphics/TextureCodecs.h"

using namespace player;
using imagetest::Bytes;

namespace {

// Builds the 18-byte header with two-byte sizes stored low byte first: a width of 300 becomes
// 0x2C, 0x01. Fields without a parameter stay 0, among them byte 1, which a later test sets by
// hand to mark a colour map.
Bytes Header(int imageType, int width, int height, int depth, int descriptor = 0, int idLength = 0) {
    Bytes h(18, 0);
    h[0] = uint8_t(idLength);
    h[2] = uint8_t(imageType);
    h[12] = uint8_t(width);
    h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height);
    h[15] = uint8_t(height >> 8);
    h[16] = uint8_t(depth);
    h[17] = uint8_t(descriptor);
    return h;
}

// Takes the first array by value, so a header or pixel array passed in stays unchanged and can be
// used again.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(TgaDecoder, DecodesFilesWrittenByImageMagickLikeImageMagick) {
    struct Case {
        const char* name;
        bool opaque;
        std::vector<std::string> options;
        platform::TextureFormat format;
    } cases[] = {
        {"32-bit", false, {}, platform::TextureFormat::BGRA32},
        {"32-bit, top row first", false, {"-orient", "TopLeft"}, platform::TextureFormat::BGRA32},
        {"32-bit run-length", false, {"-compress", "RLE"}, platform::TextureFormat::BGRA32},
        {"24-bit", true, {"-alpha", "off"}, platform::TextureFormat::RGB24},
        {"24-bit run-length, top row first", true, {"-alpha", "off", "-compress", "RLE", "-orient", "TopLeft"},
         platform::TextureFormat::RGB24},
    };
    testsupport::TempDir dir;
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 24 bits a row is 13 * 3 = 39 bytes, so code that padded rows to four bytes would
        // shift the later rows and fail the comparison.
        const int w = 13, h = 7;
        Bytes source = imagetest::RandomRgba(w, h, seed++, c.opaque);
        // Runs of equal pixels give the run-length coder something to do.
        std::copy_n(source.begin(), 24, source.begin() + 24);
        Bytes file = imagetest::MakeImage(dir.path(), "t.tga", source, w, h, c.options);
        // Made from the same t.tga on disk, so it has to be read before the next case overwrites
        // that file.
        Bytes reference = imagetest::ReferenceRgba(dir.path() / "t.tga", true);
        ASSERT_TRUE(TgaDecoder::IsTga(file));
        auto texture = TgaDecoder::LoadTga(file);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->mipCount, 1);
        auto rgba = platform::TextureCodecs::DecodeToRgba8(texture->format, w, h, texture->data);
        ASSERT_TRUE(rgba);
        // The loader's rows run bottom up and the reference runs top down, so one side is flipped,
        // with 13 * 4 = 52 bytes to a row. A result of -1 means that no byte differs.
        EXPECT_EQ(imagetest::FirstDifference(imagetest::FlipRows(*rgba, w * 4), reference), -1);

        // Starts with the bare header and grows in steps of five bytes, stopping short of the full
        // length; a shortened file has to be refused, not returned half filled.
        for (size_t cut = 18; cut < file.size(); cut += 5)
            EXPECT_FALSE(TgaDecoder::LoadTga(Bytes(file.begin(), file.begin() + ptrdiff_t(cut)))) << cut;
    }
}

TEST(TgaDecoder, RowOrderAndChannelOrderOfUncompressedPictures) {
    // 2 x 2, 24-bit, stored B, G, R: rows "1 2" then "3 4".
    Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto bottomFirst = TgaDecoder::LoadTga(Cat(Header(2, 2, 2, 24), pixels));
    ASSERT_TRUE(bottomFirst);
    EXPECT_EQ(bottomFirst->format, platform::TextureFormat::RGB24);
    EXPECT_EQ(bottomFirst->data, (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    // Descriptor bit 0x20 says the top row is stored first. The stored second row, 7 to 12,
    // therefore leads the output as 9, 8, 7, 12, 11, 10.
    auto topFirst = TgaDecoder::LoadTga(Cat(Header(2, 2, 2, 24, 0x20), pixels));
    ASSERT_TRUE(topFirst);
    EXPECT_EQ(topFirst->data, (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
    // Types 1 and 3 are copied like type 2; the ID field is skipped.
    for (int type : {1, 3}) EXPECT_EQ(TgaDecoder::LoadTga(Cat(Header(type, 2, 2, 24), pixels))->data, bottomFirst->data);
    // Header byte 0 announces five extra bytes before the pixels. Were they not skipped, the 0xEE
    // filler would turn up as colour.
    auto withId = TgaDecoder::LoadTga(Cat(Cat(Header(2, 2, 2, 24, 0, 5), Bytes(5, 0xEE)), pixels));
    ASSERT_TRUE(withId);
    EXPECT_EQ(withId->data, bottomFirst->data);
}

TEST(TgaDecoder, RunLengthPackets) {
    // In a packet byte the high bit marks a run and the low seven bits hold the count less one, so
    // 0x83 repeats one pixel 3 + 1 = 4 times. A 0x00 byte introduces one literal pixel, and 0x01
    // promises two, or eight bytes.
    Bytes run = Cat(Header(10, 4, 1, 32), {0x83, 1, 2, 3, 4});
    auto texture = TgaDecoder::LoadTga(run);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->format, platform::TextureFormat::BGRA32);
    EXPECT_EQ(texture->data, (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    Bytes raw = Cat(Header(10, 2, 1, 32), {0x00, 1, 2, 3, 4, 0x00, 5, 6, 7, 8});
    EXPECT_EQ(TgaDecoder::LoadTga(raw)->data, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // A packet that would write past the picture, and data that stops inside a packet.
    EXPECT_FALSE(TgaDecoder::LoadTga(Cat(Header(10, 3, 1, 32), {0x83, 1, 2, 3, 4})));
    EXPECT_FALSE(TgaDecoder::LoadTga(Cat(Header(10, 2, 1, 32), {0x01, 1, 2, 3, 4, 5})));
}

TEST(TgaDecoder, RecognisedAndRefusedLayouts) {
    platform::LogCapture log;
    // Two pixels at one byte each: the data is complete, so the depth is what gets this picture
    // refused.
    Bytes grey = Cat(Header(3, 2, 1, 8), {7, 9});
    EXPECT_TRUE(TgaDecoder::IsTga(grey));  // claimed, so it does not go to the general decoder
    EXPECT_FALSE(TgaDecoder::LoadTga(grey));
    EXPECT_TRUE(log.HasLine("Unsupported TGA pixel depth: 8"));

    EXPECT_FALSE(TgaDecoder::IsTga(Header(2, 2, 2, 16)));
    // Type 1 at 24 bits loads in an earlier test with byte 1 at 0; setting that byte to 1 is what
    // makes IsTga turn it down.
    Bytes mapped = Header(1, 2, 2, 24);
    mapped[1] = 1;
    EXPECT_FALSE(TgaDecoder::IsTga(mapped));
    EXPECT_FALSE(TgaDecoder::IsTga(Bytes(17, 0)));
    EXPECT_FALSE(TgaDecoder::LoadTga(Header(2, 0, 5, 32)));  // empty picture
    EXPECT_FALSE(TgaDecoder::LoadTga(Cat(Header(2, 2, 2, 24), Bytes(11, 0))));  // one byte short
    // 65535 x 65535 is over the size limit and refused before anything is allocated.
    EXPECT_FALSE(TgaDecoder::LoadTga(Cat(Header(10, 65535, 65535, 32), {0xFF, 1, 2, 3, 4})));
    // The five bytes after that header are too few as well, so the log line is needed to show that
    // size was the reason. The picture would take 65535 * 65535 * 4 = 17179344900 bytes, more than
    // 32 bits can count.
    EXPECT_TRUE(log.Contains("TGA image too large"));
}
