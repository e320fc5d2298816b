// The scene module's numbers through real objects: depths and draw order, layers and tints, the camera with
// parallax and its targets, anchors, batch starts and the scene commands on a real engine's timeline.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>

#include "commands/TransitionCommands.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/ImageNodeInstance.h"

namespace scenetest {
namespace {

using ::testing::ElementsAre;

// Gives NAN for a node that is not an image. NAN equals nothing, so a wrong or absent node fails
// the comparison instead of passing as depth 0.
float Depth(const std::shared_ptr<SceneNode>& node) {
    auto image = std::dynamic_pointer_cast<ImageNodeInstance>(node);
    return image ? image->nodeObject->transform().localPosition().z : NAN;
}

// Null when the node has no container in that layer, so callers that are not sure of one check
// before they use it.
platform::Object* Container(const std::shared_ptr<TransformNodeInstance>& node, const std::string& layer) {
    return node->FindLayerObject(layer);
}

class SceneModule : public SceneTest {};

TEST_F(SceneModule, LayersAndObjectsTakeDepthBandsAndLeavesShareTheObjectsSlot) {
    // The leaves are numbered through the whole tree, across the nested group and across layers:
    // leaf n of 4 lies at -n/4, so "l2" inside "inner" gets -0.5. Objects are one unit apart,
    // which leaves room for all four between one object and the next.
    auto leaves = Group("four", {Image("l0", "", "a", 0, 0, 4, 4), Image("l1", "", "a", 0, 0, 4, 4),
                                 Group("inner", {Image("l2", "", "b", 0, 0, 4, 4)}), Image("l3", "", "b", 0, 0, 4, 4)});
    Start({LayerOf("a"), LayerOf(""), LayerOf("b")}, {leaves}, {Add("x", "four"), Add("y", "four"), Add("z", "four")});
    ASSERT_EQ(scene->layers()->size(), 2u);  // the empty name makes no layer and leaves no gap
    // A smaller z is further in front. The layers are 3 apart, and the three objects with their
    // leaves reach from 0 to -2.75, so a front object of one layer does not run into the next
    // layer.
    EXPECT_EQ((*scene->layers())[0]->root->transform().localPosition().z, 6);
    EXPECT_EQ((*scene->layers())[1]->root->transform().localPosition().z, 3);
    // Each AddObject brings its object to the front: x, y, z in that order.
    EXPECT_EQ(Object("x")->rootNode->GetDepth(), 0);
    EXPECT_EQ(Object("y")->rootNode->GetDepth(), -1);
    EXPECT_EQ(Object("z")->rootNode->GetDepth(), -2);
    EXPECT_THAT((std::vector<float>{Depth(Node("x", "l0")), Depth(Node("x", "l1")), Depth(Node("x", "l2")),
                                    Depth(Node("x", "l3"))}),
                ElementsAre(0, -0.25f, -0.5f, -0.75f));

    // Equal draw orders keep the map's order.
    Object("x")->drawOrder = 5;
    Object("y")->drawOrder = 5;
    Object("z")->drawOrder = 2;
    // Renumbers without gaps from the back: z with 2 becomes 0, then x and y, tied at 5, become 1
    // and 2.
    scene->UpdateDrawOrder();
    EXPECT_THAT((std::vector<int>{Object("x")->drawOrder, Object("y")->drawOrder, Object("z")->drawOrder}),
                ElementsAre(1, 2, 0));
}

TEST_F(SceneModule, OnlyInfluencesAwayFromOneFollowTheCameraPartly) {
    // An influence of 1.005 is near enough to 1 to be treated as exactly 1, and a layer the scene
    // does not know counts as 1 as well.
    Start({LayerOf("near", 1.005f), LayerOf("mid", 0.5f), LayerOf("double", 2), LayerOf("full")}, {}, {}, 1280, 720);
    auto camera = scene->cameraNode();
    EXPECT_EQ(camera->GetInfluence("near"), 1);
    EXPECT_EQ(camera->GetInfluence("mid"), 0.5f);
    EXPECT_EQ(camera->GetInfluence("unknown"), 1);

    scene->SetCamera({0, 0}, 1);
    EXPECT_EQ(camera->GetPosition(), (platform::Vector2{0, 0}));
    EXPECT_EQ(camera->GetScale(), 1);
    // Scaling about the canvas centre shifts the origin by half the canvas times (1 - zoom): 640 ×
    // (1 - 2) = -640 and 360 × (1 - 2) = -360.
    scene->SetCamera({0, 0}, 2);  // the canvas centre stays in place
    EXPECT_EQ(camera->GetPosition(), (platform::Vector2{-640, -360}));
    EXPECT_EQ(camera->GetScale(), 2);

    // From here the node is set directly, without the centring that SetCamera does, so the
    // expected numbers below follow from position (100, 0) and scale 2 alone.
    camera->SetPosition(100, 0);
    camera->SetScale(2);
    // The layer with influence 1 has its container asked for by hand, as the loop looks one up for
    // it too.
    camera->GetOrAdd("full");
    // Position is multiplied by the influence and scale moves from 1 toward the camera's: for 0.5
    // that gives 100 × 0.5 = 50 and 1 + (2 - 1) × 0.5 = 1.5. With influence 2 the same formula
    // would give scale 3, but the scale stops at the camera's 2.
    struct Case {
        const char* layer;
        platform::Vector3 position, scale;
    } cases[] = {{"mid", {50, 0, 0}, {1.5f, 1.5f, 1}},
                 {"double", {200, 0, 0}, {2, 2, 1}},  // moves twice as far, scales as influence 1 would
                 {"full", {100, 0, 0}, {2, 2, 1}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.layer);
        platform::Object* container = Container(camera, c.layer);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->transform().localPosition(), c.position);
        EXPECT_EQ(container->transform().localScale(), c.scale);
        EXPECT_EQ(container->name(), "camera");
        // The cases must stay in layer order. "near" is layer 0 and has no case, hence the + 1,
        // and the loop variable must be a reference for the pointer difference to be an index.
        EXPECT_EQ(container->parent(), scene->layers()->at(&c - cases + 1)->root.get());
    }
    EXPECT_EQ(camera->GetOrAdd("unknown"), nullptr);

