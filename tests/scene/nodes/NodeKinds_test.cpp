// The node kinds beside the image: sequence windows, variants switching back, camera alpha, anchors on the
// bones of a DragonBones stand-in, and the breath node.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>

#include "scene/SceneFixture.h"
#include "scene/nodes/ImageNodeInstance.h"

namespace scenetest {
namespace {

// Stands in for the DragonBones node: a leaf on one layer with bones at fixed world positions.
class SkeletonStandIn : public SceneNode, public IDragonbonesBoneSource {
public:
    // The parent comes first, as MakeNode is given it, but is left unnamed because nothing here
    // uses it. The layer is fixed from here on, while bones are filled in later by the test.
    SkeletonStandIn(const std::shared_ptr<TransformNodeInstance>&, const std::string& id, std::string layer)
        : SceneNode(id), layer_(std::move(layer)) {}
    std::map<std::string, platform::Vector2> bones;
    std::string GetSkeletonLayer() override { return layer_; }
    // Looks the name up with find, so asking for an unknown bone does not add it to the map. An
    // unknown bone reads as the origin, the same answer as a bone really placed at (0, 0).
    platform::Vector2 GetBonePosition(const std::string& bone) override {
        auto found = bones.find(bone);
        return found == bones.end() ? platform::Vector2{0, 0} : found->second;
    }

private:
    std::string layer_;
};

class NodeKinds : public SceneTest {
protected:
    // The base goes first because the root hangs under scene->cameraNode(). The global description
    // list is left empty, since each test hands its descriptions straight to Build.
    void SetUp() override {
        SceneTest::SetUp();
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(std::vector{LayerOf("front")});
        Scene2D::SetDescriptions(DescriptionList{}, nullptr);
        root = MakeNode<ObjectRootNode>(scene->cameraNode(), "Object<test>");
    }
    // Preload, load and build share one resource set and the same variables, so what is loaded
    // matches what is built. Tests call this repeatedly on the same root to stand for a scene
    // shown again.
    void Build(const std::shared_ptr<NodeDescription>& d, const NodeVariables& variables = {}) {
        Scene2D::PreloadNodes(&resources, nullptr, d, variables);
        resources.Load(nullptr);
        Scene2D::BuildNodes(&resources, d, root, variables);
    }
    // False also when no image has this id, so a false answer alone does not prove that the node
    // was built.
    bool Shown(const std::string& id) {
        auto image = std::dynamic_pointer_cast<ImageNodeInstance>(root->FindNode(id));
        return image && image->nodeObject->activeSelf();
    }
    ResourceSet resources;
    std::shared_ptr<ObjectRootNode> root;
};

TEST_F(NodeKinds, ASequenceShowsTheFrameWhoseWindowHoldsItsClock) {
    auto make = [](std::string id, bool loop, std::vector<float> delays) {
        auto d = std::make_shared<SequenceNode::Description>();
        d->id = id;
        d->loop = loop;
        // Each frame's id is the sequence's id plus its index, so "gap2" is the third frame of
        // "gap". The checks below find frames by these names.
        for (size_t i = 0; i < delays.size(); ++i) d->AddFrame(Image(id + std::to_string(i), "", "front", 0, 0, 2, 2), delays[i]);
        return d;
    };
    Build(make("loop", true, {0.5f, 0.5f}));
    Build(make("once", false, {0.5f, 0.5f}));
    Build(make("gap", true, {0.5f, 0.0f, 0.5f}));
    Build(make("empty", true, {}));
    auto loop = std::dynamic_pointer_cast<SequenceNodeInstance>(root->FindNode("loop"));
    auto once = std::dynamic_pointer_cast<SequenceNodeInstance>(root->FindNode("once"));
    ASSERT_TRUE(loop && once);
    EXPECT_FALSE(Shown("loop0"));  // frames start hidden
    // The steps add up: the clocks stand at 0.25, 0.75 and 1.25 s. With a total of 1 s, the
    // looping sequence wraps to 0.25 and shows frame 0 again, while the other has run out and
    // shows nothing.
    struct Step {
        float dt;
        std::vector<bool> loop, once, gap;
    } steps[] = {
        {0.25f, {true, false}, {true, false}, {true, false, false}},
        {0.5f, {false, true}, {false, true}, {false, false, true}},  // the zero-delay frame is never shown
        {0.5f, {true, false}, {false, false}, {true, false, false}},
    };
    for (auto& s : steps) {
        root->Update(s.dt);
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Shown("loop" + std::to_string(i)), s.loop[i]) << loop->elapsed;
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Shown("once" + std::to_string(i)), s.once[i]) << once->elapsed;
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Shown("gap" + std::to_string(i)), s.gap[i]);
    }
    // With no frames the total length is zero, so there is nothing to wrap around, and the clock
    // must still be 0 after three updates.
    auto empty = std::dynamic_pointer_cast<SequenceNodeInstance>(root->FindNode("empty"));
    EXPECT_EQ(empty->elapsed, 0);
    // Hidden and shown again: the one that does not loop starts over, the looping one keeps its clock.
    float clock = loop->elapsed;
    // The pointers taken after the first build are kept, so the checks below need the second build
    // to find the same nodes by id instead of replacing them.
    Build(make("loop", true, {0.5f, 0.5f}));
    Build(make("once", false, {0.5f, 0.5f}));
    EXPECT_EQ(loop->elapsed, clock);
    EXPECT_EQ(once->elapsed, 0);
    // 0.1 s falls in the first 0.5 s window, so the sequence that had run out shows its first
    // frame again.
    root->Update(0.1f);
    EXPECT_TRUE(Shown("once0"));
}

