// The text node kind and its instance in a real 2D scene: sizes under scaled layer roots, alignment,
// layer tints, variables, bounds and hits.
#include <gtest/gtest.h>

#include "scene/ObjectRootNode.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/TextNode.h"
#include "util/RecordJson.h"

namespace scenetest {
namespace {

// Builds text nodes from descriptions under one parent object and checks the mesh text that
// results, both as built and after tints, variables, depth, visibility and destruction. Caption
// fills in a description, the fixture's Build passes it to the registered node kind, and the tests
// read the instance's textObject. Fields that Caption leaves alone keep their defaults, so a test
// sets alignment, colour or variable itself, before calling Build.
std::shared_ptr<TextNode::Description> Caption(std::string id, std::optional<std::string> text, std::string layer,
                                               int size = 16) {
    auto d = std::make_shared<TextNode::Description>();
    d->id = std::move(id);
    d->text = std::move(text);
    d->layer = std::move(layer);
    d->fontSize = size;
    return d;
}

// Fixture with an empty scene that knows two layers, "front" and "other", and one object node
// under the camera node. The tests place their text by moving that parent, since Caption sets no
// position.
class TextNodes : public SceneTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because kinds and scene are used right after it. The
        // parent comes last, once canvas size, layers and the empty description list are in place.
        SceneTest::SetUp();
        textKind = kinds->AddComponent<TextNode>();
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(std::vector{LayerOf("front"), LayerOf("other")});
        Scene2D::SetDescriptions(DescriptionList{}, nullptr);
        scene->StartCommands(*Engine::instance()->currentAnimator(), {}, resources);
        parent = MakeNode<ObjectRootNode>(scene->cameraNode(), "Object<test>");
    }
    std::shared_ptr<TextNodeInstance> Build(std::shared_ptr<NodeDescription> d) {
        // The cast gives null when CreateNode returns null, and also when it returns an instance
        // of another type, so a test that goes on to use the node has to check it first.
        return std::dynamic_pointer_cast<TextNodeInstance>(textKind->CreateNode(resources, d, parent));
    }
    // The layer's root object: two levels above the object's container for the layer.
    platform::Object* LayerRoot(const std::string& layer) {
        // Makes sure the layer's container exists before it is looked up, so a layer can be scaled
        // before any text is built on it.
        parent->GetOrAdd(layer);
        return parent->FindLayerObject(layer)->parent()->parent();
    }

    TextNode* textKind = nullptr;
    ResourceSet resources;
    std::shared_ptr<ObjectRootNode> parent;
};

