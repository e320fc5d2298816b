#include "image/KtxDecoder.h"

#include <gtest/gtest.h>

#include "image/DdsDecoder.h"
#include "image/ImageFixtures.h"
#include "platform/services/Log.h"
#include "platform/graphics/TextureCodecs.h"

using namespace player;
using imagetest::Bytes;

namespace {

constexpr uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

struct KtxSpec {
    uint32_t internalFormat = 0x1908;
    int width = 1, height = 1;
    std::vector<Bytes> levels;
    uint32_t levelCount = ~0u;  // the number of levels unless set
    uint32_t keyValueBytes = 0;
    uint32_t endianness = 0x04030201;
};

// A KTX 1.1 file laid out as the published format describes it.
Bytes MakeKtx(const KtxSpec& s) {
    Bytes b(kIdentifier, kIdentifier + 12);
    Put32(b, s.endianness);
    Put32(b, 0);  // glType
    Put32(b, 1);  // glTypeSize
    Put32(b, 0);  // glFormat
    Put32(b, s.internalFormat);
    Put32(b, 0);  // glBaseInternalFormat
    Put32(b, uint32_t(s.width));
    Put32(b, uint32_t(s.height));
    Put32(b, 0);  // pixelDepth
    Put32(b, 0);  // numberOfArrayElements
    Put32(b, 1);  // numberOfFaces
    Put32(b, s.levelCount == ~0u ? uint32_t(s.levels.size()) : s.levelCount);
    Put32(b, s.keyValueBytes);
    for (uint32_t i = 0; i < s.keyValueBytes; ++i) b.push_back(uint8_t('k' + i % 7));
    for (const Bytes& level : s.levels) {
        Put32(b, uint32_t(level.size()));
        b.insert(b.end(), level.begin(), level.end());
    }
    return b;
}

Bytes Sequence(size_t count, uint8_t first = 1) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(first + i);
    return b;
}

// width x height RGB pixels with rows padded to 4 bytes by 0xEE, and the same rows packed.
std::pair<Bytes, Bytes> RgbRows(int width, int height, uint8_t first) {
    Bytes padded, packed;
    size_t row = size_t(width) * 3, stride = (row + 3) & ~size_t{3};
    for (int r = 0; r < height; ++r) {
        Bytes pixels = Sequence(row, uint8_t(first + r * 40));
        packed.insert(packed.end(), pixels.begin(), pixels.end());
        pixels.resize(stride, 0xEE);
        padded.insert(padded.end(), pixels.begin(), pixels.end());
    }
    return {padded, packed};
}

}  // namespace

TEST(KtxDecoder, IdentifierAndHeaderChecks) {
    Bytes identifier(kIdentifier, kIdentifier + 12);
    EXPECT_TRUE(KtxDecoder::IsKtx(identifier));
    EXPECT_FALSE(KtxDecoder::LoadKtx(identifier));
    EXPECT_FALSE(KtxDecoder::IsKtx(Bytes(identifier.begin(), identifier.end() - 1)));

    KtxSpec s;
    s.levels = {Bytes{1, 2, 3, 4}};
    EXPECT_TRUE(KtxDecoder::LoadKtx(MakeKtx(s)));
    s.endianness = 0x01020304;  // written in the other byte order
    EXPECT_FALSE(KtxDecoder::LoadKtx(MakeKtx(s)));

    s.endianness = 0x04030201;
    s.internalFormat = 0x93B0;  // ASTC
    platform::LogCapture log;
    EXPECT_FALSE(KtxDecoder::LoadKtx(MakeKtx(s)));
    EXPECT_TRUE(log.HasLine("Unsupported KTX internal format: 0x93B0"));
}

TEST(KtxDecoder, KeyValueDataIsSkipped) {
    for (uint32_t kv : {0u, 40u}) {
        KtxSpec s;
        s.width = s.height = 2;
        s.levels = {Sequence(16)};
        s.keyValueBytes = kv;
        auto texture = KtxDecoder::LoadKtx(MakeKtx(s));
        ASSERT_TRUE(texture) << kv;
        EXPECT_EQ(texture->format, platform::TextureFormat::RGBA32);
        EXPECT_EQ(texture->data, Sequence(16));
        EXPECT_EQ(texture->mipCount, 1);
    }
}

TEST(KtxDecoder, RgbRowsLoseTheirPadding) {
    auto [padded, packed] = RgbRows(5, 3, 1);  // 15 bytes a row, 16 in the file
    KtxSpec s;
    s.internalFormat = 0x1907;
    s.width = 5;
    s.height = 3;
    s.levels = {padded};
    auto texture = KtxDecoder::LoadKtx(MakeKtx(s));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->format, platform::TextureFormat::RGB24);
    ASSERT_EQ(texture->data.size(), 48u);  // the buffer keeps its length
    EXPECT_EQ(Bytes(texture->data.begin(), texture->data.begin() + 45), packed);

    auto [four, fourPacked] = RgbRows(4, 3, 1);  // 12 bytes a row: nothing to remove
    s.width = 4;
    s.levels = {four};
    EXPECT_EQ(KtxDecoder::LoadKtx(MakeKtx(s))->data, fourPacked);
}

