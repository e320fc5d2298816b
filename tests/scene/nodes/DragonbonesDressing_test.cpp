// What dresses a DragonBones node of the same object: the skin node, the variants node with its
// conditions, and the older tags node; and a whole object rebuilt by its variables through playback.

#include <gtest/gtest.h>

#include "scene/nodes/DragonbonesFixture.h"

namespace scenetest {
namespace {

namespace db = platform::dragonbones;
using Variants = DragonbonesVariantsNode;

// Sets a non-empty optional list even when `values` is empty; a test that needs the list to be
// absent resets it afterwards. `negative` turns the result round, so the condition holds when the
// variable has none of the values.
std::shared_ptr<Variants::Condition> When(std::string name, std::vector<std::string> values, bool negative = false) {
    auto c = std::make_shared<Variants::Condition>();
    c->name = std::move(name);
    c->values = std::move(values);
    c->negative = negative;
    return c;
}

// Joins conditions that must hold together. An empty list always holds, which makes All({}) the
// fallback entry at the end of a list of options.
std::shared_ptr<Variants::Conditions> All(std::vector<std::shared_ptr<Variants::Condition>> list) {
    auto c = std::make_shared<Variants::Conditions>();
    c->conditions = std::move(list);
    return c;
}

class DragonbonesDressing : public DragonbonesTest {
protected:
    // Gives "none" both when the object has no such node and when the hair slot shows nothing, so
    // a test that must tell these apart has to check the node itself.
    std::string HairShown(const std::string& id = "hero") {
        auto node = Find(id);
        const db::SlotDisplay* d = node ? node->armatureComponent->armature()->GetSlot("hair")->currentDisplay() : nullptr;
        return d ? d->data->name : std::string("none");
    }
    // The index counts the slot's displays in the order of the skeleton, for the arm 0 is arm_a
    // and 2 is arm_c, and -1 means that nothing is shown. The node must exist.
    int DisplayOf(const std::string& slot, const std::string& id = "hero") {
        return Find(id)->armatureComponent->armature()->GetSlot(slot)->displayIndex();
    }
};

TEST_F(DragonbonesDressing, ASkinNodeDressesItsTargetWhenShown) {
    // Built before its target: nothing to dress yet.
    Build(HeroSkin("early", "hero"));
    // Building the hero does not call the waiting skin node, so the hair keeps the default skin
    // until the skin node is shown again.
    Build(Hero("hero"));
    EXPECT_EQ(HairShown(), "hair_long");
    auto early = Find<DragonbonesSkinNodeInstance>("early");
    ASSERT_NE(early, nullptr);
    early->SetVisible(false);
    early->SetVisible(true);  // as a rebuild of the object's nodes does
    EXPECT_EQ(HairShown(), "hair_red");

    // Hidden, the skin stays on; shown again, it is put on again.
    early->SetVisible(false);
    EXPECT_EQ(HairShown(), "hair_red");
    db::Armature& armature = *Find("hero")->armatureComponent->armature();
    // Takes the skin off behind the skin node's back. Without this the hair would be red already,
    // and showing the node again would prove nothing.
    db::Factory::instance().ReplaceSkin(armature, *armature.armatureData().defaultSkin);
    EXPECT_EQ(HairShown(), "hair_long");
    early->SetVisible(true);
    EXPECT_EQ(HairShown(), "hair_red");

    // A target that is an image, or a node of another object, is not dressed.
    Build(Image("picture", "", "front", 0, 0, 4, 4));
    // The id is found in the same object, but it belongs to an image, so the lookup by type gives
    // no target.
    Build(HeroSkin("onImage", "picture"));
    EXPECT_EQ(Find<DragonbonesSkinNodeInstance>("onImage")->GetTarget(), nullptr);
    auto otherRoot = MakeNode<ObjectRootNode>(scene->cameraNode(), "Object<other>");
    // Builds without a preload because the first Build of this test already put the same skin file
    // into `resources`. The hero stands under `root`, not under `otherRoot`, so its id must not be
    // found from here.
    Scene2D::BuildNodes(&resources, HeroSkin("elsewhere", "hero"), otherRoot, {});
    auto elsewhere = std::dynamic_pointer_cast<DragonbonesSkinNodeInstance>(otherRoot->FindNode("elsewhere"));
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->GetTarget(), nullptr);

