// Pictures of the scene: object imposters drawn through a premultiplied material equal to the object, the
// temporary targets' sizes and formats, the scene rendered into a texture, and copies of the module.

#include <gtest/gtest.h>

#include "scene/Imposter.h"
#include "scene/RenderTextureUtil.h"
#include "scene/SceneFixture.h"

namespace scenetest {
namespace {

// Compares pictures of the scene taken by different routes. PlayObjectOnTwoLayers sets up a
// translucent object over an opaque background, Screen reads the reference pixels, and an imposter
// or a render target must then give the same ones. The other tests check the limits on temporary
// targets under overridden device figures, and what a copied scene module shares with the first.
// Temporary textures are counted for the whole process, so a test that acquires them also returns
// them before it checks the count.
class SceneCapture : public SceneTest {
protected:
    // Both pictures of object "o" are partly transparent and lie on different layers, so a capture
    // that multiplies alpha twice or loses a layer changes the colours. Everything starts at time
    // 0, and the frames stepped at the end put it on the screen before a test reads pixels.
    void PlayObjectOnTwoLayers() {
        MakePicture("images/bg.png", {"-size", "160x120", "gradient:rgb(30,90,200)-rgb(250,210,110)"});
        MakePicture("images/soft.png", {"-size", "40x30", "gradient:rgba(255,40,40,1)-rgba(40,255,40,0.2)"});
        auto front = Image("front", "", "front", 10, 5, 30, 20);
        front->r = 0.2f, front->g = 0.3f, front->a = 0.6f;
        Start({LayerOf("back"), LayerOf("front")},
              {Image("bg", "images/bg.png", "back", 0, 0, kWidth, kHeight),
               Group("two", {Image("soft", "images/soft.png", "back", 0, 0, 40, 30), front})},
              {Add("bg", "bg"), Add("o", "two"), Move("o", 50, 40)});
        Frames(2);
    }

    // For a source whose colour is already multiplied by its alpha. Half-transparent red is stored
    // as (0.5, 0, 0, 0.5) and over blue gives (0.5, 0, 0.5); a source factor of SrcAlpha would
    // multiply again and leave only 0.25 red.
    std::shared_ptr<platform::Material> PremultipliedOver() {
        auto m = platform::Material::Create(platform::Shader::Find(platform::Shader::kSpritesDefault));
        m->SetInt("_SrcBlend", static_cast<int>(platform::BlendFactor::One));
        m->SetInt("_DstBlend", static_cast<int>(platform::BlendFactor::OneMinusSrcAlpha));
        return m;
    }
};

TEST_F(SceneCapture, AnImposterDrawsItsObjectAsTheObjectItselfWouldAndGivesItsTexturesBack) {
    PlayObjectOnTwoLayers();
    auto direct = Screen("direct");
    auto object = Object("o");
    // Taken before the imposter exists, so the checks below measure only the textures it acquires
    // and returns.
    size_t inUse = platform::RenderTexture::TemporaryInUseCount();
    object->imposter = std::make_unique<Imposter>("o", *object, PremultipliedOver(), imposterCamera);
    auto& imposter = *object->imposter;
    ASSERT_NE(imposter.imposterNode, nullptr);
    EXPECT_EQ(imposter.materials->size(), 2u);
    EXPECT_EQ(imposter.renderTextures.size(), 2u);
    EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), inUse + 2);
    EXPECT_TRUE(object->IsVisible());
    // With the object still visible, its translucent pixels would be blended once directly and
    // once through the imposter, and the picture would be too dense.
    object->SetVisible(false);
    Frames(1);
    auto d = Compare(Screen("imposter"), direct);
    // One step per channel is allowed for rounding on the way through the intermediate textures.
    EXPECT_LE(d.most, 1) << "at (" << d.x << ", " << d.y << ")";

    // Progress is clamped to 0..1 before it reaches the materials: 1.7 arrives as 1 and -2 as 0.
    // Each end is read from a different material, so both must be updated.
    imposter.SetProgress(1.7f);
    EXPECT_EQ(imposter.materials->at(0)->GetFloat("_k"), 1);
    imposter.SetProgress(-2);
    EXPECT_EQ(imposter.materials->at(1)->GetFloat("_k"), 0);
    imposter.Destroy();
    EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), inUse);
    // The reference above dangles from here on, so the texture count is checked first.
    object->imposter.reset();
}

TEST_F(SceneCapture, AHiddenObjectIsDrawnAllTheSameAndAnObjectWithoutLayersGivesNothing) {
    PlayObjectOnTwoLayers();
    auto object = Object("o");
    object->SetVisible(false);
    Imposter hidden("o", *object, PremultipliedOver(), imposterCamera);
    EXPECT_EQ(hidden.renderTextures.size(), 2u);
    // Capturing must leave the hidden state as it was.
    EXPECT_FALSE(object->IsVisible());
    hidden.Destroy();

    SceneObject empty("empty", scene->cameraNode());
    Imposter nothing("empty", empty, PremultipliedOver(), imposterCamera);
    EXPECT_EQ(nothing.imposterNode, nullptr);
    EXPECT_FALSE(nothing.materials.has_value());
    // There is no node and materials is an empty optional, so these calls must do nothing rather
    // than reach into either.
    nothing.SetProgress(0.5f);
    nothing.SetDepth(3);
    nothing.Destroy();
}

