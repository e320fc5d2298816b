// The image node kind and its instance: the objects and materials it builds, tints with saturation, hit
// tests, layers, bounds, shader swaps, and all fourteen blend modes against ImageMagick's operators.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/graphics/SpriteRenderer.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/ImageNodeInstance.h"
#include "storage/resources/TextureLoader.h"

namespace scenetest {
namespace {

using ::testing::ElementsAre;

// Tests the image kind at two levels. The ImageNodes tests call the kind directly: Build preloads
// a description, loads the resources and creates the node under a hand-made parent, and the test
// reads the objects, materials and answers that come back. BlendModes goes through the engine
// instead, playing one chapter per mode and comparing the screen with a picture composed by
// ImageMagick. The record declared here exists for one check, that the image kind accepts a
// description of a derived type.
struct ScrollLikeDescription : ImageNode::Description {  // a kind that extends the image's record
    float speed = 1;
    PLAYER_RECORD(ScrollLikeDescription)
};
// Only the added field is listed; the base record is named in the macro's last argument.
PLAYER_DEFINE_RECORD(ScrollLikeDescription, "Test.Scene.ScrollLike", ImageNode::Description) {
    r.field("speed", &ScrollLikeDescription::speed);
}

class ImageNodes : public SceneTest {
protected:
    // The scene gets two layers but an empty description list, so the only image nodes in it are
    // those a test makes with Build. The parent hangs under the camera node and is therefore made
    // last, once the scene has been started.
    void SetUp() override {
        SceneTest::SetUp();
        // Both corners of the rectangle are included and rows count from the top, so 4 × 4 of the
        // 8 × 8 pixels are opaque red and the rest stay fully transparent.
        MakePicture("images/dot.png", {"-size", "8x8", "xc:none", "-fill", "rgb(255,0,0)", "-draw", "rectangle 0,0 3,3"});
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(std::vector{LayerOf("front"), LayerOf("other")});
        Scene2D::SetDescriptions(DescriptionList{}, nullptr);
        scene->StartCommands(*Engine::instance()->currentAnimator(), {}, resources);
        parent = MakeNode<ObjectRootNode>(scene->cameraNode(), "Object<test>");
    }

    // Takes the steps in the order a node needs: queue what the description asks for, load it,
    // then create. The result is null both when the kind makes nothing and when it makes another
    // type of node, so a test that goes on to use it should check first.
    std::shared_ptr<ImageNodeInstance> Build(std::shared_ptr<ImageNode::Description> d) {
        imageKind->PreloadNode(resources, d);
        resources.Load(nullptr);
        return std::dynamic_pointer_cast<ImageNodeInstance>(imageKind->CreateNode(resources, d, parent));
    }

