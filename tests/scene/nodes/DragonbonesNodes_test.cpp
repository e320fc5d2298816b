// The DragonBones node kind and its nodes, built through the scene's preload and build steps from files
// in a folder: which descriptions build, tint, scrubbing, display switches, bounds, the pixel hit test,
// bone positions, skins and the materials' lifetime.

#include <gtest/gtest.h>

#include "platform/dragonbones/DragonBonesShader.h"
#include "scene/nodes/DragonbonesFixture.h"

namespace scenetest {
namespace {

namespace db = platform::dragonbones;

class DragonbonesNodes : public DragonbonesTest {
protected:
    std::shared_ptr<DragonbonesNodeInstance> BuildHero(std::shared_ptr<DragonbonesNode::Description> d = Hero("hero")) {
        Build(d);
        return Find(d->id);
    }
    static db::Armature& ArmatureOf(DragonbonesNodeInstance& node) { return *node.armatureComponent->armature(); }
    static int DisplayOf(DragonbonesNodeInstance& node, const std::string& slot) {
        return ArmatureOf(node).GetSlot(slot)->displayIndex();
    }
    // A description of another fixture file of the folder, with its atlas picture drawn.
    std::shared_ptr<DragonbonesNode::Description> Other(const std::string& name, const std::string& id) {
        CopyFixture(name + "_ske.json", "chars/" + name + "_ske.json");
        CopyFixture(name + "_tex.json", "chars/" + name + "_tex.json");
        MakePicture("chars/" + name + "_tex.png", {"-size", "64x32", "xc:white"});
        auto d = Hero(id);
        d->path = "chars/" + name + "_ske.json";
        return d;
    }
    std::shared_ptr<platform::Texture2D> HeroTexture() {
        auto data = resources.Get<DragonbonesNode::DragonBonesData>(std::vector<std::string>{"chars/hero_ske.json"});
        return data && !data->atlases.empty() ? data->atlases[0].second : nullptr;
    }
};

TEST_F(DragonbonesNodes, WhichDescriptionsBuildANode) {
    auto withoutLayer = Hero("noLayer");
    withoutLayer->layer.reset();
    auto broken = Hero("broken");
    broken->path = "chars/broken_ske.json";
    broken->atlasPaths = std::vector<std::string>{"chars/hero_tex.json"};
    testsupport::WriteFile(Path("chars/broken_ske.json"), R"({"version": "3.0", "armature": [{"name": "hero"}]})");
    struct Case {
        std::shared_ptr<DragonbonesNode::Description> d;
        bool built;
        const char* armature;
    } cases[] = {
        {Hero("first"), true, "hero"},
        {Hero("second", "front", "sidekick"), true, "sidekick"},
        {Hero("unknown", "front", "nobody"), false, nullptr},
        {Hero("empty", "front", ""), false, nullptr},
        {withoutLayer, false, nullptr},
        {Hero("noContainer", "nowhere"), false, nullptr},
        {broken, false, nullptr},
    };
    for (const Case& c : cases) {
        Build(c.d);
        auto node = Find(c.d->id);
        EXPECT_EQ(node != nullptr, c.built) << c.d->id;
        if (node) {
            EXPECT_EQ(ArmatureOf(*node).name(), c.armature);
        }
        // Every build starts from, and leaves, an empty registration.
        EXPECT_TRUE(db::Factory::instance().GetTextureAtlasData("_tmpID").empty()) << c.d->id;
        EXPECT_EQ(db::Factory::instance().GetDragonBonesData("_tmpID"), nullptr) << c.d->id;
    }
    // The failed builds left no material holding the atlas texture: only the resource and the two nodes'.
    auto texture = HeroTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Holders(texture), 1 + 2 + 1);  // the data, two materials, this handle
}

TEST_F(DragonbonesNodes, TheNodesArmatureSitsInItsLayerWithItsAnimationPlaying) {
    auto d = Hero("hero");
    d->animation = "walk";
    auto node = BuildHero(d);
    ASSERT_NE(node, nullptr);
    platform::Object* object = node->armatureObject();
    EXPECT_EQ(object->name(), "hero");
    EXPECT_EQ(object->parent(), root->FindLayerObject("front"));
    EXPECT_EQ(node->GetLayers(), std::vector<std::string>{"front"});
    EXPECT_EQ(node->GetSkeletonLayer(), "front");
    ASSERT_NE(node->animationState, nullptr);
    EXPECT_EQ(node->animationState->name(), "walk");
    EXPECT_EQ((*node->materials)[0]->name(), "chars/hero_tex.png_UI_Mat");

    auto lacking = Hero("lacking");
    lacking->animation = "fly";
    auto other = BuildHero(lacking);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->animationState, nullptr);
}