    // Zooms that are not finite positive numbers change nothing.
    for (float zoom : {0.0f, -1.0f, NAN, INFINITY}) {
        // The bad zoom is tried as a fixed value, as the end of a lerp and as its start. The
        // position must stay as well as the scale, so a rejected call may not apply half of its
        // arguments.
        scene->SetCamera({5, 5}, zoom);
        scene->LerpCamera({0, 0}, 1, {5, 5}, zoom, 0.5f);
        scene->LerpCamera({0, 0}, zoom, {5, 5}, 1, 0.5f);
        EXPECT_EQ(camera->GetScale(), 2);
        EXPECT_EQ(camera->GetPosition(), (platform::Vector2{100, 0}));
    }
    // Halfway from 1 to 4 in the logarithm is 2, where a plain linear blend would give 2.5. Each
    // equal step of progress thus multiplies the zoom by the same factor.
    scene->LerpCamera({0, 0}, 1, {0, 0}, 4, 0.5f);  // evenly in log10
    EXPECT_NEAR(camera->GetScale(), 2, 1e-5);
    // At progress 0 the camera stands on the first placement. With zoom 1 there is no centring
    // shift, so the node's position is that placement negated.
    scene->LerpCamera({10, 20}, 1, {30, 40}, 1.005f, 0.0f);
    EXPECT_EQ(camera->GetPosition(), (platform::Vector2{-10, -20}));
}

TEST_F(SceneModule, CameraAndObjectTargetsAreObjectsOrTheirAnchors) {
    // Two anchors cover both cases: "head" has a layer and an offset of its own, while "nowhere"
    // names no layer. Each is built by a lambda called on the spot, to fit inside the child list.
    auto anchored = Group("anchored", {Image("body", "", "full", 0, 0, 10, 10), [] {
                                           auto a = std::make_shared<AnchorNode::Description>();
                                           a->id = "head";
                                           a->layer = "full";
                                           a->x = 100, a->y = 50, a->scale = 2;
                                           return a;
                                       }(), [] {
                                           auto a = std::make_shared<AnchorNode::Description>();
                                           a->id = "nowhere";
                                           return a;
                                       }()});
    Start({LayerOf("full")}, {anchored}, {Add("t", "anchored"), Move("t", 800, 500, 0.5f)}, 1280, 720);
    Frames(1);
    auto head = Node<AnchorNodeInstance>("t", "head");
    ASSERT_NE(head, nullptr);
    platform::Object* container = Container(head, "full");
    // The container holds the anchor's own numbers. The object's placement comes in through its
    // parents, which is why the point is compared with the world position and the scale with the
    // object's lossy scale times 2.
    EXPECT_EQ(container->transform().localPosition(), (platform::Vector3{100, 50, 0}));
    EXPECT_EQ(container->transform().localScale(), (platform::Vector3{2, 2, 1}));
    EXPECT_EQ(head->GetAnchorPoint(), container->transform().position().xy());
    EXPECT_FLOAT_EQ(head->GetAnchorScale(),
                    2 * Container(Object("t")->rootNode, "full")->transform().lossyScale().x);
    auto bare = Node<AnchorNodeInstance>("t", "nowhere");  // no layer: no container, but found
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetAnchorPoint(), (platform::Vector2{0, 0}));
    EXPECT_EQ(bare->GetAnchorScale(), 1);