TEST_F(TextNodes, BuildsAMeshTextOfTwiceTheSizeThatKeepsItsSizeOnScreen) {
    auto node = Build(Caption("title", "Hello", "front"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(parent->FindChild("title"), node);
    platform::TextMesh* text = node->textObject.get();
    EXPECT_EQ(text->object()->name(), "title");
    EXPECT_EQ(text->object()->parent(), parent->FindLayerObject("front"));
    EXPECT_EQ(text->object()->layer(), parent->FindLayerObject("front")->layer());
    EXPECT_EQ(text->fontSize(), 32);
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(text->color(), (platform::Color{0, 0, 0, 1}));
    EXPECT_EQ(text->anchor(), platform::TextAnchor::MiddleCenter);
    // The mesh text has twice the described size, and this small scale brings it back: the layout
    // size times 0.125 must come to 16, so the layout works at 128.
    EXPECT_EQ(text->transform().localScale(), (platform::Vector3{0.125f, 0.125f, 1}));
    // One em of a size 16 text on an unscaled layer is 16 canvas units.
    EXPECT_FLOAT_EQ(text->layout().fontSize * text->transform().lossyScale().y, 16.0f);
    EXPECT_FALSE(node->GetLayers().has_value());

    // Under a layer root of scale 2 the text is scaled by half again.
    LayerRoot("other")->transform().SetLocalScale({2, 2, 1});
    auto scaled = Build(Caption("big", "Hi", "other"));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->textObject->transform().localScale(), (platform::Vector3{0.0625f, 0.0625f, 1}));
    EXPECT_FLOAT_EQ(scaled->textObject->layout().fontSize * scaled->textObject->transform().lossyScale().y, 16.0f);
}

TEST_F(TextNodes, BuildsNothingForNoSizeNoLayerOrAnotherKind) {
    // Compared after the four refused builds, two of which name a real layer: a refusal must leave
    // no stray object behind.
    size_t before = platform::World::objectCount();
    EXPECT_EQ(Build(Caption("zero", "x", "front", 0)), nullptr);
    EXPECT_EQ(Build(Caption("negative", "x", "front", -4)), nullptr);
    EXPECT_EQ(Build(Caption("nowhere", "x", "")), nullptr);
    auto absent = Caption("absent", "x", "");
    absent->layer.reset();
    EXPECT_EQ(Build(absent), nullptr);
    EXPECT_EQ(platform::World::objectCount(), before);
    // A description of another kind is an error and throws, unlike an unusable text description,
    // which gives null.
    EXPECT_THROW(Build(Image("img", "", "front", 0, 0, 1, 1)), Error);
    // The record as content stores it: under its full name, the alignment by name.
    auto d = Caption("stored", std::nullopt, "front");
    d->alignment = TextNode::TextAlignment::Right;
    d->variable = "who";
    EXPECT_EQ(RecordRegistry::Find("Quillmark.Player.Scene2D.TextNode+Description"), &TextNode::Description::Info());
    std::string json = RecordToJsonText(d.get(), {.enumsAsNames = true});
    EXPECT_NE(json.find("\"alignment\":\"Right\""), std::string::npos) << json;
    auto back = std::dynamic_pointer_cast<TextNode::Description>(RecordFromJsonText(json, TextNode::Description::Info()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(IsEqual(back, d));
    EXPECT_EQ(Build(d)->textObject->text(), "");  // absent text: empty
}

TEST_F(TextNodes, AlignmentAnchorsTheTextAtTheNodePosition) {
    parent->SetPosition(80, 60);
    struct Case {
        TextNode::TextAlignment alignment;
        float edge;  // which x of the box stands at the node: 0 left edge, 0.5 centre, 1 right edge
    };
    for (Case c : {Case{TextNode::TextAlignment::Left, 0}, Case{TextNode::TextAlignment::Center, 0.5f},
                   Case{TextNode::TextAlignment::Right, 1}}) {
        // The number of the alignment goes into the id, so the three nodes under the same parent
        // have different ids.
        auto d = Caption("a" + std::to_string(static_cast<int>(c.alignment)), "Wide text", "front");
        d->alignment = c.alignment;
        auto node = Build(d);
        platform::Bounds box;
        ASSERT_TRUE(node->GetBounds(box));
        platform::Vector3 at = parent->FindLayerObject("front")->transform().position();
        // With a box 50 wide and the node at x 80, right alignment puts the left edge at 30, and
        // 30 + 50 * 1 = 80.
        EXPECT_NEAR(box.min().x + box.size().x * c.edge, at.x, 1e-3) << c.edge;
        EXPECT_NEAR(box.center.y, at.y, 1e-3);
        // A box of no width would pass the edge check for all three alignments, so the width is
        // checked too.
        EXPECT_GT(box.size().x, 40.0f);
    }
    auto odd = Caption("odd", "x", "front");
    odd->alignment = static_cast<TextNode::TextAlignment>(7);  // outside the list: the text's own anchor
    EXPECT_EQ(Build(odd)->textObject->anchor(), platform::TextAnchor::UpperLeft);
}

TEST_F(TextNodes, TintsOnlyForItsLayerAndDrawsInTheTint) {
    parent->SetPosition(80, 60);
    auto d = Caption("red", "ABC", "front", 12);
    d->r = 1;
    auto node = Build(d);
    // A tint for a layer the text isn't on leaves its colour as described.
    node->SetLayerTint("other", {0, 1, 0, 1}, 1);
    EXPECT_EQ(node->textObject->color(), (platform::Color{1, 0, 0, 1}));
    // With 0 as the last argument the colour turns to its grey: pure red gives 0.299 * 1 + 0.587 *
    // 0 + 0.114 * 0 = 0.299 in each channel.
    node->SetLayerTint("front", {1, 1, 1, 1}, 0);
    platform::Color grey = node->textObject->color();
    EXPECT_NEAR(grey.r, 0.299f, 1e-6);
    EXPECT_NEAR(grey.g, 0.299f, 1e-6);
    EXPECT_NEAR(grey.b, 0.299f, 1e-6);
    EXPECT_EQ(grey.a, 1.0f);
    node->SetLayerTint("front", {1, 1, 1, 0.5f}, 0);
    EXPECT_EQ(node->textObject->color().a, 0.5f);  // the description's alpha plays no part
    // Back to full alpha, so the drawing below uses the plain grey.
    node->SetLayerTint("front", {1, 1, 1, 1}, 0);

    // Drawn: the ink inside the box is the grey.
    mainCamera->Render();
    platform::Bounds box;
    ASSERT_TRUE(node->GetBounds(box));
    int inked = 0;
    const auto& screen = platform::Graphics::screen();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            platform::Color32 c = screen->GetPixel(x, y);
            // Black counts as background. The loop covers the whole screen, so anything else drawn
            // in colour would fail the test as well.
            if (c.r == 0 && c.g == 0 && c.b == 0) continue;
            ++inked;
            EXPECT_EQ(c.r, c.g);
            EXPECT_EQ(c.g, c.b);
            // 0.299 * 255 is about 76.2, so 77 leaves room for rounding, and blended glyph edges
            // over black are darker still.
            EXPECT_LE(c.r, 77);  // at most the grey itself, over black
        }
    // Without this a blank screen would pass, as the loop would have skipped every pixel.
    EXPECT_GT(inked, 20);
}

TEST_F(TextNodes, VariablesReplaceTheTextOnlyWhenTheNodeNamesOne) {
    auto fixed = Build(Caption("fixed", "Stays", "front"));
    auto d = Caption("score", "0", "front");
    d->variable = "points";
    auto shown = Build(d);
    NodeVariables vars;
    vars.insert_or_assign("points", "42");
    fixed->SetVariables(vars);
    shown->SetVariables(vars);
    EXPECT_EQ(fixed->textObject->text(), "Stays");
    EXPECT_EQ(shown->textObject->text(), "42");
    // When the named variable is missing the text becomes empty; it neither keeps "42" nor returns
    // to the described "0".
    shown->SetVariables({});
    EXPECT_EQ(shown->textObject->text(), "");
    auto empty = Caption("empty", "Kept", "front");
    // An empty variable name counts as none, so the described text stays.
    empty->variable = "";
    auto kept = Build(empty);
    kept->SetVariables(vars);
    EXPECT_EQ(kept->textObject->text(), "Kept");
}

TEST_F(TextNodes, HitsItsBoxOnlyWhileShown) {
    parent->SetPosition(80, 60);
    auto node = Build(Caption("hit", "Press here", "front"));
    node->SetDepth(3);
    EXPECT_EQ(node->textObject->transform().localPosition().z, 3.0f);
    platform::Vector2 at = parent->FindLayerObject("front")->transform().position().xy();
    EXPECT_TRUE(node->HitTest(at));
    EXPECT_FALSE(node->HitTest({at.x, at.y + 40}));
    node->SetVisible(false);
    EXPECT_FALSE(node->HitTest(at));
    platform::Bounds box;
    EXPECT_FALSE(node->GetBounds(box));
    // Shown again before Destroy, so that the last miss comes from the destruction and not from
    // being hidden.
    node->SetVisible(true);
    // Taken before Destroy, which clears textObject and with it the way to the object.
    platform::Object* object = node->textObject->object();
    node->Destroy();
    EXPECT_EQ(node->textObject.get(), nullptr);
    EXPECT_TRUE(object->destroyed());
    EXPECT_FALSE(node->HitTest(at));
}

}  // namespace
}  // namespace scenetest