TEST_F(DragonbonesNodes, AnimateStartsStopsAndScrubs) {
    auto node = BuildHero();
    ASSERT_NE(node, nullptr);
    auto& animation = ArmatureOf(*node).animation();
    struct Step {
        const char* name;
        float time;
        const char* state;  // expected state name, or none
        double currentTime;
        int playTimes;
    } steps[] = {
        {"walk", 0.5f, "walk", 1.0, 1},   // a one-shot placed at half its 2 s
        {"walk", 0.25f, "walk", 0.5, 1},  // back by setting the time
        {"walk", 0.75f, "walk", 1.5, 1},  // forward by advancing
        {"walk", -1, "walk", 0, 0},       // started with its own (endless) play times
        {"fly", 0.5f, "walk", 0, 0},      // an animation the armature lacks changes nothing
        {"walk", 0.5f, "walk", 1.0, 1},   // an endless state is replaced by a one-shot
        {"wave", 1.0f, "wave", 1.0 - 1e-6, 1},  // the end is held just before it, as the editor shows it
    };
    for (const Step& s : steps) {
        node->Animate(s.name, s.time);
        ASSERT_NE(node->animationState, nullptr) << s.name;
        EXPECT_EQ(node->animationState->name(), s.state) << s.name << " " << s.time;
        EXPECT_NEAR(node->animationState->currentTime(), s.currentTime, 1e-6) << s.name << " " << s.time;
        EXPECT_EQ(node->animationState->playTimes(), s.playTimes) << s.name << " " << s.time;
    }
    node->Animate("", 0);
    EXPECT_FALSE(animation.lastAnimationState()->isPlaying());
}

TEST_F(DragonbonesNodes, UpdateAdvancesOnlyEndlessAnimations) {
    auto node = BuildHero();
    node->Animate("wave", 0.2f);
    node->Update(0.5f);
    EXPECT_NEAR(node->animationState->currentTime(), 0.2, 1e-6);
    node->Animate("walk", -1);
    node->Update(0.5f);
    node->Update(0.25f);
    EXPECT_NEAR(node->animationState->currentTime(), 0.75, 1e-6);
}

TEST_F(DragonbonesNodes, SlotDisplaysSwitchAtTheNextUpdate) {
    auto node = BuildHero();
    ASSERT_NE(node, nullptr);
    struct Case {
        std::vector<std::pair<std::string, std::optional<std::string>>> requests;
        const char* slot;
        int index;
    } cases[] = {
        {{{"arm", "arm_b"}, {"arm", "arm_c"}}, "arm", 2},      // the later request wins
        {{{"arm", "arm_a"}}, "arm", 0},
        {{{"arm", "sleeve"}}, "arm", -1},                      // a name the slot does not list hides it
        {{{"arm", std::nullopt}}, "arm", -1},
        {{{"cape", "cape"}, {"hair", "hair_short"}}, "hair", 1},  // a slot the armature lacks is dropped
        {{{"hat", "hat"}}, "hat", -1},                         // no list in the default skin: nothing shown
    };
    for (const Case& c : cases) {
        for (const auto& [slot, display] : c.requests) node->SetSlotDisplay(slot, display);
        EXPECT_TRUE(node->displaysDirty);
        node->Update(0);
        EXPECT_FALSE(node->displaysDirty);
        EXPECT_TRUE(node->pendingDisplays.empty());
        EXPECT_EQ(DisplayOf(*node, c.slot), c.index) << c.slot;
    }
    const auto* names = node->GetSlotDisplayNames();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 4u);  // body, arm, hair, tag_eyes: hat has no list
    EXPECT_EQ(names->at("arm"), (std::vector<std::string>{"arm_a", "arm_b", "arm_c"}));
    EXPECT_EQ(node->GetSlotDisplayNames(), names);  // made once
}

// However the switch re-poses (half the length ahead near the start, else from the start), the animation
// ends up where it was, and its pose with it.
TEST_F(DragonbonesNodes, ASwitchKeepsAnEndlessAnimationsTimeAndPose) {
    auto node = BuildHero();
    for (float at : {0.005f, 0.5f}) {
        node->Animate("walk", -1);
        node->animationState->SetCurrentTime(at);
        node->SetSlotDisplay("arm", "arm_b");
        node->Update(0);
        EXPECT_EQ(DisplayOf(*node, "arm"), 1);
        EXPECT_NEAR(node->animationState->currentTime(), at, 1e-6);
        EXPECT_NEAR(ArmatureOf(*node).GetBone("body")->global().x, 10.0 * at, 1e-4) << at;  // walk: 10 units a second
        node->Update(0.1f);
        EXPECT_NEAR(node->animationState->currentTime(), at + 0.1, 1e-6);
    }
}