    MoveCameraID toObject, toHead, toNothing;
    toObject.targetID = toHead.targetID = "t";
    toHead.anchor = "head";
    toNothing.targetID = "missing";
    // Without an anchor the camera is aimed so that the target's origin is in the middle of the
    // canvas: 800 - 640 = 160 and 500 - 360 = 140. The scale is the target's own.
    auto c = scene->ResolveCameraTarget(&toObject);
    EXPECT_EQ((std::vector<float>{c->x, c->y, c->scale}), (std::vector<float>{160, 140, 0.5f}));
    c = scene->ResolveCameraTarget(&toHead);  // the anchor at 800 + 0.5 × 100, 500 + 0.5 × 50
    EXPECT_NEAR(c->x, 850 - 640, 1e-3);
    EXPECT_NEAR(c->y, 525 - 360, 1e-3);
    EXPECT_NEAR(c->scale, 1, 1e-6);
    // A target that is not in the scene, like a null command, gives the neutral placement and not
    // an empty result, so the value can be read without a check.
    c = scene->ResolveCameraTarget(&toNothing);
    EXPECT_EQ((std::vector<float>{c->x, c->y, c->scale}), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>{scene->ResolveCameraTarget(nullptr)->scale}), (std::vector<float>{1}));

    MoveObjectID objectToHead;
    objectToHead.targetID = "t";
    objectToHead.anchor = "head";
    // An object takes the anchor's point as it is, 850 and 525. The half canvas is subtracted for
    // the camera alone.
    auto o = scene->ResolveObjectTarget(&objectToHead);
    EXPECT_NEAR(o->x, 850, 1e-3);
    EXPECT_NEAR(o->y, 525, 1e-3);
    EXPECT_NEAR(o->scale, 1, 1e-6);  // the target's 0.5 times the anchor's 2
    objectToHead.anchor = "nowhere";  // an anchor without container: the object itself
    o = scene->ResolveObjectTarget(&objectToHead);
    EXPECT_EQ((std::vector<float>{o->x, o->y, o->scale}), (std::vector<float>{800, 500, 0.5f}));
}