TEST_F(SceneCapture, TemporaryTargetsAreLimitedBySideAndFormatByMemory) {
    // The longer side is cut to the limit and the other follows in proportion, rounded down:
    // 1080x2340 under 2048 gives 1080 * 2048 / 2340 = 945.2, so 945. At 1500 MB the limit is 1024
    // and the width 472. A side that would fall below 1 becomes 1.
    struct Case {
        int memoryMB, maxTexture, width, height;
        bool prefer16, keepFull, alpha;
        int wantWidth, wantHeight;
        platform::RenderTextureFormat format;
    } cases[] = {
        {3000, 4096, 1080, 2340, false, false, true, 945, 2048, platform::RenderTextureFormat::Default},
        {1500, 4096, 1080, 2340, false, false, true, 472, 1024, platform::RenderTextureFormat::ARGB4444},
        {1500, 4096, 1080, 2340, false, true, true, 472, 1024, platform::RenderTextureFormat::Default},
        {3000, 1024, 3000, 1000, true, false, false, 1024, 341, platform::RenderTextureFormat::RGB565},
        {3000, 4096, 2048, 2048, false, false, false, 2048, 2048, platform::RenderTextureFormat::Default},
        {3000, 4096, 100000, 1, false, false, false, 2048, 1, platform::RenderTextureFormat::Default},  // no side of 0
        {3000, 4096, 0, -5, false, false, false, 1, 1, platform::RenderTextureFormat::Default},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.memoryMB));
        platform::DeviceInfo::OverrideSystemMemoryMB(c.memoryMB);
        platform::DeviceInfo::OverrideMaxTextureSize(c.maxTexture);
        auto size = RenderTextureUtil::LimitedSize(c.width, c.height);
        EXPECT_EQ(size.width, c.wantWidth);
        EXPECT_EQ(size.height, c.wantHeight);
        EXPECT_EQ(RenderTextureUtil::TargetFormat(c.prefer16, c.keepFull, c.alpha), c.format);
        auto target = RenderTextureUtil::AcquireTarget(c.width, c.height, c.prefer16, c.keepFull, c.alpha);
        EXPECT_EQ(target->width(), c.wantWidth);
        EXPECT_EQ(target->depth(), 0);
        // Released in every pass, since the count after the loop must be exactly zero.
        RenderTextureUtil::ReleaseTarget(target);
    }
    RenderTextureUtil::ReleaseTarget(nullptr);
    EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), 0u);
}

TEST_F(SceneCapture, TheSceneRendersIntoATextureAsOnTheScreen) {
    PlayObjectOnTwoLayers();
    Frames(1);
    auto screen = Screen("screen");
    auto same = platform::RenderTexture::Create(kWidth, kHeight);
    scene->SetRenderTarget(same.get());
    std::vector<rendertest::Px> drawn;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // No frame is stepped after SetRenderTarget, so the call itself must have drawn the
            // texture. Pixels are gathered row by row from y = 0, the order Screen uses, because
            // Compare matches them by index.
            auto c = same->GetPixel(x, y);
            drawn.push_back({c.r, c.g, c.b, 255});
        }
    EXPECT_EQ(Compare(drawn, screen).most, 0);
    EXPECT_EQ(renderCamera->targetTexture(), nullptr);
    scene->SetRenderTarget(nullptr);

    // A target of another size shows the same canvas at its own size.
    auto half = platform::RenderTexture::Create(kWidth / 2, kHeight / 2);
    scene->SetRenderTarget(half.get());
    // Pixel (2, 2) at half size lies over (4, 4) of the screen, index 4 * 160 + 4 = 644. The wider
    // tolerance allows for one small pixel standing for four large ones.
    EXPECT_LE(rendertest::MaxDiff(rendertest::At(*half, 2, 2), screen[4 * kWidth + 4]), 3);
    EXPECT_LE(rendertest::MaxDiff(rendertest::At(*half, 70, 55), screen[110 * kWidth + 140]), 3);
}

TEST_F(SceneCapture, ACopyOfTheModuleHasItsOwnRootAndTheSameLayers) {
    Start({LayerOf("back"), LayerOf("front", 0.5f)}, {}, {});
    platform::Object* holder = platform::Object::Create("holder");
    auto* copy = dynamic_cast<Scene2D*>(scene->CreateInstance(&holder->transform()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Scene2D::instance(), scene);
    EXPECT_EQ(copy->object()->parent(), holder);
    ASSERT_EQ(copy->layers()->size(), 2u);
    EXPECT_EQ(copy->layers()->at(1)->Name, "front");
    // Layer roots must hang under the copy's own root; under the first scene's root the two would
    // share layers.
    EXPECT_EQ(copy->layers()->at(0)->root->parent(), copy->_root->object());
    EXPECT_NE(copy->_root.get(), scene->_root.get());
    EXPECT_EQ(copy->cameraNode()->GetInfluence("front"), 0.5f);
    EXPECT_FALSE(copy->objects().has_value());
    // The engine keeps one module of a class: the copy's own registration is ignored.
    int scenes = 0;
    for (auto* m : Engine::Modules()) scenes += dynamic_cast<Scene2D*>(m) != nullptr;
    EXPECT_EQ(scenes, 1);

    // Saved while no description "i" exists, so restoring must also drop the one set in between.
    auto state = scene->SaveState();
    Scene2D::SetDescriptions(DescriptionList{Image("i", "", "front", 0, 0, 1, 1)}, nullptr);
    scene->RestoreState(state);
    EXPECT_EQ(scene->FindDescription("i"), nullptr);
}

}  // namespace
}  // namespace scenetest
