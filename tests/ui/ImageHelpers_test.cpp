// The UI image helpers: a picture from the built-in resources that is held only while shown, and rounded
// corners drawn by their shader against ImageMagick's rounded rectangle.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/services/Files.h"
#include "platform/ui/UiFixture.h"
#include "support/TestSupport.h"
#include "ui/DynamicImage.h"
#include "ui/RoundedCorners.h"

namespace {

using player::DynamicImage;
using player::RoundedCorners;

class ImageHelpers : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        platform::Paths::SetBuiltinDataPath(dir.path().string());
    }
    void TearDown() override {
        platform::Paths::Reset();
        UiTest::TearDown();
    }

    void MakePicture(const std::string& name, std::vector<std::string> args) {
        std::vector<std::string> argv = {"convert"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back("PNG32:" + (dir.path() / name).string());
        ASSERT_EQ(testsupport::Run(argv).exitCode, 0);
    }

    testsupport::TempDir dir;
};

TEST_F(ImageHelpers, ADynamicImageHoldsItsPictureOnlyWhileShownAndRetriesAMissingOne) {
    MakePicture("menu.png", {"-size", "40x20", "xc:rgb(200,30,30)"});
    auto* rect = MakeRect("Picture", root(), {80, 80});
    rect->object()->SetActive(false);
    auto* dynamic = rect->object()->AddComponent<DynamicImage>();
    dynamic->_path = "menu.png";
    dynamic->_keepAspect = true;

    rect->object()->SetActive(true);
    auto* image = rect->object()->GetComponent<platform::ui::Image>();  // added on first use
    ASSERT_NE(image, nullptr);
    auto texture = dynamic->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(image->sprite()->texture(), texture);
    EXPECT_EQ(image->sprite()->rect().width, 40);
    EXPECT_EQ(image->sprite()->normalizedPivot(), (platform::Vector2{0.5f, 0.5f}));
    EXPECT_TRUE(image->preserveAspect());
    EXPECT_EQ(texture->width(), 40);
    EXPECT_EQ(texture->name(), "menu.png");

    rect->object()->SetActive(false);  // hidden: freed, the element shows black
    EXPECT_EQ(dynamic->texture(), nullptr);
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_EQ(image->sprite()->texture(), platform::Texture2D::blackTexture());
    rect->object()->SetActive(true);  // shown again: loaded again
    ASSERT_NE(dynamic->texture(), nullptr);
    EXPECT_NE(dynamic->texture(), texture);

    // A name that is not there shows black, holds nothing, and is tried again when shown.
    rect->object()->SetActive(false);
    dynamic->_path = "later.png";
    rect->object()->SetActive(true);
    EXPECT_EQ(dynamic->texture(), nullptr);
    EXPECT_EQ(image->sprite()->texture(), platform::Texture2D::blackTexture());
    MakePicture("later.png", {"-size", "8x8", "xc:white"});
    rect->object()->SetActive(false);
    rect->object()->SetActive(true);
    EXPECT_NE(dynamic->texture(), nullptr);

    // Names leaving the built-in folder are refused.
    rect->object()->SetActive(false);
    dynamic->_path = "../outside.png";
    testsupport::WriteFile(dir.path().parent_path() / "outside.png", testsupport::ReadFile(dir.path() / "later.png"));
    rect->object()->SetActive(true);
    EXPECT_EQ(dynamic->texture(), nullptr);
    std::filesystem::remove(dir.path().parent_path() / "outside.png");
}

TEST_F(ImageHelpers, RoundedCornersCutTheImageAsImageMagicksRoundRectangle) {
    RoundedCorners::RegisterShader();
    auto* rect = MakeRect("Card", root(), {120, 80});
    rect->object()->AddComponent<platform::ui::Image>();  // no texture: white
    auto* corners = rect->object()->AddComponent<RoundedCorners>();
    corners->_radius = 20;
    Frames(1);
    ASSERT_NE(corners->material(), nullptr);
    EXPECT_EQ(corners->material()->shader()->name(), RoundedCorners::kShaderName);
    EXPECT_EQ(corners->material()->GetFloat("_Width"), 120);
    EXPECT_EQ(corners->material()->GetFloat("_Radius"), 20);
    EXPECT_EQ(corners->material()->mainTexture(), platform::Texture2D::whiteTexture());

    auto drawn = Draw();
    std::filesystem::path expected = dir.path() / "expected.gray";
    ASSERT_EQ(testsupport::Run({"convert", "-size", "400x300", "xc:black", "-fill", "white", "-draw",
                                "roundrectangle 140,110 259,189 20,20", "-depth", "8", "gray:" + expected.string()})
                  .exitCode,
              0);
    std::string im = testsupport::ReadFile(expected);
    ASSERT_EQ(im.size(), 400u * 300u);
    // Straight edges and insides agree; the two smooth the arcs differently, so pixels may differ only in
    // the corners' squares, and the covered areas within half a percent.
    double ours = 0, theirs = 0;
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            int a = drawn->GetPixel(x, 299 - y).r, b = static_cast<uint8_t>(im[static_cast<size_t>(y) * 400 + x]);
            ours += a, theirs += b;
            if (std::abs(a - b) <= 2) continue;
            ++differing;
            bool inCorner = (x < 161 || x > 238) && (y < 131 || y > 168);
            EXPECT_TRUE(inCorner) << "(" << x << ", " << y << "): " << a << " vs " << b;
        }
    EXPECT_LE(differing, 4 * 2 * 20);
    EXPECT_NEAR(ours / theirs, 1.0, 0.005);

    corners->_radius = 40;  // taken up on the next frame
    Frames(1);
    EXPECT_EQ(corners->material()->GetFloat("_Radius"), 40);
    rect->SetSizeDelta({100, 60});
    Frames(1);
    EXPECT_EQ(corners->material()->GetFloat("_Height"), 60);
}

TEST_F(ImageHelpers, WithoutItsShaderAnImageKeepsItsOwnMaterial) {
    platform::Shader::Unregister(RoundedCorners::kShaderName);
    auto* rect = MakeRect("Card", root(), {120, 80});
    auto* image = rect->object()->AddComponent<platform::ui::Image>();
    auto* corners = rect->object()->AddComponent<RoundedCorners>();  // the named shader is not registered
    Frames(1);
    EXPECT_EQ(corners->material(), nullptr);
    EXPECT_EQ(image->material(), platform::ui::Graphic::DefaultMaterial());
    corners->_shader = RoundedCorners::RegisterShader();  // a shader given later makes the material
    Frames(1);
    ASSERT_NE(corners->material(), nullptr);
    EXPECT_EQ(image->material(), corners->material());
}

}  // namespace