    // One set serves every Build of a test, so what an earlier image loaded is still there for a
    // later one.
    ResourceSet resources;
    std::shared_ptr<ObjectRootNode> parent;
};

// Walks one node from description to objects: a mode that needs two passes, then one that needs a
// single pass, then a number outside the enumeration.
TEST_F(ImageNodes, TwoPassModesAddASecondSpriteJustInFront) {
    auto hard = Image("hard", "images/dot.png", "front", 5, 6, 16, 8);
    hard->blendMode = ImageNode::BlendMode::HardLight;
    auto node = Build(hard);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(parent->FindChild("hard"), node);
    platform::Object* image = node->nodeObject.get();
    EXPECT_EQ(image->name(), "hard");
    EXPECT_EQ(image->parent(), parent->FindLayerObject("front"));
    EXPECT_EQ(image->transform().localPosition(), (platform::Vector3{5, 6, 0}));
    // The scale is the wanted size over the picture's size: 16 / 8 = 2 across and 8 / 8 = 1
    // upwards.
    EXPECT_EQ(image->transform().localScale(), (platform::Vector3{2, 1, 1}));
    ASSERT_EQ(image->childCount(), 1);
    platform::Object* pass = image->GetChild(0);
    EXPECT_EQ(pass->name(), "hard_add_blend");
    // The offset is in z alone, so both passes cover exactly the same pixels.
    EXPECT_EQ(pass->transform().localPosition(), (platform::Vector3{0, 0, -0.001f}));
    auto materials = node->GetMaterials();
    // The list follows the drawing order, the image's own material first and that of the added
    // pass second.
    ASSERT_EQ(materials->size(), 2u);
    EXPECT_TRUE((*materials)[0]->IsKeywordEnabled("BLEND_HARD_LIGHT"));
    EXPECT_TRUE((*materials)[1]->IsKeywordEnabled("BLEND_HARD_LIGHT2"));
    EXPECT_EQ((*materials)[1]->GetInt("_SrcBlend"), 2);
    EXPECT_EQ(pass->GetComponent<platform::SpriteRenderer>()->sprite(), image->GetComponent<platform::SpriteRenderer>()->sprite());

    auto dark = Image("dark", "images/dot.png", "front", 0, 0, 8, 8);
    dark->blendMode = ImageNode::BlendMode::Darken;
    node = Build(dark);
    // Darken differs from plain drawing by its blend operation, so it needs no child object.
    EXPECT_EQ(node->nodeObject->childCount(), 0);
    EXPECT_EQ(node->GetMaterials()->at(0)->GetInt("_BlendOp"), 3);

    auto odd = Image("odd", "images/dot.png", "front", 0, 0, 8, 8);
    odd->blendMode = static_cast<ImageNode::BlendMode>(14);  // outside the table: the shader's defaults
    node = Build(odd);
    EXPECT_TRUE(node->GetMaterials()->at(0)->shaderKeywords().empty());
    // The material's own sheet is asked, not GetInt, because the point is that nothing was written
    // at all.
    EXPECT_FALSE(node->GetMaterials()->at(0)->sheet().FindNumber(platform::Shader::PropertyToID("_BlendOp")));
}

// Separates two kinds of failure: a description that names something absent gives null, while a
// wrong type of description or a null parent throws.
TEST_F(ImageNodes, WhatCannotBeBuiltIsAbsentAndForeignDescriptionsAreCallerErrors) {
    EXPECT_EQ(Build(Image("missing", "images/nothing.png", "front", 0, 0, 8, 8)), nullptr);
    // The failed build leaves nothing behind in the parent either.
    EXPECT_EQ(parent->FindChild("missing"), nullptr);
    auto noLayer = Image("nolayer", "", "", 0, 0, 8, 8);
    // The layer is unset here, which differs from an empty name: the images further down with
    // other layers do get built.
    noLayer->layer.reset();
    EXPECT_EQ(Build(noLayer), nullptr);
    EXPECT_THROW(imageKind->CreateNode(resources, Group("g", {}), parent), Error);
    EXPECT_THROW(imageKind->CreateNode(resources, Image("i", "", "front", 0, 0, 1, 1), nullptr), Error);
    // An image answers with no list, as opposed to an empty list of children.
    EXPECT_EQ(imageKind->GetChildDescriptions(Image("i", "", "front", 0, 0, 1, 1), {}), std::nullopt);

    ResourceSet fresh;
    // A null description still prepares the texture loader's retention, with its capacity of 3,
    // but puts nothing in the set to be loaded.
    imageKind->PreloadNode(fresh, nullptr);
    ASSERT_NE(fresh.Retention<TextureLoader>(), nullptr);
    EXPECT_EQ(fresh.Retention<TextureLoader>()->capacity, 3);
    EXPECT_EQ(fresh.size(), 0u);

    auto scroll = std::make_shared<ScrollLikeDescription>();
    scroll->id = "scroll";
    scroll->path = "images/dot.png";
    scroll->layer = "front";
    scroll->w = scroll->h = 8;
    // The type check must accept derived records, or kinds that build on the image could not pass
    // their own description to it.
    EXPECT_NE(Build(scroll), nullptr);
    // A zero size: the node exists in its parent and shows nothing.
    auto flat = Build(Image("flat", "", "front", 0, 0, 0, 8));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->nodeObject->transform().localScale().x, 0);
}

// The steps share one node and build on each other, from a foreign layer through a saturation near
// 1 and one of 0 back to 1. Overlay is used because it has two materials, and both must follow the
// tint.
TEST_F(ImageNodes, TintsWriteTheSaturatedDescriptionColourOnTheirOwnLayer) {
    auto overlay = Image("o", "", "front", 0, 0, 8, 8);
    overlay->blendMode = ImageNode::BlendMode::Overlay;
    overlay->g = overlay->b = 0;  // red
    auto node = Build(overlay);
    auto materials = node->GetMaterials();
    // The image is on "front", so a black tint for "other" must leave its red as it was.
    node->SetLayerTint("other", {0, 0, 0, 1}, 0);
    EXPECT_EQ(materials->at(0)->color(), (platform::Color{1, 0, 0, 1}));
    // A saturation this close to 1 leaves the keyword off, although the number itself is still
    // written to the material.
    node->SetLayerTint("front", {1, 1, 1, 1}, 1.0005f);
    EXPECT_FALSE(materials->at(0)->IsKeywordEnabled("SATURATION"));
    EXPECT_FLOAT_EQ(materials->at(0)->GetFloat("_Saturation"), 1.0005f);
    // 0.25 differs from the alpha of 1 in both the description and the tint, so a tint that wrote
    // alpha would show.
    materials->at(1)->SetColor({1, 1, 1, 0.25f});  // the alpha of a material colour is kept
    node->SetLayerTint("front", {1, 1, 1, 1}, 0);
    for (auto& m : *materials) {
        EXPECT_TRUE(m->IsKeywordEnabled("SATURATION"));
        // At saturation 0 the colour becomes its luminance in each channel. Red weighs 0.299, so
        // (1, 0, 0) turns into 0.299 for red and blue alike.
        EXPECT_NEAR(m->color().r, 0.299f, 1e-6);
        EXPECT_NEAR(m->color().b, 0.299f, 1e-6);
    }
    EXPECT_EQ(materials->at(1)->color().a, 0.25f);
    node->SetLayerTint("front", {1, 1, 1, 1}, 1);
    EXPECT_TRUE(materials->at(0)->IsKeywordEnabled("SATURATION"));  // never switched off
    EXPECT_TRUE(node->saturationEnabled);
}

TEST_F(ImageNodes, HitsFollowTheAlphaInsideTheRectangle) {
    auto dot = Build(Image("dot", "images/dot.png", "front", 0, 0, 16, 16));  // the 4 × 4 texels at the lower left are red
    auto white = Build(Image("white", "", "front", 40, 0, 10, 10));
    // HitTest takes world points, so each point given in layer units goes through the layer's
    // transform first.
    auto world = [&](float x, float y) {
        return parent->FindLayerObject("front")->transform().TransformPoint({x, y, 0}).xy();
    };
    // The dot shows 8 texels over 16 units, two units each: x = 3 falls in column 1, which has red
    // texels, and x = 12 in column 6, which has none. The white image spans 40 to 50 across, so 45
    // lies on it and 52 beside it.
    struct Case {
        const char* what;
        std::shared_ptr<ImageNodeInstance> node;
        platform::Vector2 point;
        bool hit;
    } cases[] = {
        {"an opaque texel", dot, world(3, 12), true},
        {"a transparent texel", dot, world(12, 3), false},
        {"outside the rectangle", dot, world(20, 5), false},
        {"anywhere on a plain white image", white, world(45, 9), true},
        {"beside a plain white image", white, world(52, 9), false},
    };
    for (auto& c : cases) EXPECT_EQ(c.node->HitTest(c.point), c.hit) << c.what;
}

TEST_F(ImageNodes, LayersBoundsAndMaterialListsKeepTheirShape) {
    auto none = Image("none", "", "front", 0, 0, 4, 4);
    auto node = Build(none);
    // The node holds the same description object, so a change made after the build shows in its
    // next answer.
    none->layer.reset();
    EXPECT_EQ(node->GetLayers(), std::nullopt);
    none->layer = "";
    EXPECT_EQ(node->GetLayers(), std::vector<std::string>{""});

    auto shown = Build(Image("shown", "", "front", 2, 3, 10, 20));
    platform::Bounds bounds;
    EXPECT_TRUE(shown->GetBounds(bounds));
    shown->SetVisible(false);
    platform::Bounds hidden;
    // The return value says whether the node is visible; the bounds are written either way.
    EXPECT_FALSE(shown->GetBounds(hidden));
    EXPECT_EQ(hidden, bounds);  // filled all the same
    EXPECT_EQ(hidden.size().x, 10);

    auto overlay = Image("overlay", "", "front", 0, 0, 4, 4);
    overlay->blendMode = ImageNode::BlendMode::Overlay;
    node = Build(overlay);
    auto before = node->GetMaterials();
    // Repeated calls hand out the same list, so a caller may keep it until the shader is replaced.
    EXPECT_EQ(node->GetMaterials(), before);
    // A new shader comes with a new list. The old list still holds the old materials, so whoever
    // kept it has to ask again.
    node->ReplaceShader(SceneShaders::Breath());
    auto after = node->GetMaterials();
    ASSERT_NE(after, before);
    EXPECT_EQ(before->at(0)->shader()->name(), SceneShaders::kImage);
    ASSERT_EQ(after->size(), 2u);
    // The keyword and blend numbers of each pass must survive the swap, since the mode depends on
    // them and not on the shader alone.
    struct Pass {
        const char* keyword;
        int src, dst, op;
    } passes[] = {{"BLEND_OVERLAY", 2, 2, 0}, {"BLEND_OVERLAY2", 2, 0, 0}};
    for (size_t i = 0; i < 2; ++i) {
        auto& m = *after->at(i);
        EXPECT_EQ(m.shader()->name(), SceneShaders::kBreath);
        EXPECT_TRUE(m.IsKeywordEnabled(passes[i].keyword));
        EXPECT_EQ((std::vector<int>{m.GetInt("_SrcBlend"), m.GetInt("_DstBlend"), m.GetInt("_BlendOp")}),
                  (std::vector<int>{passes[i].src, passes[i].dst, passes[i].op}));
    }
    node->Destroy();
    EXPECT_FALSE(node->nodeObject);
}

// Every mode over a backdrop, composed by the scene and by ImageMagick's operator of that name.
class BlendModes : public SceneTest {};

TEST_F(BlendModes, EveryModeMatchesImageMagicksOperatorOpaqueAndHalfTransparentTinted) {
    // The backdrop is made upright and turned to 160 × 120, so its gradient runs across while the
    // source's runs from top to bottom. Together they bring many different colour pairs under each
    // mode.
    MakePicture("images/back.png", {"-size", "120x160", "gradient:rgb(10,220,60)-rgb(245,25,190)", "-rotate", "90"});
    MakePicture("images/source.png", {"-size", "160x120", "gradient:rgb(250,235,20)-rgb(15,40,230)"});
    // The position in this list is the number of the mode, so the order has to follow the
    // enumeration.
    const char* names[] = {"Over",       "Darken",      "Multiply",   "ColorBurn",  "LinearBurn",
                           "Lighten",    "Screen",      "ColorDodge", "LinearDodge", "Overlay",
                           "SoftLight",  "HardLight",   "VividLight", "LinearLight"};
    // All 28 variants are described once up front; each chapter then shows the backdrop and one of
    // them.
    DescriptionList descriptions{Image("back", "images/back.png", "front", 0, 0, kWidth, kHeight)};
    for (int mode = 0; mode < 14; ++mode)
        for (bool tinted : {false, true}) {
            auto d = Image("mode" + std::to_string(mode) + (tinted ? "t" : ""), "images/source.png", "front", 0, 0,
                           kWidth, kHeight);
            d->blendMode = static_cast<ImageNode::BlendMode>(mode);
            // Blue keeps its default, which matches the factor of 1 in the colour matrix below.
            if (tinted) d->r = 0.8f, d->g = 0.6f, d->a = 0.5f;
            descriptions.push_back(d);
        }
    Scene2D::SetCanvasSize(kWidth, kHeight);
    Scene2D::SetLayerDescriptions(std::vector{LayerOf("front")});
    Scene2D::SetDescriptions(descriptions, nullptr);
    for (int mode = 0; mode < 14; ++mode)
        for (bool tinted : {false, true}) {
            SCOPED_TRACE(std::string(names[mode]) + (tinted ? " tinted" : ""));
            auto chapter = std::make_shared<Chapter>();
            // The backdrop is added first, so the image has something to blend with.
            chapter->states = {
                StateOf("s", {Add("back", "back"), Add("image", "mode" + std::to_string(mode) + (tinted ? "t" : ""))})};
            Engine::SetChapter(chapter, nullptr);
            Engine::Load(std::nullopt, nullptr);
            Frames(1);
            std::vector<std::string> source = {"(", Path("images/source.png").string()};
            // ImageMagick gets the same tint on the source before composing: a red of 250 becomes
            // 200, a green of 235 becomes 141, and alpha is halved.
            if (tinted)
                source.insert(source.end(), {"-color-matrix", "0.8 0 0 0 0.6 0 0 0 1", "-channel", "A", "-evaluate",
                                             "multiply", "0.5", "+channel"});
            source.push_back(")");
            std::vector<std::string> args = {Path("images/back.png").string()};
            // The brackets around the source keep the tint off the backdrop, which is already in
            // the list.
            args.insert(args.end(), source.begin(), source.end());
            args.insert(args.end(), {"-compose", names[mode], "-composite"});
            auto d = Compare(Screen(names[mode]), Composed(args));
            // Small rounding differences pass; anything larger is reported with its place.
            EXPECT_LE(d.most, 2) << "at (" << d.x << ", " << d.y << ")";
        }
}

}  // namespace
}  // namespace scenetest