// idle shows hair display 0, then 1 from 0.5 s. The switch re-poses by going back to 0 and forth again,
// which passes the key of display 0: the display set by hand stays all the same, until idle itself moves
// on to another display.
TEST_F(DragonbonesNodes, ADisplaySetByHandSurvivesTheReposeOfTheSwitch) {
    auto node = BuildHero();
    node->Animate("idle", -1);
    node->Update(0.6f);
    ASSERT_EQ(DisplayOf(*node, "hair"), 1);
    node->SetSlotDisplay("hair", std::nullopt);
    node->Update(0);
    EXPECT_EQ(DisplayOf(*node, "hair"), -1);
    EXPECT_NEAR(node->animationState->currentTime(), 0.6, 1e-6);
    EXPECT_FALSE(ArmatureOf(*node).GetSlot("hair")->currentDisplay());
    node->Update(0.3f);  // still the key of display 1
    EXPECT_EQ(DisplayOf(*node, "hair"), -1);
    node->Update(0.3f);  // round to 0.2 s, where idle shows display 0
    EXPECT_EQ(DisplayOf(*node, "hair"), 0);
}

// keys's "once" (1 s) moves the arm from x 0 to 10 in its first half, holds x 10 and jumps to x 50 at its
// very end; its slot s shows display 1 from 0.95 s and display 2 at the end. Scrubbed to the end it shows
// what the editor shows there: the pose just before the end.
TEST_F(DragonbonesNodes, AScrubToTheEndOfAOneShotHoldsThePoseJustBeforeIt) {
    Build(Other("keys", "keys"));
    auto node = Find("keys");
    ASSERT_NE(node, nullptr);
    const db::Bone* arm = ArmatureOf(*node).GetBone("arm");
    const struct {
        float at;
        double x;  // the setup x 10 and the key's
    } steps[] = {{0.5f, 20}, {1.0f, 20}, {0.25f, 15}, {1.0f, 20}};
    for (const auto& [at, x] : steps) {
        node->Animate("once", at);
        EXPECT_FALSE(node->animationState->isCompleted()) << at;
        EXPECT_NEAR(arm->global().x, x, 1e-4) << at;
        EXPECT_EQ(DisplayOf(*node, "s"), at == 1.0f ? 1 : 0) << at;
    }
    // An animation without length lasts one frame (of 20 per second) and plays once.
    node->Animate("zero", -1);
    EXPECT_NEAR(node->animationState->duration(), 0.05, 1e-9);
    EXPECT_EQ(node->animationState->playTimes(), 1);
    EXPECT_EQ(DisplayOf(*node, "s"), 2);
}

// The two bad files the exporters were seen to write: a deformation timeline without keys (left out, with a
// warning) and a key billions of frames long (the file refused with a warning and no node, nothing thrown
// and nothing left registered or holding the atlas).
TEST_F(DragonbonesNodes, BadSkeletonFilesGiveAWarningAndNeverThrow) {
    Other("pair", "unused");  // the atlas and its picture
    const nlohmann::json skeleton = nlohmann::json::parse(testsupport::ReadFile(Path("chars/pair_ske.json")));
    nlohmann::json empty = skeleton, endless = skeleton;
    empty["armature"][1]["animation"][0]["ffd"][0]["frame"] = nlohmann::json::array();
    empty["armature"][1]["animation"][0]["ffd"].push_back({{"name", "second_mesh"}, {"slot", "second_skin"}});
    endless["armature"][1]["animation"][0]["ffd"][0]["frame"][0]["duration"] = 2147483647;
    endless["armature"][1]["animation"][0]["ffd"][0]["frame"][0]["curve"] = {0.25, 0, 0.75, 1};
    testsupport::WriteFile(Path("chars/empty_ske.json"), empty.dump());
    testsupport::WriteFile(Path("chars/endless_ske.json"), endless.dump());
    const struct {
        const char* file;
        bool built;
        const char* warning;
    } cases[] = {
        {"chars/empty_ske.json", true, "left out mesh deformations without keys"},
        {"chars/endless_ske.json", false, "is not usable: a timeline is longer than four hours"},
        {"chars/endless_ske.json", false, "its skeleton chars/endless_ske.json was refused"},
    };
    for (const auto& c : cases) {
        log.Clear();
        auto d = Hero(c.file);
        d->path = c.file;
        d->atlasPaths = std::vector<std::string>{"chars/pair_tex.json"};
        d->armature = "second";
        d->animation = "curl";
        ASSERT_NO_THROW(Build(d)) << c.file;
        auto node = Find(c.file);
        EXPECT_EQ(node != nullptr, c.built) << c.file;
        EXPECT_TRUE(log.Contains(c.warning)) << c.file;
        EXPECT_TRUE(db::Factory::instance().GetTextureAtlasData("_tmpID").empty()) << c.file;
        EXPECT_EQ(db::Factory::instance().GetDragonBonesData("_tmpID"), nullptr) << c.file;
        if (!node) continue;
        ASSERT_NE(node->animationState, nullptr);
        node->Update(0.25f);
        EXPECT_NEAR(node->animationState->currentTime(), 0.25, 1e-6);
    }
    auto data = resources.Get<DragonbonesNode::DragonBonesData>(std::vector<std::string>{"chars/endless_ske.json", "chars/pair_tex.json"});
    ASSERT_NE(data, nullptr);
    auto texture = data->atlases.at(0).second;
    EXPECT_EQ(Holders(texture), 1 + 1);  // the data and this handle: no material was kept
}

