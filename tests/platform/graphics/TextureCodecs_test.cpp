#include "platform/graphics/TextureCodecs.h"

#include <gtest/gtest.h>

#include "image/ImageFixtures.h"

using platform::TextureCodecs;
using platform::TextureFormat;
using imagetest::Bytes;

namespace {

Bytes Decode(TextureFormat format, int width, int height, const Bytes& data) {
    auto out = TextureCodecs::DecodeToRgba8(format, width, height, data);
    EXPECT_TRUE(out) << platform::TextureFormatName(format);
    return out ? *out : Bytes{};
}

// Mesa's software OpenGL decodes the level as the reference.
Bytes GlReference(uint32_t glFormat, int width, int height, const Bytes& data) {
    char format[16];
    std::snprintf(format, sizeof format, "%X", glFormat);
    auto peer = testsupport::SourceDir() / "tests" / "image" / "gl_texture_peer.py";
    auto result = testsupport::Run({testsupport::kPython, peer.string(), format, std::to_string(width),
                                    std::to_string(height)},
                                   imagetest::ToString(data));
    EXPECT_EQ(result.exitCode, 0) << "the OpenGL reference decoder failed";
    return imagetest::ToBytes(result.out);
}

void Put64(Bytes& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A PVRTC word: modulation in the low half, colour A (with the modulation flag in bit 0) and colour B above.
uint64_t PvrtcWord(uint32_t modulation, uint16_t colorA, uint16_t colorB, bool flag) {
    return uint64_t(modulation) | (uint64_t((colorA & 0xFFFE) | (flag ? 1 : 0)) << 32) | (uint64_t(colorB) << 48);
}

Bytes Repeat(uint64_t word, int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) Put64(b, word);
    return b;
}

}  // namespace

TEST(TextureCodecs, UncompressedLayouts) {
    struct Case {
        TextureFormat format;
        Bytes pixel;
        Bytes rgba;
    } cases[] = {
        {TextureFormat::Alpha8, {0x80}, {255, 255, 255, 0x80}},
        {TextureFormat::RGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {TextureFormat::RGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {TextureFormat::ARGB32, {4, 1, 2, 3}, {1, 2, 3, 4}},
        {TextureFormat::BGRA32, {3, 2, 1, 4}, {1, 2, 3, 4}},
        {TextureFormat::RGB565, {0x00, 0xF8}, {255, 0, 0, 255}},
        {TextureFormat::RGB565, {0xE0, 0x07}, {0, 255, 0, 255}},
        {TextureFormat::RGB565, {0x10, 0x84}, {132, 130, 132, 255}},
        {TextureFormat::RGBA4444, {0x34, 0x12}, {0x11, 0x22, 0x33, 0x44}},
        {TextureFormat::ARGB4444, {0x34, 0x12}, {0x22, 0x33, 0x44, 0x11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::TextureFormatName(c.format));
        Bytes two = c.pixel;
        two.insert(two.end(), c.pixel.begin(), c.pixel.end());
        Bytes expected = c.rgba;
        expected.insert(expected.end(), c.rgba.begin(), c.rgba.end());
        EXPECT_EQ(Decode(c.format, 2, 1, two), expected);
        EXPECT_FALSE(TextureCodecs::DecodeToRgba8(c.format, 2, 1, c.pixel));  // one pixel short
    }
    EXPECT_FALSE(TextureCodecs::DecodeToRgba8(TextureFormat::RGBA32, 0, 1, Bytes(4, 0)));
}

// Blocks of random bits reach every ETC2 mode (individual, differential, T, H, planar), punch-through
// alpha and every EAC table; odd sizes crop the last blocks.
TEST(TextureCodecs, EtcBlocksDecodeLikeOpenGl) {
    struct Case {
        TextureFormat format;
        uint32_t glFormat;
        size_t blockBytes;
    } cases[] = {
        {TextureFormat::ETC_RGB4, 0x9274, 8},  // ETC1 data is ETC2 data
        {TextureFormat::ETC2_RGB, 0x9274, 8},
        {TextureFormat::ETC2_RGBA1, 0x9276, 8},
        {TextureFormat::ETC2_RGBA8, 0x9278, 16},
    };
    uint32_t seed = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::TextureFormatName(c.format));
        for (auto [w, h] : {std::pair{64, 64}, std::pair{30, 18}}) {
            Bytes data = imagetest::RandomBytes(size_t((w + 3) / 4) * size_t((h + 3) / 4) * c.blockBytes, seed++);
            Bytes reference = GlReference(c.glFormat, w, h, data);
            EXPECT_EQ(imagetest::FirstDifference(Decode(c.format, w, h, data), reference), -1) << w << "x" << h;
        }
    }
}

TEST(TextureCodecs, EtcPublishedExamples) {
    // Planar block of the format description: origin (12, 64, 62), horizontal (50, 5, 37), vertical
    // (40, 112, 45) give 48, 129, 251 at the origin and 250, 112, 124 at the far corner.
    uint64_t bits = 0;
    auto set = [&](uint64_t v, int high, int low) { bits |= (v & ((uint64_t{1} << (high - low + 1)) - 1)) << low; };
    set(12, 62, 57);
    set(64 >> 6, 56, 56);
    set(64 & 0x3F, 54, 49);
    set(62 >> 5, 48, 48);
    set((62 >> 3) & 3, 44, 43);
    set(62 & 7, 41, 39);
    set(50 >> 1, 38, 34);
    set(50 & 1, 32, 32);
    set(5, 31, 25);
    set(37, 24, 19);
    set(40, 18, 13);
    set(112, 12, 6);
    set(45, 5, 0);
    set(1, 33, 33);
    // The planar mode is chosen when blue's 5-bit field (bits 47..43) plus its delta (42..40) leaves 0-31;
    // the unused bits 47..45 make that field 31 and the delta +3.
    set(7, 47, 45);
    Bytes block;
    for (int i = 7; i >= 0; --i) block.push_back(uint8_t(bits >> (8 * i)));
    Bytes rgba = Decode(TextureFormat::ETC2_RGB, 4, 4, block);
    ASSERT_EQ(rgba.size(), 64u);
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{48, 129, 251, 255}));
    EXPECT_EQ(Bytes(rgba.end() - 4, rgba.end()), (Bytes{250, 112, 124, 255}));
    EXPECT_EQ(GlReference(0x9274, 4, 4, block), rgba);
}