// Mended: every level of an RGB mip chain is packed, and the levels follow one another without gaps.
TEST(KtxDecoder, EveryRgbLevelLosesItsPadding) {
    auto [l0, p0] = RgbRows(5, 3, 1);
    auto [l1, p1] = RgbRows(2, 1, 100);
    auto [l2, p2] = RgbRows(1, 1, 200);
    KtxSpec s;
    s.internalFormat = 0x1907;
    s.width = 5;
    s.height = 3;
    s.levels = {l0, l1, l2};
    auto texture = KtxDecoder::LoadKtx(MakeKtx(s));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->mipCount, 3);
    Bytes chain = p0;
    chain.insert(chain.end(), p1.begin(), p1.end());
    chain.insert(chain.end(), p2.begin(), p2.end());
    ASSERT_GE(texture->data.size(), chain.size());
    EXPECT_EQ(Bytes(texture->data.begin(), texture->data.begin() + ptrdiff_t(chain.size())), chain);
    auto level1 = platform::TextureCodecs::DecodeToRgba8(platform::TextureFormat::RGB24, 2, 1,
                                                         std::span(texture->data).subspan(45));
    EXPECT_EQ(*level1, (Bytes{100, 101, 102, 255, 103, 104, 105, 255}));
}

TEST(KtxDecoder, MipLevelsAndEmptyLevelCount) {
    KtxSpec s;
    s.width = s.height = 4;
    s.levels = {Sequence(64), Sequence(16, 100), Sequence(4, 200)};
    auto texture = KtxDecoder::LoadKtx(MakeKtx(s));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->mipCount, 3);
    Bytes chain = Sequence(64);
    for (uint8_t b : Sequence(16, 100)) chain.push_back(b);
    for (uint8_t b : Sequence(4, 200)) chain.push_back(b);
    EXPECT_EQ(texture->data, chain);

    // No levels: nothing is copied and the texture's data is all zero.
    KtxSpec empty;
    empty.width = empty.height = 2;
    empty.levelCount = 0;
    Bytes file = MakeKtx(empty);
    file.resize(file.size() + 16, 0x55);
    auto zero = KtxDecoder::LoadKtx(file);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->mipCount, 1);
    EXPECT_EQ(zero->data, Bytes(16, 0));

    // More levels than a full chain has, and levels that hold less than the texture needs.
    s.levels.push_back(Sequence(4));
    EXPECT_FALSE(KtxDecoder::LoadKtx(MakeKtx(s)));
    s.levels = {Sequence(60)};
    EXPECT_FALSE(KtxDecoder::LoadKtx(MakeKtx(s)));
}

TEST(KtxDecoder, DamagedFilesGiveNothing) {
    KtxSpec s;
    s.internalFormat = 0x83F1;
    s.width = s.height = 8;
    s.levels = {imagetest::RandomBytes(32, 3), imagetest::RandomBytes(8, 4), imagetest::RandomBytes(8, 5),
                imagetest::RandomBytes(8, 6)};
    Bytes file = MakeKtx(s);
    ASSERT_TRUE(KtxDecoder::LoadKtx(file));
    for (size_t cut = 12; cut < file.size(); ++cut)
        EXPECT_FALSE(KtxDecoder::LoadKtx(Bytes(file.begin(), file.begin() + ptrdiff_t(cut)))) << cut;
    Bytes huge = file;
    huge[66] = 0xFF;  // the first level's size word claims more than the file holds
    huge[67] = 0x7F;
    EXPECT_FALSE(KtxDecoder::LoadKtx(huge));
    Bytes bigKeys = file;
    bigKeys[60] = 0xF0;  // key-value data past the end
    bigKeys[63] = 0x7F;
    EXPECT_FALSE(KtxDecoder::LoadKtx(bigKeys));
    Bytes wide = file;
    wide[38] = 0x10;  // 1 << 20 pixels wide
    platform::LogCapture log;
    EXPECT_FALSE(KtxDecoder::LoadKtx(wide));
}

// DXT blocks written by ImageMagick into a DDS file, repacked into KTX, decode to ImageMagick's own reading of
// the DDS file (KTX level data keeps the file's row order).
TEST(KtxDecoder, CompressedLevelsDecodeLikeTheReferenceDecoder) {
    testsupport::TempDir dir;
    for (const char* compression : {"dxt1", "dxt5"}) {
        SCOPED_TRACE(compression);
        Bytes dds = imagetest::MakeImage(dir.path(), "t.dds", imagetest::RandomRgba(12, 8, 21), 12, 8,
                                         {"-define", std::string("dds:compression=") + compression, "-define",
                                          "dds:mipmaps=0"});
        Bytes reference = imagetest::ReferenceRgba(dir.path() / "t.dds");
        auto fromDds = DecodeDds(dds, -1);
        ASSERT_TRUE(fromDds);
        KtxSpec s;
        s.internalFormat = std::string(compression) == "dxt1" ? 0x83F1 : 0x83F3;
        s.width = 12;
        s.height = 8;
        s.levels = {fromDds->data};
        auto texture = KtxDecoder::LoadKtx(MakeKtx(s));
        ASSERT_TRUE(texture);
        auto rgba = platform::TextureCodecs::DecodeToRgba8(texture->format, 12, 8, texture->data);
        ASSERT_TRUE(rgba);
        EXPECT_EQ(imagetest::FirstDifference(*rgba, reference), -1);
    }
}