TEST_F(DragonbonesNodes, TheTintColoursTheNodesLayerAndSwitchesSaturationOnOnce) {
    auto node = BuildHero();
    auto material = (*node->materials)[0];
    material->SetColor({1, 1, 1, 0.6f});
    struct Step {
        const char* layer;
        platform::Color color;
        float saturation;
        platform::Color expected;
        bool keyword;
    } steps[] = {
        {"back", {0.1f, 0.2f, 0.3f, 1}, 0.5f, {1, 1, 1, 0.6f}, false},  // another layer
        {"front", {0.5f, 0.4f, 0.3f, 0.2f}, 1.0005f, {0.5f, 0.4f, 0.3f, 0.6f}, false},
        {"front", {0.2f, 0.4f, 0.6f, 1}, 0.5f, {0.2f, 0.4f, 0.6f, 0.6f}, true},
        {"front", {1, 1, 1, 1}, 1.0f, {1, 1, 1, 0.6f}, true},  // never switched off
    };
    for (const Step& s : steps) {
        node->SetLayerTint(s.layer, s.color, s.saturation);
        EXPECT_EQ(material->color(), s.expected) << s.layer << " " << s.saturation;
        EXPECT_EQ(material->IsKeywordEnabled("SATURATION"), s.keyword) << s.saturation;
    }
    EXPECT_EQ(material->GetFloat("_Saturation"), 1.0f);
}

TEST_F(DragonbonesNodes, BoundsCoverTheShownSlotsAndTheHitTestDrawsOnePixel) {
    auto node = BuildHero();
    platform::Bounds bounds;
    ASSERT_TRUE(node->GetBounds(bounds));
    platform::Object* object = node->armatureObject();
    auto world = [&](float x, float y) { return object->transform().TransformPoint({x, y, 0}).xy(); };
    // The body spans x -16..16, y 4..36 around the armature's origin, the hair reaches y 46.
    EXPECT_NEAR(bounds.min().x, world(-16, 4).x, 1e-3);
    EXPECT_NEAR(bounds.max().y, world(8, 46).y, 1e-3);

    EXPECT_TRUE(node->HitTest(world(-8, 10)));    // the body's opaque half
    EXPECT_FALSE(node->HitTest(world(10, 8)));    // its transparent half, inside the bounds
    EXPECT_FALSE(node->HitTest(world(-40, 10)));  // outside the bounds
    EXPECT_EQ(node->armatureObject()->layer(), root->FindLayerObject("front")->layer());  // moved back after the test

    // Without a node kind started there is no camera, and no hit.
    DragonbonesNode::hitTestCamera = nullptr;
    EXPECT_FALSE(node->HitTest(world(-8, 10)));

    node->SetVisible(false);
    EXPECT_FALSE(node->GetBounds(bounds));
    EXPECT_EQ(bounds.size(), platform::Vector3(0, 0, 0));
    EXPECT_EQ(bounds.center, platform::Vector3(0, 0, 0));
}