TEST_F(SceneModule, TintsMultiplyLayerAndObjectAndSaturationMovesTowardLuma) {
    // With saturation 0 each channel becomes the luma, here 0.299 for pure red. The alpha of 0.5
    // comes back as 1, so this is no way to carry transparency.
    platform::Color grey = Scene2D::ApplySaturation({1, 0, 0, 0.5f}, 0);
    EXPECT_NEAR(grey.r, 0.299f, 1e-6);
    EXPECT_NEAR(grey.g, 0.299f, 1e-6);
    EXPECT_NEAR(grey.b, 0.299f, 1e-6);
    EXPECT_EQ(grey.a, 1);
    auto red = Image("red", "", "front", 0, 0, 4, 4);
    red->g = red->b = 0;
    Start({LayerOf("front")}, {red}, {Add("o", "red")});
    auto& layer = *scene->layers()->at(0);
    // The colours multiply to a red of 1 × 0.5 × 1 = 0.5 and the saturations to 0.5 × 0 = 0. The
    // colour is then fully greyed, so red and green both end at 0.5 × 0.299. Green was 0 before,
    // so its value comes from the greying alone.
    layer.color = {0.5f, 1, 1, 1};
    layer.saturation = 0.5f;
    Object("o")->color = {1, 0.5f, 1, 1};
    Object("o")->saturation = 0;
    // Called by hand because the fields were written directly and no frame is run before the
    // material is read.
    scene->ApplyTint(*Object("o"));
    auto image = Node<ImageNodeInstance>("o", "red");
    auto material = image->GetMaterials()->at(0);
    EXPECT_NEAR(material->color().r, 0.5f * 0.299f, 1e-6);
    EXPECT_NEAR(material->color().g, 0.5f * 0.299f, 1e-6);
    EXPECT_TRUE(material->IsKeywordEnabled("SATURATION"));
    EXPECT_EQ(material->GetFloat("_Saturation"), 0);
}

// ---- batches ----------------------------------------------------------------------------------------------

TEST_F(SceneModule, ABatchStartKeepsWhatItStillUsesAndDropsTheRest) {
    auto look = std::make_shared<VariantsNode::Description>();
    look->id = "look";
    look->name = "mood";
    (*look->values)["happy"] = Image("smile", "", "front", 0, 0, 4, 4);
    (*look->values)["sad"] = Image("frown", "", "front", 0, 0, 4, 4);
    auto person = Group("person", {Image("body", "", "front", 0, 0, 4, 4), look});
    // The id combines object and mood, and is put together before the two strings are moved into
    // the command.
    auto vars = [](std::string object, std::string mood, float time) {
        auto c = At<SetObjectVars>("vars-" + object + mood, time);
        c->objectID = std::move(object);
        c->variables["mood"] = std::move(mood);
        return c;
    };
    Scene2D::SetCanvasSize(kWidth, kHeight);
    Scene2D::SetLayerDescriptions(std::vector{LayerOf("front")});
    Scene2D::SetDescriptions(DescriptionList{person, Image("prop", "", "front", 0, 0, 4, 4)}, nullptr);
    auto chapter = std::make_shared<Chapter>();
    // In "s1" the value "happy" comes before the AddObject and "sad" after it, so "frown" alone is
    // built. "s2" keeps "a" with "sad" alone and adds "b" twice, first with an unknown
    // description. "s3" gives "a" an unknown description.
    chapter->states = {StateOf("s1", {vars("a", "happy", 0), Add("a", "person"), vars("a", "sad", 0), Add("c", "prop")}),
                       StateOf("s2", {Add("a", "person"), vars("a", "sad", 0), Add("b", "missing"), Add("b", "prop")}),
                       StateOf("s3", {Add("a", "missing")})};
    Engine::SetChapter(chapter, nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frames(1);
    // Kept for the comparison after the jump: the same object and the same node must still be
    // there, not equal ones built anew.
    auto a = Object("a");
    auto frown = Node("a", "frown");
    ASSERT_NE(frown, nullptr);
    EXPECT_EQ(Node("a", "smile"), nullptr);  // the variables before the AddObject did not count
    // Setting the variable back and forth shows what was built again instead of building it twice.
    Scene2D::SetObjectVariable("a", "mood", "happy");
    auto smile = Node("a", "smile");
    ASSERT_NE(smile, nullptr);
    Scene2D::SetObjectVariable("a", "mood", "sad");
    EXPECT_EQ(Node("a", "frown"), frown);
    // Both variants stay in the tree once they have been shown, and the active flag decides which
    // one is seen.
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageNodeInstance>(frown)->nodeObject->activeSelf());
    EXPECT_FALSE(std::dynamic_pointer_cast<ImageNodeInstance>(smile)->nodeObject->activeSelf());
    EXPECT_FALSE(Scene2D::SetObjectVariable("nobody", "mood", "sad"));

    Engine::Jump(std::string("s2"), true, nullptr);
    Frames(1);
    EXPECT_EQ(Object("a"), a);         // kept, with the nodes the batch can still use
    EXPECT_EQ(Node("a", "frown"), frown);
    // "smile" existed before the jump, but "s2" has no command that could select it, so it is
    // removed while its sibling stays.
    EXPECT_EQ(Node("a", "smile"), nullptr);
    EXPECT_EQ(Object("c"), nullptr);  // not added by the batch
    ASSERT_NE(Object("b"), nullptr);  // the second AddObject of b wins
    EXPECT_NE(Node("b", "prop"), nullptr);

    Engine::Jump(std::string("s3"), true, nullptr);
    Frames(1);
    EXPECT_NE(dynamic_cast<MissingDescription*>(Object("a")->description.get()), nullptr);
    EXPECT_TRUE(Object("a")->rootNode->Children().empty());
    EXPECT_EQ(scene->objects()->size(), 1u);
}