TEST(TextureCodecs, PvrtcUniformColoursAndModulationWeights) {
    // Opaque colour A red 31, green 0, blue 15 (4 bits): magenta everywhere whatever the modulation.
    Bytes magenta = Repeat(PvrtcWord(0x1B1B1B1B, 0x8000 | (31 << 10) | (15 << 1), 0x8000 | (31 << 10) | 31, false), 4);
    Bytes rgba = Decode(TextureFormat::PVRTC_RGBA4, 8, 8, magenta);
    for (size_t i = 0; i < rgba.size(); i += 4) ASSERT_EQ(Bytes(rgba.begin() + ptrdiff_t(i), rgba.begin() + ptrdiff_t(i + 4)), (Bytes{255, 0, 255, 255}));

    // Black A, white B: the two modulation bits of each pixel pick weights 0, 3, 5 and 8 of eight.
    const uint16_t black = 0x8000, white = 0xFFFF;
    Bytes ramp = Repeat(PvrtcWord(0b11100100, black, white, false), 4);  // pixels 0..3 of row 0: 0, 1, 2, 3
    rgba = Decode(TextureFormat::PVRTC_RGB4, 8, 8, ramp);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[4], 255 * 3 / 8);
    EXPECT_EQ(rgba[8], 255 * 5 / 8);
    EXPECT_EQ(rgba[12], 255);
    EXPECT_EQ(rgba[16], 0);  // pixel 4 is the next word's pixel 0

    // Punch-through mode: 01 and 10 are halfway, and 10 is transparent.
    Bytes punch = Repeat(PvrtcWord(0b11100100, black, white, true), 4);
    rgba = Decode(TextureFormat::PVRTC_RGBA4, 8, 8, punch);
    EXPECT_EQ(Bytes(rgba.begin() + 4, rgba.begin() + 8), (Bytes{127, 127, 127, 255}));
    EXPECT_EQ(Bytes(rgba.begin() + 8, rgba.begin() + 12), (Bytes{127, 127, 127, 0}));
    rgba = Decode(TextureFormat::PVRTC_RGB4, 8, 8, punch);  // opaque formats keep alpha at 255
    EXPECT_EQ(rgba[11], 255);

    // A translucent colour: 3-bit alpha 7 becomes 14 of 15, then 238 of 255.
    Bytes translucent = Repeat(PvrtcWord(0, 0x7000 | 0x0FFE, white, false), 4);
    rgba = Decode(TextureFormat::PVRTC_RGBA4, 8, 8, translucent);
    EXPECT_EQ(rgba[3], 238);
    EXPECT_EQ(rgba[0], 255);
}