TEST_F(NodeKinds, AVariantNoLongerChosenStaysHiddenAndIsShownAgainUnbuilt) {
    auto v = std::make_shared<VariantsNode::Description>();
    v->id = "v";
    v->name = "look";
    (*v->values)["a"] = Image("a", "", "front", 0, 0, 2, 2);
    (*v->values)["b"] = Image("b", "", "front", 0, 0, 2, 2);
    // Just the chosen value is built: "a" has no node until the variable first names it.
    Build(v, {{"look", "b"}});
    auto b = root->FindNode("b");
    EXPECT_EQ(root->FindNode("a"), nullptr);
    Build(v, {{"look", "a"}});
    Build(v, {{"look", "b"}});
    // Comparing pointers shows that "b" was kept while hidden and not made anew.
    EXPECT_EQ(root->FindNode("b"), b);
    EXPECT_TRUE(Shown("b"));
    EXPECT_FALSE(Shown("a"));
    // A value missing from the list and a variable not set at all both choose nothing. There is no
    // fall back to the last choice or to a first entry.
    for (NodeVariables vars : {NodeVariables{{"look", "c"}}, NodeVariables{{"look", ""}}, NodeVariables{}}) {
        Build(v, vars);
        EXPECT_FALSE(Shown("a"));
        EXPECT_FALSE(Shown("b"));
    }
}