TEST_F(SceneModule, AScenelessScriptIsDeclined) {
    // The command is handed to the scene without an engine or a chapter. The return value tells
    // whether the scene took it.
    ResourceSet resources;
    TimelineAnimator animator;
    EXPECT_FALSE(scene->Apply(animator, Add("o", "d"), resources));  // no layers, no descriptions yet
    Scene2D::SetLayerDescriptions(std::vector{LayerOf("front")});
    EXPECT_FALSE(scene->Apply(animator, Add("o", "d"), resources));
    // An empty list counts as given. The add of "d" is accepted although no description has that
    // id.
    Scene2D::SetDescriptions(DescriptionList{}, nullptr);
    EXPECT_TRUE(scene->Apply(animator, Add("o", "d"), resources));
    EXPECT_FALSE(scene->Apply(animator, nullptr, resources));
    EXPECT_TRUE(scene->Apply(animator, At<ObjectTransition>("t", 0), resources));
    EXPECT_FALSE(scene->Apply(animator, At<Fade>("fade", 0), resources));  // a scene transition's, not the scene's
}

// ---- scene commands ----------------------------------------------------------------------------------------

TEST_F(SceneModule, TimedCommandsOfAMillisecondActAtOnce) {
    auto color = At<SetObjectColor>("color", 0.5f);
    color->objectID = "o";
    color->r = color->g = color->b = 0.5f;
    // The second argument of At is the moment a command starts, while the field time is how long
    // it lasts.
    color->time = 0.001f;
    auto camera = At<MoveCameraXY>("camera", 0.5f);
    camera->x = 10, camera->scale = 2, camera->time = 0.001f;
    auto layer = At<CameraColor>("layer", 0.5f);
    layer->layers = {"front", "front"};  // visited once per layer of the scene
    // Green and blue are not given and stay 1 in the result, so the command changes just the
    // channels it names.
    layer->r = 0.25f, layer->time = 0.001f;
    Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 4, 4)},
          {Add("o", "i"), Move("o", 30, 20, 2, 0.5f, 0.001f), color, camera, layer});
    Frames(8);  // past 0.5 s
    auto o = Object("o");
    EXPECT_EQ(o->rootNode->GetPosition(), (platform::Vector2{30, 20}));
    // The placement is the committed state from which later moves start, so it is checked apart
    // from the position on screen. baseColor plays the same part for the colour.
    EXPECT_EQ(o->placement->x, 30);
    EXPECT_EQ(o->color, (platform::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(o->baseColor, o->color);
    EXPECT_EQ(scene->cameraNode()->GetScale(), 2);
    EXPECT_EQ(scene->cameraPlacement()->x, 10);
    EXPECT_EQ(scene->layers()->at(0)->color, (platform::Color{0.25f, 1, 1, 1}));
}

TEST_F(SceneModule, MovesLerpFromTheCommittedPlacementAndEndOnTheirTarget) {
    // Both moves act on "o" from 0 s, one for 1 s and one for 2 s, so they overlap for the whole
    // first second.
    auto first = Move("o", 100, 0, 1, 0, 1);
    auto second = Move("o", 0, 100, 1, 0, 2);  // evaluated later in the frame: it decides what is shown
    second->id = "second";
    auto chase = At<MoveObjectID>("chase", 0);
    chase->objectID = "chaser";
    chase->targetID = "target";
    chase->time = 1;
    auto follow = At<FollowObject>("follow", 0);
    follow->objectID = "follower";
    follow->targetID = "target";
    follow->time = 3;
    auto tint = At<SetObjectColor>("tint", 0);
    tint->objectID = "o";
    tint->r = tint->g = tint->b = 0.5f;
    tint->time = 1;
    Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 4, 4)},
          {Add("o", "i"), Add("target", "i"), Add("chaser", "i"), Add("follower", "i"), first, second,
           Move("target", 0, 0, 1, 0, 0), Move("target", 50, 80, 1, 0, 1.5f), chase, follow, tint});
    Frames(7);  // 0.5 s
    auto o = Object("o");
    EXPECT_NEAR(o->rootNode->GetX(), 0, 1e-4);
    // The timeline counts whole milliseconds: 0.5 s of frames is 495 ms.
    EXPECT_NEAR(o->rootNode->GetY(), 25, 0.3);  // from the committed (0, 0), a quarter of the second move
    EXPECT_NEAR(o->color.r, 0.75f, 0.003);      // half way from white to 0.5
    EXPECT_EQ(o->placement->x, 0);               // committed only by the closing events
    // The follower sits on the target as it is after this frame's moves.
    EXPECT_EQ(Object("follower")->rootNode->GetPosition(), Object("target")->rootNode->GetPosition());
    Frames(6);  // past 1 s: the chase ended on where the target was in its last step
    EXPECT_EQ(Object("chaser")->rootNode->GetPosition(), Object("target")->rootNode->GetPosition());
    EXPECT_EQ(o->placement->x, 100);  // the first move's closing event ran last so far
    // Both of the longer moves are over by now. The target went on to (50, 80) after the chase had
    // ended, so the chaser is left behind, and the closing event of the second move at 2 s has
    // committed y = 100.
    Frames(10);
    EXPECT_NE(Object("chaser")->rootNode->GetPosition(), Object("target")->rootNode->GetPosition());
    EXPECT_EQ(o->placement->y, 100);
    EXPECT_EQ(o->baseColor, (platform::Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(SceneModule, ShakesDecayToTheCameraAndFlipsToggle) {
    auto shake = At<ShakeCamera>("shake", 0);
    // "nothing" is not a layer of the scene. The shake has to pass over it and still move "front".
    shake->layers = {"front", "nothing"};
    shake->amountX = 20;
    shake->time = 1;
    auto flip = [](float time) {
        // The start time is part of the id, so the three flips do not share one.
        auto f = At<FlipObject>("flip" + FormatFloat(time), time);
        f->objectID = "o";
        return f;
    };
    // A fixed seed gives the same offsets on every run, which the check for a non-zero x relies
    // on. It is set before the start, ahead of the first use by the shake.
    scene->SetRandom(std::make_shared<platform::Random>(5u));
    Start({LayerOf("front"), LayerOf("back")}, {Image("i", "", "front", 0, 0, 4, 4)},
          {Add("o", "i"), shake, flip(0), flip(0.3f), flip(0.6f), Add("later", "i", 2)});  // the timeline runs on
    // The checks fall between the flips: one has run after 4 frames, two after 6 and all three
    // after 14. By then the shake of 1 s is over too, and the container is back at exactly zero.
    Frames(4);
    platform::Object* front = scene->cameraNode()->FindLayerObject("front");
    ASSERT_NE(front, nullptr);
    EXPECT_NE(front->transform().localPosition().x, 0);
    EXPECT_EQ(front->transform().localPosition().y, 0);  // amountY 0: horizontal only
    EXPECT_TRUE(Object("o")->rootNode->flipped());
    Frames(2);
    EXPECT_FALSE(Object("o")->rootNode->flipped());
    Frames(8);
    EXPECT_EQ(front->transform().localPosition(), (platform::Vector3{0, 0, 0}));
    EXPECT_TRUE(Object("o")->rootNode->flipped());
}

TEST_F(SceneModule, RemoveThenAddReusesTheNodesAndAFalseConditionSkipsTheAdd) {
    auto remove = At<RemoveObject>("remove", 0.2f);
    remove->objectID = "o";
    auto again = Add("o", "i", 0.4f);
    auto never = Add("hidden", "i", 0);
    // The condition is false, so the object exists but is never shown. The last check can
    // therefore read it without a null test.
    never->condition = "1 == 2";
    auto tint = At<SetObjectColor>("tint", 0);
    tint->objectID = "o";
    tint->r = 0.2f;
    Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 4, 4)},
          {Add("o", "i"), Move("o", 30, 30, 2), tint, remove, again, never, Add("late", "i", 0.3f)});
    // The steps of 3, 2 and 2 frames stop before the removal at 0.2 s, between it and the second
    // add at 0.4 s, and after that add.
    Frames(3);
    auto node = Node("o", "i");
    ASSERT_NE(node, nullptr);
    Frames(2);
    EXPECT_FALSE(Object("o")->IsVisible());
    Frames(2);
    auto o = Object("o");
    EXPECT_TRUE(o->IsVisible());
    EXPECT_EQ(Node("o", "i"), node);  // not destroyed and built again
    // Adding again resets the move to (30, 30) at scale 2 and the tint, so nothing of the object's
    // first life shows in the second, even though its nodes are reused.
    EXPECT_EQ(o->rootNode->GetPosition(), (platform::Vector2{0, 0}));
    EXPECT_EQ(o->rootNode->GetScale(), 1);
    EXPECT_EQ(o->color, platform::Color::White());
    EXPECT_GT(o->drawOrder, Object("late")->drawOrder);  // in front
    EXPECT_FALSE(Object("hidden")->IsVisible());
}

