/*
 * Checks IsDds and DecodeDds with two sources of input: files that ImageMagick writes, and files
 * assembled field by field from a DdsSpec. Where ImageMagick serves as the reference, the decoded
 * texture goes on through TextureCodecs::DecodeToRgba8 and is compared with ImageMagick's own
 * reading of the same file. The other hand-built files compare the texture with the payload
 * itself, or expect a refusal. The second argument of DecodeDds is the number of mip levels to
 * skip, and -1 keeps the whole chain.
 */
#include "image/DdsDecoder.h"

#include <gtest/gtest.h>

#include "image/ImageFixtures.h"
#include "platform/services/Log.h"
#include "platform/graphics/TextureCodecs.h"

using namespace player;
using imagetest::Bytes;

namespace {

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The defaults describe one 4x4 DXT1 level, a single 8-byte block, so a test sets just the fields
// it is about. Nothing checks data against the claimed size, which lets a test promise more than
// it stores.
struct DdsSpec {
    uint32_t width = 4, height = 4, mipCount = 1;
    const char* fourCc = "DXT1";  // nullptr for an uncompressed layout
    uint32_t pfFlags = 0x4, bitCount = 0, red = 0, green = 0, blue = 0, alpha = 0;
    Bytes data;
};

// Writes the 4-byte magic and 31 little-endian words (124 bytes), so the payload starts at byte
// 128. The order of the pushes is the layout, height before width: adding or dropping one shifts
// every later field.
Bytes MakeDds(const DdsSpec& s) {
    Bytes b = {'D', 'D', 'S', ' '};
    Put32(b, 124);
    Put32(b, 0x1007 | (s.mipCount > 1 ? 0x20000 : 0));
    Put32(b, s.height);
    Put32(b, s.width);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, s.mipCount);
    for (int i = 0; i < 11; ++i) Put32(b, 0);
    Put32(b, 32);
    Put32(b, s.pfFlags);
    for (int i = 0; i < 4; ++i) b.push_back(s.fourCc ? uint8_t(s.fourCc[i]) : 0);
    for (uint32_t v : {s.bitCount, s.red, s.green, s.blue, s.alpha}) Put32(b, v);
    for (int i = 0; i < 5; ++i) Put32(b, 0);
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

}  // namespace

TEST(DdsDecoder, DecodesFilesWrittenByImageMagickLikeImageMagick) {
    struct Case {
        const char* name;
        const char* compression;
        bool opaque;
        platform::TextureFormat format;
    } cases[] = {
        {"DXT1", "dxt1", false, platform::TextureFormat::DXT1},
        {"DXT5", "dxt5", false, platform::TextureFormat::DXT5},
        {"32-bit B, G, R, A", "none", false, platform::TextureFormat::RGBA32},
        {"24-bit B, G, R", "none", true, platform::TextureFormat::RGB24},
    };
    testsupport::TempDir dir;
    uint32_t seed = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int size = 16;
        // Both uncompressed cases pass "none"; turning alpha off is what leads to the 24-bit
        // layout. Four mipmaps on top of the base level give sizes 16, 8, 4, 2 and 1, hence the
        // mipCount of 5 below.
        Bytes file = imagetest::MakeImage(dir.path(), "t.dds", imagetest::RandomRgba(size, size, seed++, c.opaque),
                                          size, size,
                                          {"-alpha", c.opaque ? "off" : "on", "-define",
                                           std::string("dds:compression=") + c.compression, "-define", "dds:mipmaps=4"});
        Bytes reference = imagetest::ReferenceRgba(dir.path() / "t.dds");
        ASSERT_TRUE(IsDds(file));
        auto texture = DecodeDds(file, -1);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->width, size);
        EXPECT_EQ(texture->mipCount, 5);
        EXPECT_EQ(texture->data.size(), MipChainSize(c.format, size, size, 5));
        // DDS rows are handed over as stored, top row first, like ImageMagick's reading.
        auto rgba = platform::TextureCodecs::DecodeToRgba8(texture->format, size, size, texture->data);
        ASSERT_TRUE(rgba);
        EXPECT_EQ(imagetest::FirstDifference(*rgba, reference), -1);

        // Skipping levels starts at the first kept level.
        auto skipped = DecodeDds(file, 2);
        ASSERT_TRUE(skipped);
        EXPECT_EQ(skipped->width, 4);
        EXPECT_EQ(skipped->height, 4);
        EXPECT_EQ(skipped->mipCount, 3);
        // Size of the two skipped levels, which is where the kept data begins: for RGBA32, 16*16*4
        // + 8*8*4 = 1280 bytes.
        size_t offset = MipChainSize(c.format, size, size, 2);
        EXPECT_EQ(skipped->data, Bytes(texture->data.begin() + ptrdiff_t(offset), texture->data.end()));
        EXPECT_EQ(DecodeDds(file, 99)->width, 1);  // at most all but the last level

        // A cut that still holds the large levels whole must fail too, because the header goes on
        // promising five levels.
        for (size_t cut = 0; cut < file.size(); cut += 9)
            EXPECT_FALSE(DecodeDds(Bytes(file.begin(), file.begin() + ptrdiff_t(cut)), -1)) << cut;
    }
}

