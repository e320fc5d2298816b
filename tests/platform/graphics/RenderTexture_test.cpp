/*
 * Exercises render targets through their whole life: borrowed from a pool, cleared or blitted
 * into, read back, saved and destroyed. Colours go in through Clear or Blit and come out through
 * GetPixel, ReadPixels, ReadBack or a PNG file, and are compared exactly. The pool, the active
 * target and the screen are static state shared by the tests, so the fixture resets it around each
 * one, and a test that sets the active target clears it again.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/core/Screen.h"
#include "platform/RenderTestHelpers.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <tuple>

namespace platform {
namespace {

// The pool counts checked below are absolute numbers, so they hold only when no temporary from an
// earlier test is left over.
class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override { Graphics::ResetForTests(); }
    void TearDown() override {
        Screen::Reset();
        Graphics::ResetForTests();
    }
};

TEST_F(RenderTextureTest, TemporaryPoolHandsOutReleasedTexturesAgainAndAgesThemOut) {
    auto a = RenderTexture::GetTemporary(64, 32);
    auto b = RenderTexture::GetTemporary(64, 32);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::TemporaryInUseCount(), 2u);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(64, 32), a);              // same size and format: reused
    // This third pool texture is never released, so it still counts at the end, together with a.
    EXPECT_NE(RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::RGB565), a);  // other format: new
    RenderTexture::ReleaseTemporary(nullptr);                        // nothing
    RenderTexture::ReleaseTemporary(RenderTexture::Create(4, 4));    // not from the pool: nothing
    RenderTexture::ReleaseTemporary(b);
    // The <= runs kPoolFrames + 1 frames, one more than the limit, so b has been idle long enough
    // to be dropped.
    for (int i = 0; i <= RenderTexture::kPoolFrames; ++i) Graphics::EndFrame();
    EXPECT_EQ(RenderTexture::TemporaryCount(), 2u);  // b is gone, the two in use stay
}

// Each channel is rounded to the nearest step of its format and widened back to 8 bits. In RGB565,
// red 100 becomes 12 of 31 and reads back as 99; in ARGB4444, alpha 77 becomes 5 of 15 and reads
// back as 85. RGB565 stores no alpha, so it reads as 255.
TEST_F(RenderTextureTest, SixteenBitTargetsKeepTheirPrecision) {
    struct Case {
        RenderTextureFormat format;
        Color32 want;
    } cases[] = {{RenderTextureFormat::ARGB32, {100, 150, 200, 77}},
                 {RenderTextureFormat::RGB565, {99, 150, 197, 255}},
                 {RenderTextureFormat::ARGB4444, {102, 153, 204, 85}}};
    for (const auto& c : cases) {
        auto rt = RenderTexture::Create(2, 2, 0, c.format);
        rt->Clear(ToColor(Color32{100, 150, 200, 77}));
        EXPECT_EQ(rt->GetPixel(1, 1), c.want) << static_cast<int>(c.format);
    }
    EXPECT_FALSE(RenderTexture::SupportsFormat(RenderTextureFormat::Depth));
    EXPECT_THROW(RenderTexture(4, 4, 0, RenderTextureFormat::Depth), GraphicsError);
}

TEST_F(RenderTextureTest, ReadPixelsCopiesFromTheActiveTargetIntoATexture) {
    auto rt = RenderTexture::Create(8, 8);
    auto src = rendertest::MakeTexture(8, 8, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 9, 255};
    });
    Graphics::Blit(src, rt);
    auto tex = Texture2D::Create(4, 4);
    RenderTexture::SetActive(rt);
    // The rectangle is x, y, width, height in the source, followed by the destination corner.
    // Texel 15 is (3, 3) of the copy and so comes from (2 + 3, 3 + 3).
    tex->ReadPixels({2, 3, 4, 4}, 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(tex->GetPixels32()[0], (Color32{60, 90, 9, 255}));         // source (2, 3)
    EXPECT_EQ(tex->GetPixels32()[15], (Color32{150, 180, 9, 255}));      // source (5, 6)
    // Parts outside the source or the texture are skipped.
    auto edge = Texture2D::Create(4, 4);
    RenderTexture::SetActive(rt);
    // Only source columns and rows 6 and 7 exist, and they land on 1 and 2. Texel 5 is (1, 1),
    // taken from (6, 6); texel 0 is never written and keeps its initial transparent black.
    edge->ReadPixels({6, 6, 4, 4}, 1, 1);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(edge->GetPixels32()[0], (Color32{0, 0, 0, 0}));
    EXPECT_EQ(edge->GetPixels32()[5], (Color32{180, 180, 9, 255}));
    // Without an active target the screen is read.
    Screen::SetSize(4, 4);
    Graphics::screen()->Clear({1, 0, 0, 1});
    auto fromScreen = Graphics::ReadBack(nullptr);
    EXPECT_EQ(fromScreen->GetPixels32()[3], (Color32{255, 0, 0, 255}));
}

TEST_F(RenderTextureTest, TargetsAreSavedAsPngThatImageMagickReadsBack) {
    const char* kConvert = "/usr/bin/convert";
    if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    auto rt = RenderTexture::Create(5, 3);
    Graphics::Blit(rendertest::MakeTexture(5, 3, [](int x, int y) {
        // Red follows the column, green the row, and alpha drops slightly per column, so swapped
        // axes or a lost alpha channel would change the pixels.
        return Color32{static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 100), 7, static_cast<uint8_t>(255 - x)};
    }), rt);
    testsupport::TempDir dir;
    auto png = (dir.path() / "frame.png").string(), pam = (dir.path() / "frame.pam").string();
    ASSERT_TRUE(Graphics::SavePng(rt, png));
    ASSERT_EQ(testsupport::Run({kConvert, png, "PAM:" + pam}).exitCode, 0);
    int w = 0, h = 0;
    std::vector<rendertest::Px> back;
    ASSERT_TRUE(rendertest::ReadPam(pam, w, h, back));
    // The size must match before the loop, which indexes back by a width of 5.
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(rendertest::MaxDiff(back[static_cast<size_t>(y) * 5 + x], rendertest::At(*rt, x, y)), 0);
}

TEST_F(RenderTextureTest, OnePixelBlitReadsTheTexelUnderAPoint) {
    // How a pixel-exact hit test reads one texel: scale 1/size, offset to the point.
    auto src = rendertest::MakeTexture(10, 6, [](int x, int y) {
        return Color32{0, 0, 0, static_cast<uint8_t>(x == 7 && y == 2 ? 200 : 0)};
    });
    auto probe = RenderTexture::GetTemporary(1, 1);
    for (auto [x, y, alpha] : {std::tuple{7.5f, 2.5f, 200}, std::tuple{3.5f, 2.5f, 0}}) {
        // The single pixel has its centre at 0.5, so u = 0.5 / 10 + (7.5 - 0.5) / 10 = 0.75, the
        // middle of texel 7 of 10. Subtracting 0.5 cancels the pixel's own centre.
        Graphics::Blit(src, probe, {1.0f / 10, 1.0f / 6}, {(x - 0.5f) / 10, (y - 0.5f) / 6});
        EXPECT_EQ(probe->GetPixel(0, 0).a, alpha);
    }
    // One probe serves both points, so the expected 0 at the second also shows that Blit replaces
    // the earlier 200.
    RenderTexture::ReleaseTemporary(probe);
}

TEST_F(RenderTextureTest, RenderTexturesCanBeSampledLikeTextures) {
    auto inner = RenderTexture::Create(4, 4);
    inner->Clear({0, 1, 0, 1});
    auto outer = RenderTexture::Create(4, 4);
    Graphics::Blit(inner, outer);
    EXPECT_EQ(outer->GetPixel(2, 2), (Color32{0, 255, 0, 255}));
    // Destroy gives up the pixels while the shared pointer stays usable, so the object can still
    // be queried and passed to Blit.
    inner->Destroy();
    EXPECT_TRUE(inner->IsDestroyed());
    EXPECT_EQ(inner->data(), nullptr);
    Graphics::Blit(inner, outer);  // destroyed: the default white texture
    EXPECT_EQ(outer->GetPixel(2, 2), (Color32{255, 255, 255, 255}));
}

}  // namespace
}  // namespace platform