// A node kind that writes down the animations it is asked for.
struct ProbeDescription : NodeDescription {
    PLAYER_RECORD(ProbeDescription)
};
PLAYER_DEFINE_RECORD(ProbeDescription, "Test.Scene.Probe", NodeDescription) {}

// The list is static and outlives a single test, so a test that reads it has to clear it first.
std::vector<std::string>& Animations() {
    static std::vector<std::string> calls;
    return calls;
}

class ProbeNode : public SceneNode {
public:
    ProbeNode(const std::shared_ptr<TransformNodeInstance>&, const std::string& id) : SceneNode(id) {}
    void Animate(const std::string& animation, float time) override {
        // Progress depends on where frames fall, so it is rounded to a tenth before it becomes
        // text: 0.496 is recorded as "0.5". The special value -1 passes through unchanged.
        Animations().push_back(animation + ":" + FormatFloat(std::round(time * 10) / 10));
    }
};

// Lets the scene build a ProbeNode wherever a tree contains a ProbeDescription, so the recording
// node is reached by the same path as a real one.
class ProbeKind : public NodeKind<ProbeKind> {
public:
    using Description = ProbeDescription;
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& d,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override {
        return MakeNode<ProbeNode>(parent, d->id);
    }
};

TEST_F(SceneModule, AnimationsStartAtOnceOrFollowTheirProgress) {
    // The kind must be registered before Start, since the nodes are built from then on.
    kinds->AddComponent<ProbeKind>();
    Animations().clear();
    auto probe = std::make_shared<ProbeDescription>();
    probe->id = "probe";
    auto now = At<AnimateObject>("now", 0);
    now->objectID = "o";
    now->animation = "wave";
    // So short a time makes the command start the animation outright, which the node sees as the
    // value -1 instead of a progress between 0 and 1.
    now->time = 0.001f;
    auto over = At<AnimateObject>("over", 0.1f);
    over->objectID = "o";
    over->animation = "walk";
    over->time = 0.2f;
    Start({LayerOf("front")}, {Group("g", {probe})}, {Add("o", "g"), now, over, Add("late", "g", 1)});
    Frames(6);
    // Stops the test before the indexes below could run past the end. The last entry is read with
    // back(), because the number of steps between 0.5 and 1 is left open.
    ASSERT_GE(Animations().size(), 4u);
    EXPECT_EQ(Animations()[0], "wave:-1");
    EXPECT_EQ(Animations()[1], "walk:0");
    EXPECT_EQ(Animations()[2], "walk:0.5");
    EXPECT_EQ(Animations().back(), "walk:1");
}

}  // namespace
}  // namespace scenetest