// Blocks of random bits use every mode of both block kinds (three-colour BC1 blocks, six-value alpha
// blocks); ImageMagick reads them as the reference.
TEST(DdsDecoder, RandomBlocksDecodeLikeImageMagick) {
    testsupport::TempDir dir;
    for (const char* code : {"DXT1", "DXT5"}) {
        SCOPED_TRACE(code);
        DdsSpec s;
        s.width = 32;
        s.height = 24;
        s.fourCc = code;
        // 32x24 pixels are 8 by 6 blocks of 4x4. A DXT1 block takes 8 bytes and a DXT5 block 16,
        // so the payload is 384 or 768 bytes.
        s.data = imagetest::RandomBytes(size_t(8 * 6) * (code[3] == '1' ? 8 : 16), 5);
        Bytes file = MakeDds(s);
        Bytes reference = imagetest::WriteAndReference(dir.path(), "r.dds", file);
        auto texture = DecodeDds(file, -1);
        ASSERT_TRUE(texture);
        auto rgba = platform::TextureCodecs::DecodeToRgba8(texture->format, 32, 24, texture->data);
        ASSERT_TRUE(rgba);
        EXPECT_EQ(imagetest::FirstDifference(*rgba, reference), -1);
    }
}

TEST(DdsDecoder, LargeMipChain) {
    DdsSpec s;
    s.width = s.height = 64;
    s.mipCount = 7;
    s.fourCc = "DXT5";
    // Seven levels run from 64 down to 1. The 2x2 and 1x1 levels still occupy a whole 16-byte
    // block each, so the size cannot be had by dividing by four at every step.
    s.data = imagetest::RandomBytes(MipChainSize(platform::TextureFormat::DXT5, 64, 64, 7), 8);
    auto texture = DecodeDds(MakeDds(s), -1);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 64);
    EXPECT_EQ(texture->mipCount, 7);
    EXPECT_EQ(texture->data, s.data);
}

TEST(DdsDecoder, PixelLayouts) {
    struct Case {
        uint32_t flags, bits, r, g, b, a;
        // Empty means that DecodeDds must refuse the layout.
        std::optional<platform::TextureFormat> format;
    } cases[] = {
        {0x40, 16, 0xF800, 0x7E0, 0x1F, 0, platform::TextureFormat::RGB565},
        {0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, platform::TextureFormat::ARGB4444},
        {0x41, 16, 0xF000, 0xF0, 0xF00, 0xF, platform::TextureFormat::RGBA4444},
        {0x20000, 8, 0xFF, 0, 0, 0, platform::TextureFormat::Alpha8},
        {0x2, 8, 0, 0, 0, 0xFF, platform::TextureFormat::Alpha8},
        {0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, platform::TextureFormat::RGBA32},
        {0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, std::nullopt},  // 32-bit pixels without alpha: no such texture
        {0x40, 16, 0x7C00, 0x3E0, 0x1F, 0, std::nullopt},     // 5-5-5
        {0x20002, 8, 0xFF, 0, 0, 0, std::nullopt},            // both luminance and alpha-only
    };
    platform::LogCapture log;
    for (const Case& c : cases) {
        DdsSpec s;
        s.fourCc = nullptr;
        s.pfFlags = c.flags;
        s.bitCount = c.bits;
        s.red = c.r;
        s.green = c.g;
        s.blue = c.b;
        s.alpha = c.a;
        // Exactly the 4x4 pixels of the default size: 32 bytes at 16 bits. A refusal therefore
        // comes from the layout and not from missing data.
        s.data = imagetest::RandomBytes(16 * c.bits / 8, 2);
        auto texture = DecodeDds(MakeDds(s), -1);
        ASSERT_EQ(texture.has_value(), c.format.has_value()) << c.flags << " " << c.bits;
        if (!texture) continue;
        EXPECT_EQ(texture->format, *c.format);
        EXPECT_EQ(texture->data, s.data);  // R, G, B order: nothing swapped
    }
    EXPECT_TRUE(log.Contains("Unsupported DDS pixel format"));

    DdsSpec dxt3;
    dxt3.fourCc = "DXT3";
    // One full 4x4 DXT3 block, so the code alone is the reason for the refusal.
    dxt3.data = Bytes(16, 0);
    EXPECT_FALSE(DecodeDds(MakeDds(dxt3), -1));
    EXPECT_TRUE(log.HasLine("Unsupported DDS compression: DXT3"));

    Bytes badHeader = MakeDds(DdsSpec{.data = Bytes(8, 0)});
    // Low byte of the header's size word, which must be 124.
    badHeader[4] = 123;
    EXPECT_FALSE(DecodeDds(badHeader, -1));
    EXPECT_FALSE(IsDds(imagetest::ToBytes("DDS")));
    DdsSpec huge;
    // At 4 pixels high this claims 262144 blocks, while the file holds one.
    huge.width = 1 << 20;
    huge.data = Bytes(8, 0);
    EXPECT_FALSE(DecodeDds(MakeDds(huge), -1));
}