TEST_F(DragonbonesNodes, BonePositionsAreInWorldSpace) {
    auto node = BuildHero();
    root->SetPosition(30, -10);
    const platform::Vector3 arm = node->armatureObject()->transform().TransformPoint({12, 24, 0});
    EXPECT_EQ(node->GetBonePosition("arm"), arm.xy());
    EXPECT_EQ(node->GetBonePosition("tail"), platform::Vector2(0, 0));
}

TEST_F(DragonbonesNodes, ASkinIsDrawnWithMaterialsTheNodeOwnsAndReusesAndFrees) {
    auto node = BuildHero();
    auto skin = HeroSkin("skin", "hero");
    Build(skin);  // dresses the hero at once
    auto skinNode = Find<DragonbonesSkinNodeInstance>("skin");
    ASSERT_NE(skinNode, nullptr);
    auto skinTexture = skinNode->skinData->atlases.at(0).second;
    const long before = Holders(skinTexture);
    EXPECT_EQ(before, 1 + 1 + 1);  // the resource, the node's skin material, this handle
    db::Slot* hair = ArmatureOf(*node).GetSlot("hair");
    EXPECT_EQ(hair->currentDisplay()->data->name, "hair_red");
    // The skin's material follows the node's tint.
    node->SetLayerTint("front", {0.5f, 0.5f, 0.5f, 1}, 0.5f);
    const auto& skinMaterial = hair->currentDisplay()->atlas->texture;
    EXPECT_EQ(skinMaterial->color().r, 0.5f);
    EXPECT_TRUE(skinMaterial->IsKeywordEnabled("SATURATION"));
    for (int i = 0; i < 5; ++i) node->ApplySkin(skinNode->skinData);
    EXPECT_EQ(Holders(skinTexture), before);
    EXPECT_TRUE(db::Factory::instance().GetTextureAtlasData("_tmpSkinID").empty());
    node->Destroy();
    EXPECT_EQ(Holders(skinTexture), 1 + 1);
    EXPECT_EQ(node->materials, nullptr);
    EXPECT_EQ(node->armatureComponent.get(), nullptr);
}

}  // namespace
}  // namespace scenetest

namespace scenetest {
namespace {

TEST_F(DragonbonesTest, TheFirstEnabledKindBuildsAndTheLastStartedLendsItsCamera) {
    platform::Object* second = platform::Object::Create("MoreKinds", scene->object());
    platform::Camera* otherCamera = MakeCamera("OtherHitTest", second, 1 << kHitTestLayer, {0, 0, 0, 0});
    auto* later = second->AddComponent<DragonbonesNode>();
    later->_hitTestCamera = platform::Ref<platform::Camera>(otherCamera);
    later->_shader = platform::Shader::Find(platform::Shader::kPremultiplied);
    Frames(1);
    EXPECT_EQ(DragonbonesNode::hitTestCamera.get(), otherCamera);
    Build(Hero("hero"));
    auto node = Find("hero");
    ASSERT_NE(node, nullptr);
    // Built by the first kind: with its (default) shader, not the later kind's.
    EXPECT_EQ(node->materials->at(0)->shader()->name(), platform::dragonbones::kDragonBonesShaderName);
    // Disabling the first leaves the nodes it built; the second serves once it registers again.
    dbKind->SetEnabled(false);
    later->SetEnabled(false);
    later->SetEnabled(true);
    Build(Hero("next"));
    ASSERT_NE(Find("next"), nullptr);
    EXPECT_EQ(Find("next")->materials->at(0)->shader()->name(), platform::Shader::kPremultiplied);
    EXPECT_NE(Find("hero")->armatureObject(), nullptr);
}

}  // namespace
}  // namespace scenetest

namespace scenetest {
namespace {

TEST_F(DragonbonesTest, AnAnchorOnABoneFindsTheSkeletonByItsId) {
    Build(Hero("hero"));
    auto anchor = std::make_shared<DragonbonesAnchorNode::Description>();
    anchor->id = "hand";
    anchor->dragonbonesID = "hero";
    anchor->bone = "arm";
    Build(anchor);
    auto node = std::dynamic_pointer_cast<DragonbonesAnchorNodeInstance>(root->FindNode("hand"));
    ASSERT_NE(node, nullptr);
    auto hero = Find("hero");
    hero->Animate("wave", 0.5f);
    EXPECT_EQ(node->GetAnchorLayer(), "front");
    EXPECT_EQ(node->GetAnchorPoint(), hero->GetBonePosition("arm"));
    EXPECT_NE(node->GetAnchorPoint(), platform::Vector2(0, 0));
}

}  // namespace
}  // namespace scenetest