TEST(TextureCodecs, PvrtcInterpolatesBetweenWords) {
    // 2 x 2 words of 4 x 4 pixels; in reflected Morton order word (1, 0) is the third. Column 1 of words is
    // white, column 0 black, all weight 0 (colour A only).
    const uint16_t black = 0x8000, white = 0xFFFE;
    Bytes data;
    for (int i = 0; i < 4; ++i) Put64(data, PvrtcWord(0, (i & 2) ? white : black, 0x8000, false));
    Bytes rgba = Decode(TextureFormat::PVRTC_RGB4, 8, 8, data);
    auto red = [&](int x, int y) { return rgba[size_t(y * 8 + x) * 4]; };
    EXPECT_EQ(red(2, 2), 0);    // the centre of word (0, 0)
    EXPECT_EQ(red(6, 2), 255);  // the centre of word (1, 0)
    EXPECT_EQ(red(4, 2), 127);  // halfway
    EXPECT_EQ(red(0, 2), 127);  // wraps around to word (1, 0) on the left
    EXPECT_EQ(red(3, 5), red(3, 1));  // the same in every row: both rows of words are alike

    // 2bpp: 8 x 4 pixels a word; direct modulation picks A or B by one bit per pixel.
    Bytes direct = Repeat(PvrtcWord(0x0000000F, black, white | 1, false), 4);
    rgba = Decode(TextureFormat::PVRTC_RGB2, 16, 8, direct);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3 * 4], 255);
    EXPECT_EQ(rgba[4 * 4], 0);
    // Interpolated modulation with every stored value 11: the pixels between take the mean, also B.
    Bytes allB = Repeat(PvrtcWord(0xFFFFFFFE, black, white | 1, true), 4);
    rgba = Decode(TextureFormat::PVRTC_RGB2, 16, 8, allB);
    for (size_t i = 0; i < rgba.size(); i += 4) EXPECT_EQ(rgba[i], 255) << i / 4;
    // Stored 00 everywhere except 11 at (2, 0); pixel (1, 0) and (3, 0) average 0, 8, 0, 0 to 2 of 8.
    Bytes one = Repeat(PvrtcWord(0x0000000C, black, white | 1, true), 4);
    rgba = Decode(TextureFormat::PVRTC_RGB2, 16, 8, one);
    EXPECT_EQ(rgba[2 * 4], 255);
    EXPECT_EQ(rgba[1 * 4], 255 * 2 / 8);
    // Stored values weigh 0, 3, 5 and 8 of eight as in direct 4bpp words; 2bpp has no punch-through, so 10
    // stays opaque. 01 at (2, 0) and 10 at (4, 0); (3, 0) averages 3, 5, 0, 0 to 2.
    Bytes stored = Repeat(PvrtcWord(0x00000024, black, white | 1, true), 4);
    rgba = Decode(TextureFormat::PVRTC_RGBA2, 16, 8, stored);
    EXPECT_EQ(rgba[2 * 4], 255 * 3 / 8);
    EXPECT_EQ(rgba[4 * 4], 255 * 5 / 8);
    EXPECT_EQ(rgba[4 * 4 + 3], 255);
    EXPECT_EQ(rgba[3 * 4], 255 * 2 / 8);

    EXPECT_FALSE(TextureCodecs::DecodeToRgba8(TextureFormat::PVRTC_RGB4, 12, 8, Bytes(64, 0)));  // not a power of two
    EXPECT_FALSE(TextureCodecs::DecodeToRgba8(TextureFormat::PVRTC_RGB4, 8, 8, Bytes(31, 0)));
}
