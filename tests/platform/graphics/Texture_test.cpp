/*
 * Follows texture data from the readable copy, written by SetPixels32, SetPixel, Fill or
 * LoadRawTextureData, through Apply to what drawing shows. Pixel access works on the readable copy
 * at once, whereas drawing sees changes only after Apply, which can also rebuild the mipmaps and
 * end readability. DrawnPixels checks the drawing side by rendering a texture into a target of
 * equal size, so most tests can compare single texels by index. Materials and quads are used where
 * the default texture or the choice of mipmap level matters.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Texture.h"
#include "platform/RenderTestHelpers.h"

namespace platform {
namespace {

// Draws the texture 1:1 into a target of its size and reads the target back.
std::vector<Color32> DrawnPixels(const std::shared_ptr<Texture>& texture) {
    // With equal sizes each target pixel samples the centre of one texel, so filtering mixes in no
    // neighbours and index y * width + x means the same texel as in GetPixels32.
    auto rt = RenderTexture::Create(texture->width(), texture->height());
    Graphics::Blit(texture, rt);
    return Graphics::ReadBack(rt)->GetPixels32();
}

TEST(Texture2D, StartsTransparentAndRefusesBadSizes) {
    auto t = Texture2D::Create(3, 2);
    EXPECT_EQ(t->format(), TextureFormat::RGBA32);
    EXPECT_TRUE(t->isReadable());
    EXPECT_EQ(t->GetPixels32(), std::vector<Color32>(6, Color32{0, 0, 0, 0}));
    // The limits are tested from just outside: zero, and one more than kMaxSize. The constructor
    // throws instead of clamping the size.
    EXPECT_THROW(Texture2D(0, 4), GraphicsError);
    EXPECT_THROW(Texture2D(4, Texture2D::kMaxSize + 1), GraphicsError);
}

TEST(Texture2D, RawDataIsBottomRowFirstAndMustCoverEveryLevel) {
    auto t = Texture2D::Create(4, 4, TextureFormat::RGB24, true);
    EXPECT_EQ(t->mipmapCount(), 3);
    // A 4 x 4 texture has levels of 16, 4 and 1 texels. At 3 bytes each that makes 63 bytes, with
    // no padding between rows or levels.
    EXPECT_EQ(t->RawDataSize(), (16u + 4u + 1u) * 3u);
    std::vector<uint8_t> raw(t->RawDataSize() - 1, 0);
    EXPECT_FALSE(t->LoadRawTextureData(raw));  // one byte short
    raw.resize(t->RawDataSize() + 10);          // longer is accepted, the rest ignored
    raw[0] = 200;                               // first texel: the lower-left one
    raw[t->LevelOffset(1) + 1] = 77;            // green of the first texel of level 1
    EXPECT_TRUE(t->LoadRawTextureData(raw));
    // The 10 surplus bytes are not kept: what comes back has exactly the size of the levels.
    EXPECT_EQ(t->GetRawTextureData().size(), t->RawDataSize());
    EXPECT_EQ(t->GetPixels32()[0], (Color32{200, 0, 0, 255}));
    EXPECT_EQ(t->GetPixels32(1)[0], (Color32{0, 77, 0, 255}));
}

// Values are rounded to the nearest step the format can store, and channels it lacks read as 255.
// In ARGB4444, 250 becomes 15 of 15 and reads 255, while 130 becomes 8 of 15 and reads 136. In
// RGB565, green 130 becomes 32 of 63 and returns as 130.
TEST(Texture2D, EveryUncompressedFormatKeepsItsPrecision) {
    struct Case {
        TextureFormat format;
        Color32 in, out;
    } cases[] = {
        {TextureFormat::RGBA32, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {TextureFormat::ARGB32, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {TextureFormat::BGRA32, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {TextureFormat::RGB24, {10, 20, 30, 40}, {10, 20, 30, 255}},
        {TextureFormat::Alpha8, {10, 20, 30, 40}, {255, 255, 255, 40}},
        {TextureFormat::RGB565, {255, 130, 8, 9}, {255, 130, 8, 255}},
        {TextureFormat::RGBA4444, {255, 136, 17, 34}, {255, 136, 17, 34}},
        {TextureFormat::ARGB4444, {250, 130, 20, 40}, {255, 136, 17, 34}},
    };
    for (const auto& c : cases) {
        auto t = Texture2D::Create(2, 1, c.format);
        t->SetPixels32({c.in, c.in});
        // The second texel is checked, so a wrong texel size or stride shows too. The first check
        // reads the readable copy; the one after Apply goes through drawing and must agree.
        EXPECT_EQ(t->GetPixels32()[1], c.out) << TextureFormatName(c.format);
        t->Apply();
        EXPECT_EQ(DrawnPixels(t)[1], c.out) << TextureFormatName(c.format);
    }
    // The byte layout of the 16-bit formats (little-endian words).
    auto t = Texture2D::Create(1, 1, TextureFormat::RGB565);
    // Red fills the top five bits, giving the word 0xF800, stored low byte first as 00 F8.
    t->SetPixels32({{255, 0, 0, 255}});
    EXPECT_EQ(t->GetRawTextureData(), (std::vector<uint8_t>{0x00, 0xF8}));
    auto a = Texture2D::Create(1, 1, TextureFormat::ARGB4444);
    // Alpha sits in the top four bits, so opaque black is the word 0xF000, stored as 00 F0.
    a->SetPixels32({{0, 0, 0, 255}});
    EXPECT_EQ(a->GetRawTextureData(), (std::vector<uint8_t>{0x00, 0xF0}));
}

TEST(Texture2D, DrawingSeesChangesOnlyAfterApply) {
    auto t = Texture2D::Create(2, 2);
    t->Fill({255, 0, 0, 255});
    t->Apply();
    // SetPixel changes just the readable copy, so the next draw still shows the red of the earlier
    // Apply.
    t->SetPixel(0, 0, {0, 0, 1, 1});
    EXPECT_EQ(DrawnPixels(t)[0], (Color32{255, 0, 0, 255}));
    t->Apply();
    EXPECT_EQ(DrawnPixels(t)[0], (Color32{0, 0, 255, 255}));
}

TEST(Texture2D, NoLongerReadableKeepsDrawingButRefusesPixelAccess) {
    auto t = Texture2D::Create(2, 2);
    t->Fill({1, 2, 3, 4});
    // The first argument asks for rebuilt mipmaps, the second gives up readability after the
    // upload.
    t->Apply(false, true);
    EXPECT_FALSE(t->isReadable());
    EXPECT_THROW(t->GetPixels32(), GraphicsError);
    EXPECT_THROW(t->SetPixel(0, 0, Color::White()), GraphicsError);
    // Sixteen bytes is the exact size of 2 x 2 RGBA32, so the refusal comes from the lost
    // readability and not from the length. Loading reports this by returning false, where pixel
    // access throws.
    EXPECT_FALSE(t->LoadRawTextureData(std::vector<uint8_t>(16)));
    EXPECT_EQ(DrawnPixels(t)[3], (Color32{1, 2, 3, 4}));
}

// Destroy reports failure through its result and leaves the texture usable, so both can still be
// drawn afterwards.
TEST(Texture2D, BuiltinTexturesCannotBeDestroyed) {
    for (const auto& builtin : {Texture2D::whiteTexture(), Texture2D::blackTexture()}) {
        EXPECT_TRUE(builtin->IsBuiltin());
        EXPECT_FALSE(builtin->Destroy());
        EXPECT_FALSE(builtin->IsDestroyed());
    }
    EXPECT_EQ(DrawnPixels(Texture2D::whiteTexture())[0], (Color32{255, 255, 255, 255}));
    EXPECT_EQ(DrawnPixels(Texture2D::blackTexture())[0], (Color32{0, 0, 0, 255}));
}

TEST(Texture2D, DestroyedTextureDrawsAsThePropertyDefault) {
    auto t = Texture2D::Create(2, 2);
    t->Fill({255, 0, 0, 255});
    t->Apply();
    auto material = Material::Create(Shader::Find(Shader::kUnlitTexture));
    material->SetMainTexture(t);
    EXPECT_TRUE(t->Destroy());
    EXPECT_TRUE(t->IsDestroyed());
    // The material was given the texture before it was destroyed, yet reports null now: a
    // destroyed texture counts as none, and drawing falls back to the default of the shader
    // property.
    EXPECT_EQ(material->mainTexture(), nullptr);
    auto rt = RenderTexture::Create(2, 2);
    Graphics::DrawMeshNow(*rendertest::Quad(0, 0, 2, 2), Matrix4x4::Identity(), *material, rt);
    EXPECT_EQ(rt->GetPixel(1, 1), (Color32{255, 255, 255, 255}));  // "_MainTex" defaults to white
}

TEST(Texture2D, MipmapsAreRebuiltAndChosenWhenMinifying) {
    auto t = Texture2D::Create(8, 8, TextureFormat::RGBA32, true);
    std::vector<Color32> checker(64);
    // Texels whose x + y is odd are white, so every 2 x 2 block holds two black and two white
    // ones. Their mean, 127.5, is stored as 128.
    for (int i = 0; i < 64; ++i) checker[i] = ((i % 8) + (i / 8)) % 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255};
    t->SetPixels32(checker);
    // Only level 0 has been set so far; passing true derives the smaller levels from it. Sizes 8,
    // 4, 2 and 1 make the last one level 3.
    t->Apply(true);
    EXPECT_EQ(t->GetPixels32(3)[0], (Color32{128, 128, 128, 255}));  // 1x1: the average
    // Drawn at an eighth of its size, the smallest level shows: flat grey instead of aliasing.
    auto rt = RenderTexture::Create(1, 1);
    auto m = Material::Create(Shader::Find(Shader::kUnlitTexture));
    m->SetMainTexture(t);
    Graphics::DrawMeshNow(*rendertest::Quad(0, 0, 1, 1), Matrix4x4::Identity(), *m, rt);
    EXPECT_EQ(rt->GetPixel(0, 0), (Color32{128, 128, 128, 255}));
}

TEST(Texture2D, BlockCompressedTexturesAreDecodedForDrawing) {
    // One DXT1 block: colour 0 pure red, colour 1 pure blue (RGB565), every texel index 1.
    auto t = Texture2D::Create(4, 4, TextureFormat::DXT1);
    EXPECT_EQ(t->RawDataSize(), 8u);
    // The two colours are little-endian words, 0xF800 and 0x001F. Each 0x55 holds four 2-bit
    // indices of 01, one row of texels.
    EXPECT_TRUE(t->LoadRawTextureData(std::vector<uint8_t>{0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55}));
    t->Apply(false, true);
    // This texture is still readable, so the exception is due to its block-compressed format,
    // which has no per-texel access.
    EXPECT_THROW(Texture2D::Create(4, 4, TextureFormat::ETC2_RGBA8)->GetPixels32(), GraphicsError);
    auto drawn = DrawnPixels(t);
    EXPECT_EQ(drawn[0], (Color32{0, 0, 255, 255}));
    EXPECT_EQ(drawn[15], (Color32{0, 0, 255, 255}));
    // A level the codecs refuse (PVRTC of a size that is not a power of two) draws as one flat colour.
    auto odd = Texture2D::Create(12, 8, TextureFormat::PVRTC_RGB4);
    odd->Apply(false, true);
    auto flat = DrawnPixels(odd);
    // The target has 12 x 8 = 96 pixels, so this compares the first with the last. The colour
    // itself is left open, apart from being opaque.
    EXPECT_EQ(flat[0], flat[95]);
    EXPECT_EQ(flat[0].a, 255);
}

TEST(Texture2D, WrapModesPickTexelsOutsideTheTexture) {
    auto t = rendertest::MakeTexture(4, 1, [](int x, int) { return Color32{static_cast<uint8_t>(x * 60), 0, 0, 255}; });
    t->SetFilterMode(FilterMode::Point);
    // Red is 60 times the column, so red / 60 names the texel that was sampled. Over four texels,
    // Repeat maps -1 to 3 and 5 to 1. Mirror runs 0 1 2 3 3 2 1 0, so 5 gives 2 and -1 reflects to
    // 0. Clamp and MirrorOnce both end at 0 and 3 here.
    struct Case {
        TextureWrapMode mode;
        int texelAtMinus1, texelAt5;
    } cases[] = {{TextureWrapMode::Repeat, 3, 1}, {TextureWrapMode::Clamp, 0, 3}, {TextureWrapMode::Mirror, 0, 2},
                 {TextureWrapMode::MirrorOnce, 0, 3}};
    for (const auto& c : cases) {
        t->SetWrapMode(c.mode);
        auto rt = RenderTexture::Create(1, 1);
        // Texture coordinates scaled and offset so the one pixel samples texel -1, then texel 5.
        Graphics::Blit(t, rt, {0, 1}, {-0.5f / 4, 0});
        EXPECT_EQ(rt->GetPixel(0, 0).r, c.texelAtMinus1 * 60) << static_cast<int>(c.mode);
        // A horizontal scale of 0 leaves the offset alone to choose u: 5.5 / 4 is the centre of
        // texel 5.
        Graphics::Blit(t, rt, {0, 1}, {5.5f / 4, 0});
        EXPECT_EQ(rt->GetPixel(0, 0).r, c.texelAt5 * 60) << static_cast<int>(c.mode);
    }
}

}  // namespace
}  // namespace platform