    // A skin whose resource does not load makes no node.
    auto missing = HeroSkin("missing", "hero");
    missing->path = "chars/none_ske.json";
    Build(missing);
    EXPECT_EQ(Find<DragonbonesSkinNodeInstance>("missing"), nullptr);
}

TEST_F(DragonbonesDressing, VariantsPickTheFirstDisplayAndAnimationWhoseConditionsHold) {
    Build(Hero("hero"));
    auto d = std::make_shared<Variants::Description>();
    d->id = "looks";
    d->dragonbonesID = "hero";
    Variants::DisplayOptions hair;
    // The order of insertion is the order of testing. If hair_short, which has no conditions, came
    // first, hair_long could never be picked.
    hair.insert("hair_long", All({When("mood", {"happy"})}));
    hair.insert("hair_short", All({}));
    Variants::DisplayOptions arm;
    // Both conditions must hold: the pose is wave or point, and the mood is not sad. A missing
    // mood passes the negative one, so the pose "wave" alone gives arm_b. There is no fallback
    // here, so any other case hides the arm with -1.
    arm.insert("arm_b", All({When("pose", {"wave", "point"}), When("mood", {"sad"}, true)}));
    d->slots.emplace();
    d->slots->insert("hair", hair);
    d->slots->insert("arm", arm);
    d->animations.emplace();
    d->animations->insert("wave", All({When("pose", {"wave"})}));
    d->animations->insert("walk", All({When("pose", {"wave", "walk"})}));
    Build(d);
    auto node = Find<DragonbonesVariantsNodeInstance>("looks");
    ASSERT_NE(node, nullptr);
    // The cases run in order on one node and one hero, so a row can depend on the one before it.
    // "point" expects wave only because the row above started it.
    struct Case {
        NodeVariables variables;
        const char* hair;
        int arm;
        const char* animation;  // the animation playing afterwards
    } cases[] = {
        {{{"mood", "happy"}}, "hair_long", -1, nullptr},
        {{{"mood", "sad"}}, "hair_short", -1, nullptr},
        {{}, "hair_short", -1, nullptr},
        {{{"pose", "wave"}}, "hair_short", 1, "wave"},   // both animations hold: the first in data order
        {{{"pose", "point"}}, "hair_short", 1, "wave"},  // none holds: the last one keeps playing
        {{{"pose", "walk"}, {"mood", "sad"}}, "hair_short", -1, "walk"},
    };
    for (const Case& c : cases) {
        node->SetVariables(c.variables);
        // Displays are only requested by SetVariables and switch at the next update. A step of 0
        // makes the switch without moving the animation on.
        Find("hero")->Update(0);
        EXPECT_EQ(HairShown(), c.hair);
        EXPECT_EQ(DisplayOf("arm"), c.arm);
        // The hero has no animation until a pose asks for one, so the first three rows see no
        // state, which is compared as an empty name.
        auto state = Find("hero")->animationState;
        EXPECT_EQ(state ? state->name() : std::string(), c.animation ? c.animation : "");
    }
}

TEST_F(DragonbonesDressing, ConditionsTestTheVariablesValues) {
    NodeVariables y{{"v", "y"}}, x{{"v", "x"}}, none;
    struct Case {
        std::shared_ptr<Variants::Condition> condition;
        // The expected results for a variable v that is "y", that is "x", and that is not set at
        // all.
        bool y, x, missing;
    } cases[] = {
        {When("v", {"x"}), false, true, false},
        {When("v", {"x"}, true), true, false, true},  // a missing variable never matches
        {When("v", {}), false, false, false},
        {When("other", {"x"}), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.condition->Check(y), c.y);
        EXPECT_EQ(c.condition->Check(x), c.x);
        EXPECT_EQ(c.condition->Check(none), c.missing);
    }
    auto noValues = When("v", {});
    // An absent list of values behaves like an empty one: nothing matches. An absent list of
    // conditions is the opposite case and holds, as there is nothing to fail.
    noValues->values.reset();
    EXPECT_FALSE(noValues->Check(x));
    Variants::Conditions noList;
    EXPECT_TRUE(noList.Check(x));
}

TEST_F(DragonbonesDressing, AVariantsNodeFindsATargetBuiltLaterAndKeepsIt) {
    auto d = std::make_shared<Variants::Description>();
    d->id = "looks";
    d->dragonbonesID = "hero";
    d->animations.emplace();
    // An option without a conditions object counts as one that holds.
    d->animations->insert("wave", nullptr);
    Build(d);
    auto node = Find<DragonbonesVariantsNodeInstance>("looks");
    // With no hero built yet this must pass quietly, and the failed lookup must not be remembered:
    // the next SetVariables searches again.
    node->SetVariables({});
    EXPECT_EQ(node->GetTarget(), nullptr);
    Build(Hero("hero"));
    node->SetVariables({});
    ASSERT_NE(Find("hero")->animationState, nullptr);
    EXPECT_EQ(Find("hero")->animationState->name(), "wave");
    EXPECT_EQ(node->GetTarget(), Find("hero"));
}

TEST_F(DragonbonesDressing, TagListsNameGroupsAndValues) {
    using Groups = DragonbonesTagsNode::TagGroups;
    // A comma ends an item. An item with a colon opens a group and later bare items join it;
    // before any group they go to "tag". Empty values are dropped, so "hat:,x" gives hat only x,
    // and a group without a name is lost with its value. A group named twice collects both values.
    struct Case {
        const char* tags;
        Groups groups;
    } cases[] = {
        {"hair:long,red,eyes:blue", {{"hair", {"long", "red"}}, {"eyes", {"blue"}}}},
        {"a,b", {{"tag", {"a", "b"}}}},
        {"hat:,x", {{"hat", {"x"}}}},
        {"hat:", {{"hat", {}}}},
        {",,:skip,eyes:blue,", {{"eyes", {"blue"}}}},
        {"eyes:blue,eyes:green", {{"eyes", {"blue", "green"}}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DragonbonesTagsNode::ParseTags(c.tags), c.groups) << c.tags;
}

TEST_F(DragonbonesDressing, TagsDressTheSlotsTheirGroupsStartAndClearTheOthersOfTheGroup) {
    Build(Hero("hero"));
    // Without a target id, as in t2, the node still finds the hero of its object.
    auto tags = [&](std::string id, std::string list, std::optional<std::string> target,
                    std::optional<std::vector<std::string>> ignore = std::nullopt) {
        auto d = std::make_shared<DragonbonesTagsNode::Description>();
        d->id = std::move(id);
        d->tags = std::move(list);
        d->dragonbonesID = std::move(target);
        d->ignoreSlots = std::move(ignore);
        return d;
    };
    // Every row builds one more node on the same hero, so the expected numbers include what
    // earlier rows left. In t4 the arm stays at -1 from t3 although arm:a would match arm_a,
    // because the slot is ignored.
    struct Case {
        std::shared_ptr<DragonbonesTagsNode::Description> d;
        int hair, arm, eyes;
    } cases[] = {
        {tags("t1", "hair:short,arm:c", "hero"), 1, 2, 0},
        {tags("t2", "green", std::nullopt), 1, 2, 1},               // bare values: the "tag" group, tag_eyes
        {tags("t3", "arm:zzz", "hero"), 1, -1, 1},                  // no display holds the value: cleared
        {tags("t4", "hair:long,arm:a", "hero", std::vector<std::string>{"arm"}), 0, -1, 1},  // arm left alone
        {tags("t5", "ha:", "hero"), -1, -1, 1},                     // a prefix group without values clears
    };
    for (const Case& c : cases) {
        Build(c.d);
        Find("hero")->Update(0);
        EXPECT_EQ(DisplayOf("hair"), c.hair) << c.d->tags;
        EXPECT_EQ(DisplayOf("arm"), c.arm) << c.d->tags;
        EXPECT_EQ(DisplayOf("tag_eyes"), c.eyes) << c.d->tags;
    }

    // A description of another type makes a node that does nothing.
    auto image = Image("pic", "", "front", 0, 0, 1, 1);
    // Calls the kind directly, past the scene's own choice of a kind for the description, to hand
    // it a type it does not know.
    auto node = kinds->GetComponent<DragonbonesTagsNode>()->CreateNode(resources, image, root);
    ASSERT_NE(node, nullptr);
    node->SetVisible(true);
}

// The whole object through playback: a DragonBones node, a skin and variants, rebuilt when SetObjectVars
// changes the object's variables, frame after frame, leaving nothing registered and no material behind.
TEST_F(DragonbonesDressing, AnObjectIsRebuiltByItsVariablesWithoutLeavingAnythingBehind) {
    root = nullptr;
    auto looks = std::make_shared<Variants::Description>();
    looks->id = "looks";
    looks->dragonbonesID = "hero";
    Variants::DisplayOptions arm;
    arm.insert("arm_c", All({When("pose", {"c"})}));
    // The fallback comes last, so any pose other than "c", or none, shows arm_b.
    arm.insert("arm_b", All({}));
    looks->slots.emplace();
    looks->slots->insert("arm", arm);
    // The hero comes before the skin, which can only dress a target that already exists when it is
    // shown.
    auto character = Group("character", {Hero("hero"), HeroSkin("skin", "hero"), looks});
    CommandList commands{Add("hero1", "character", 0)};
    for (int i = 0; i < 10; ++i) {
        auto vars = At<SetObjectVars>("vars" + std::to_string(i), 0.1f * (i + 1));
        vars->objectID = "hero1";
        // Odd steps ask for "c" and even ones for "b", so every command changes the look from the
        // one before.
        vars->variables.insert_or_assign("pose", i % 2 ? "c" : "b");
        commands.push_back(vars);
    }
    Start({LayerOf("front")}, {character}, commands);
    Frames(1, 0.05f);
    auto node = Node<DragonbonesNodeInstance>("hero1", "hero");
    ASSERT_NE(node, nullptr);
    auto texture = node->materials->at(0)->mainTexture();
    auto skinTexture = Node<DragonbonesSkinNodeInstance>("hero1", "skin")->skinData->atlases.at(0).second;
    // The counts include the handles held here. They serve as a baseline: a material that outlived
    // a rebuild would keep its texture and raise them.
    const long holders = texture.use_count(), skinHolders = skinTexture.use_count();
    int rebuiltWithC = 0;
    for (int i = 0; i < 12; ++i) {
        Frames(1, 0.1f);
        auto now = Node<DragonbonesNodeInstance>("hero1", "hero");
        ASSERT_NE(now, nullptr);
        now->Update(0);  // the switch the variables asked for this frame
        const auto& variables = Object("hero1")->variables;
        // The expected look is read from the object's current variables, not worked out from the
        // frame number.
        const bool c = variables.contains("pose") && variables.at("pose") == "c";
        rebuiltWithC += c;
        db::Armature* armature = now->armatureComponent->armature();
        EXPECT_EQ(armature->GetSlot("arm")->displayIndex(), c ? 2 : 1) << i;
        EXPECT_EQ(armature->GetSlot("hair")->currentDisplay()->data->name, "hair_red") << i;
        EXPECT_EQ(texture.use_count(), holders) << i;
        EXPECT_EQ(skinTexture.use_count(), skinHolders) << i;  // the skin's materials are reused
    }
    // Guards the loop itself: if the pose never became "c", each frame would expect the fallback
    // and pass.
    EXPECT_EQ(rebuiltWithC, 5);
    db::Factory& factory = db::Factory::instance();
    // The names under which data is registered during a build or a change of skin. The factory is
    // shared, so leftovers would reach the next build.
    for (const char* name : {"_tmpID", "_tmpSkinID"}) {
        EXPECT_TRUE(factory.GetTextureAtlasData(name).empty()) << name;
        EXPECT_EQ(factory.GetDragonBonesData(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace scenetest