TEST_F(NodeKinds, CameraAlphaFollowsTheZoomOnItsImagesOnly) {
    auto fade = std::make_shared<CameraAlphaNode::Description>();
    fade->id = "fade";
    // A target may be an image or a group, whose direct images are then faded. An id that matches
    // no node must do no harm.
    fade->targets = std::vector<std::string>{"solo", "group", "nothing"};
    // Zoom 1 to 2 maps in a straight line to alpha 0 to 1 and is clamped outside: 1.5 gives 0.5,
    // while 0.5 gives 0 and 3 gives 1.
    fade->scaleFrom = 1, fade->scaleTo = 2, fade->scaleAlphaFrom = 0, fade->scaleAlphaTo = 1;
    auto solo = Image("solo", "", "front", 0, 0, 2, 2);
    // A red that is neither 0 nor 1 lets the check after the loop prove that fading leaves the
    // other channels alone.
    solo->r = 0.25f;
    Build(Group("all", {solo, Group("group", {Image("g1", "", "front", 0, 0, 2, 2), Image("g2", "", "front", 0, 0, 2, 2),
                                              Group("inner", {Image("deep", "", "front", 0, 0, 2, 2)})}),
                        fade}));
    auto alpha = [&](const std::string& id) {
        return std::dynamic_pointer_cast<ImageNodeInstance>(root->FindNode(id))->GetMaterials()->at(0)->color().a;
    };
    struct Case {
        float zoom, alpha;
    } cases[] = {{0.5f, 0}, {1, 0}, {1.5f, 0.5f}, {2, 1}, {3, 1}};
    for (auto& c : cases) {
        // The zoom reaches the images on the next update, so each case sets it and then ticks
        // once. The expected alpha depends on the zoom alone, not on the 0.1 s.
        scene->cameraNode()->SetScale(c.zoom);
        root->Update(0.1f);
        EXPECT_FLOAT_EQ(alpha("solo"), c.alpha) << c.zoom;
        EXPECT_FLOAT_EQ(alpha("g2"), c.alpha) << c.zoom;
        EXPECT_FLOAT_EQ(alpha("deep"), 1) << "grandchildren are not faded";
    }
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<ImageNodeInstance>(root->FindNode("solo"))->GetMaterials()->at(0)->color().r, 0.25f);

    auto reverse = std::make_shared<CameraAlphaNode::Description>();
    reverse->id = "reverse";
    reverse->scaleFrom = 2, reverse->scaleTo = 1, reverse->scaleAlphaFrom = 0, reverse->scaleAlphaTo = 1;
    // The range may run downwards: at zoom 1.5 the share is (1.5 - 2) / (1 - 2) = 0.5. AlphaAt is
    // asked directly, so no camera or update is involved.
    auto node = MakeNode<CameraAlphaNodeInstance>(root, reverse);
    EXPECT_FLOAT_EQ(node->AlphaAt(2), 0);
    EXPECT_FLOAT_EQ(node->AlphaAt(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(node->AlphaAt(1), 1);

    // A target destroyed since is skipped, not written to.
    auto all = std::dynamic_pointer_cast<TransformNodeInstance>(root->FindNode("all"));
    // Keeping the group and the fade drops "solo" and "group" while the node that targets them
    // lives on. The update after it has no check of its own; getting through it is the test.
    all->KeepOnly({GetNodeKey("all", false), GetNodeKey("fade", false)});
    root->Update(0.1f);
}

TEST_F(NodeKinds, AnAnchorOnABoneFollowsItsSkeletonAndLooksItUpAgainOnceItIsGone) {
    auto holder = MakeNode<TransformNodeInstance>(root, "holder");
    auto skeleton = MakeNode<SkeletonStandIn>(holder, "skeleton", "front");
    skeleton->bones["hand"] = {30, 40};
    auto anchorOn = [](std::string id, std::string target, std::string bone) {
        auto d = std::make_shared<DragonbonesAnchorNode::Description>();
        d->id = std::move(id);
        d->dragonbonesID = std::move(target);
        d->bone = std::move(bone);
        // Differs from 1 so that the node's own scale can be told from its anchor scale, which
        // stays 1 below.
        d->scale = 0.5f;
        return d;
    };
    // Two ways to miss: "nobone" finds the skeleton but not the bone, so it still reports the
    // layer, while "onimage" targets a node that is no bone source and gets an empty layer as
    // well.
    Build(Group("anchors", {anchorOn("hand", "skeleton", "hand"), anchorOn("nobone", "skeleton", "foot"),
                            Image("picture", "", "front", 0, 0, 2, 2), anchorOn("onimage", "picture", "hand")}));
    auto hand = std::dynamic_pointer_cast<DragonbonesAnchorNodeInstance>(root->FindNode("hand"));
    auto nobone = std::dynamic_pointer_cast<DragonbonesAnchorNodeInstance>(root->FindNode("nobone"));
    auto onImage = std::dynamic_pointer_cast<DragonbonesAnchorNodeInstance>(root->FindNode("onimage"));
    ASSERT_TRUE(hand && nobone && onImage);
    EXPECT_EQ(hand->GetAnchorPoint(), (platform::Vector2{30, 40}));
    EXPECT_EQ(hand->GetAnchorLayer(), "front");
    EXPECT_EQ(hand->GetAnchorScale(), 1);
    EXPECT_EQ(hand->GetScale(), 0.5f);
    EXPECT_EQ(nobone->GetAnchorPoint(), (platform::Vector2{0, 0}));
    EXPECT_EQ(nobone->GetAnchorLayer(), "front");
    EXPECT_EQ(onImage->GetAnchorPoint(), (platform::Vector2{0, 0}));
    EXPECT_EQ(onImage->GetAnchorLayer(), "");

    // The skeleton destroyed and built anew: the anchor follows the new one.
    holder->KeepOnly({});
    // KeepOnly takes the skeleton out of its holder, but this local pointer would still own it,
    // and the old node would not be gone.
    skeleton.reset();
    EXPECT_EQ(hand->GetAnchorPoint(), (platform::Vector2{0, 0}));
    // The same id with another bone position: a cached (30, 40) or the origin would both fail the
    // check below.
    auto rebuilt = MakeNode<SkeletonStandIn>(holder, "skeleton", "front");
    rebuilt->bones["hand"] = {7, 8};
    EXPECT_EQ(hand->GetAnchorPoint(), (platform::Vector2{7, 8}));
}

TEST_F(NodeKinds, ABreathNodeDisplacesItsImageOnceItIsThere) {
    MakePicture("images/height.png", {"-size", "4x4", "xc:rgb(255,128,0)"});
    auto breath = [](std::string id, std::string target, std::string heightmap, float weight) {
        auto d = std::make_shared<BreathNode::Description>();
        d->id = std::move(id);
        d->target = std::move(target);
        d->heightmap = std::move(heightmap);
        d->weightRX = d->weightGY = weight;
        return d;
    };
    // The order matters: "early" is built before its picture and "still" after it. "missing" names
    // a heightmap that this test does not create.
    Build(Group("g", {breath("missing", "picture", "images/none.png", 1), breath("early", "picture", "images/height.png", 2),
                      Image("picture", "", "front", 0, 0, 8, 8), breath("still", "picture", "images/height.png", 0)}));
    EXPECT_EQ(root->FindNode("missing"), nullptr);
    auto early = std::dynamic_pointer_cast<BreathNodeInstance>(root->FindNode("early"));
    auto still = std::dynamic_pointer_cast<BreathNodeInstance>(root->FindNode("still"));
    ASSERT_TRUE(early && still);
    EXPECT_FALSE(early->bound());  // its image did not exist yet
    EXPECT_TRUE(still->bound());
    auto picture = std::dynamic_pointer_cast<ImageNodeInstance>(root->FindNode("picture"));
    auto material = picture->GetMaterials()->at(0);
    // Bound on build, "still" has already given the picture the breath shader and the height
    // texture. Its weights are 0, so the offset stays zero however long it runs.
    EXPECT_EQ(material->shader()->name(), SceneShaders::kBreath);
    EXPECT_NE(material->GetTexture("_HeightTex"), nullptr);
    root->Update(0.5f);
    EXPECT_EQ(material->GetVector("_OffsetRG"), (platform::Vector4{0, 0, 0, 0}));
    early->SetVisible(true);  // tried again when shown
    EXPECT_TRUE(early->bound());
    root->Update(0.5f);
    // The material is fetched again, so the check holds even if binding "early" gave the picture
    // another one. With weight 2 the x offset moves, while y stays 0 because neither weight set
    // above drives it.
    platform::Vector4 rg = picture->GetMaterials()->at(0)->GetVector("_OffsetRG");
    EXPECT_NE(rg.x, 0);
    EXPECT_EQ(rg.y, 0);
}

}  // namespace
}  // namespace scenetest
