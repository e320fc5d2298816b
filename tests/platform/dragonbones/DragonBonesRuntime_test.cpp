// What the reference comparison cannot show: refused and partly supported files, shared meshes (which the
// reference does not read), the factory's registrations, and the armature's engine objects.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/dragonbones/ArmatureComponent.h"
#include "platform/dragonbones/DragonBonesShader.h"
#include "platform/dragonbones/Factory.h"
#include "platform/dragonbones/DragonBonesPeer.h"
#include "platform/graphics/Shader.h"
#include "platform/services/Log.h"
#include "platform/RenderTestHelpers.h"
#include "platform/WorldFixture.h"

namespace platform::dragonbones {
namespace {

using Json = nlohmann::json;

// A small valid skeleton: two bones, a slot with an image and a mesh, an animation deforming the mesh.
Json Skeleton() {
    // At 10 frames a second "bend" lasts one second and loops. Its first key moves nothing, and
    // the second, at frame 10, adds 4 to the x of the second vertex, since offset 2 skips the
    // first vertex's x and y. That corner therefore runs evenly from 10 to 14: 12 at 0.5 s and 13
    // at 0.75 s, the numbers the tests below expect. Slot "body" has two displays and "limb" one,
    // which decides the index that is out of range in the refusal cases.
    return Json::parse(R"({
      "name": "unit", "version": "5.5", "frameRate": 10,
      "armature": [{
        "name": "unit",
        "bone": [{"name": "root"}, {"name": "arm", "parent": "root", "transform": {"x": 10}}],
        "slot": [{"name": "body", "parent": "root"}, {"name": "limb", "parent": "arm", "blendMode": "add"}],
        "skin": [{"slot": [
          {"name": "body", "display": [{"name": "tri", "type": "mesh", "vertices": [0, 0, 10, 0, 0, 10], "uvs": [0, 0, 1, 0, 0, 1],
                                        "triangles": [0, 1, 2]}, {"name": "img"}]},
          {"name": "limb", "display": [{"name": "img"}]}]}],
        "animation": [{"name": "bend", "duration": 10, "playTimes": 0,
          "ffd": [{"name": "tri", "slot": "body", "frame": [{"duration": 10, "tweenEasing": 0}, {"duration": 0, "offset": 2, "vertices": [4, 0]}]}]}]
      }]})");
}

Json Atlas() {
    // The region names equal the display names in the skeleton, because a display finds its part
    // of the atlas by name. Renaming one side alone breaks the tests that build geometry or draw.
    return Json::parse(R"({"imagePath": "unit.png", "width": 32, "height": 32,
      "SubTexture": [{"name": "tri", "x": 0, "y": 0, "width": 16, "height": 16}, {"name": "img", "x": 16, "y": 0, "width": 8, "height": 8}]})");
}

// The factory is one shared instance that keeps what it parsed under a name, and nearly every test
// here registers "unit". It is emptied on both sides of a test, so neither an earlier suite's
// registrations nor this one's reach another test.
class DragonBonesRuntimeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Factory::ResetForTests();
    }
    void TearDown() override {
        // Registrations go while the world still stands, the reverse of the order in SetUp.
        Factory::ResetForTests();
        WorldTest::TearDown();
    }
    // Parses under a name and says whether the file was taken, with the warnings it left.
    bool Parses(const Json& skeleton, std::vector<std::string>* warnings = nullptr) {
        // Cleared first, so that the count a caller checks covers this parse alone and not the
        // atlas or an earlier case.
        log.Clear();
        // A skeleton that is taken stays registered as "unit", so a test can call Parses and then
        // build from that name.
        bool ok = Factory::instance().ParseDragonBonesData(skeleton, "unit") != nullptr;
        if (warnings) *warnings = log.Lines(LogLevel::Warning);
        return ok;
    }
};

// The versions the reference runtime reads, by "version" or "compatibleVersion".
TEST_F(DragonBonesRuntimeTest, TheFormatVersionsOfTheReferenceAreRead) {
    // The accepted versions are a list and not a range: 5.0 and 5.5 are read while 5.3 between
    // them is refused. A compatible version on the list rescues an unknown one, as 5.5 does for
    // 5.6, but 5.7 does not help 6.0.
    struct Case {
        const char* version;
        const char* compatible;
        bool read;
    } cases[] = {{"5.5", nullptr, true}, {"5.6", "5.5", true}, {"5.0", nullptr, true}, {"4.5", nullptr, true},
                 {"5.0", "4.5", true}, {"5.6", nullptr, false}, {"5.3", nullptr, false}, {"6.0", "5.7", false},
                 {nullptr, nullptr, false}};
    for (const auto& c : cases) {
        Json s = Skeleton();
        // Erased before either key is set, so the last case, with two null pointers, really has no
        // version at all.
        s.erase("version");
        if (c.version) s["version"] = c.version;
        if (c.compatible) s["compatibleVersion"] = c.compatible;
        std::vector<std::string> warnings;
        EXPECT_EQ(Parses(s, &warnings), c.read) << (c.version ? c.version : "none");
        // The zero for files that are read also proves that the plain skeleton raises no warning
        // of its own, which the counts in the other tests rely on.
        EXPECT_EQ(warnings.size(), c.read ? 0u : 1u) << (c.version ? c.version : "none");
    }
}

// Each broken reference refuses the whole file with one warning, and nothing is registered.
TEST_F(DragonBonesRuntimeTest, BrokenReferencesRefuseTheFile) {
    // Each entry breaks one thing in an otherwise valid skeleton, so a refusal can be put down to
    // that change. A new case should keep every other list consistent, or it may be refused for
    // another reason and still pass.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"unknown parent bone", [](Json& s) { s["armature"][0]["bone"][1]["parent"] = "nobody"; }},
        {"parent loop", [](Json& s) { s["armature"][0]["bone"][0]["parent"] = "arm"; }},
        {"two bones of one name", [](Json& s) { s["armature"][0]["bone"][1]["name"] = "root"; }},
        {"slot on an unknown bone", [](Json& s) { s["armature"][0]["slot"][0]["parent"] = "nobody"; }},
        {"display index past the list", [](Json& s) { s["armature"][0]["slot"][0]["displayIndex"] = 2; }},
        {"display key past the list", [](Json& s) {
             // "limb" has a single display, so index 0 is the last valid one and 1 is just past
             // it.
             s["armature"][0]["animation"][0]["slot"] = Json::parse(R"([{"name": "limb", "displayFrame": [{"value": 1}]}])");
         }},
        {"triangle past the vertices", [](Json& s) { s["armature"][0]["skin"][0]["slot"][0]["display"][0]["triangles"][2] = 3; }},
        {"uvs for fewer vertices", [](Json& s) { s["armature"][0]["skin"][0]["slot"][0]["display"][0]["uvs"].erase(5); }},
        {"odd vertex list", [](Json& s) { s["armature"][0]["skin"][0]["slot"][0]["display"][0]["vertices"].push_back(1); }},
        {"weight on an unknown bone", [](Json& s) {
             auto& d = s["armature"][0]["skin"][0]["slot"][0]["display"][0];
             // The list holds, for each vertex, a count followed by that many pairs of bone index
             // and weight. Here the first vertex reads "one pair: bone 7, weight 1", and the
             // skeleton has only bones 0 and 1.
             d["weights"] = Json::parse("[1, 7, 1, 1, 0, 1, 1, 0, 1]");
             // A bind pose entry is a bone index followed by six matrix numbers, so this one gives
             // bone 0 the identity.
             d["bonePose"] = Json::parse("[0, 1, 0, 0, 1, 0, 0]");
         }},
        {"weight without a bind pose", [](Json& s) {
             auto& d = s["armature"][0]["skin"][0]["slot"][0]["display"][0];
             // Bone 1 exists in the skeleton this time, but the pose list below covers only bone
             // 0, so the first vertex has no bind matrix to use.
             d["weights"] = Json::parse("[1, 1, 1, 1, 0, 1, 1, 0, 1]");
             d["bonePose"] = Json::parse("[0, 1, 0, 0, 1, 0, 0]");
         }},
        {"weight count past the weights", [](Json& s) {
             auto& d = s["armature"][0]["skin"][0]["slot"][0]["display"][0];
             // The third vertex announces three pairs and only one is left. A reader that trusted
             // the count would run off the end of the list.
             d["weights"] = Json::parse("[1, 0, 1, 1, 0, 1, 3, 0, 1]");
             d["bonePose"] = Json::parse("[0, 1, 0, 0, 1, 0, 0]");
         }},
        {"weights left over", [](Json& s) {
             auto& d = s["armature"][0]["skin"][0]["slot"][0]["display"][0];
             // Four groups for a mesh of three vertices: each group is well formed, and the fault
             // shows only when the reader has served the last vertex and numbers remain.
             d["weights"] = Json::parse("[1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1]");
             d["bonePose"] = Json::parse("[0, 1, 0, 0, 1, 0, 0]");
         }},
        {"deformation past the mesh", [](Json& s) { s["armature"][0]["animation"][0]["ffd"][0]["frame"][1]["offset"] = 5; }},
        {"negative deformation offset", [](Json& s) { s["armature"][0]["animation"][0]["ffd"][0]["frame"][1]["offset"] = -1; }},
        {"draw order slot out of range", [](Json& s) {
             // The list holds pairs of slot index and the number of places to move. Slot 5 does
             // not exist in a skeleton of two slots.
             s["armature"][0]["animation"][0]["zOrder"] = Json::parse(R"({"frame": [{"zOrder": [5, -1]}]})");
         }},
        {"draw order moved out of place", [](Json& s) {
             // Slot 0 moved by 2 would land in place 2, while two slots have only places 0 and 1.
             s["armature"][0]["animation"][0]["zOrder"] = Json::parse(R"({"frame": [{"zOrder": [0, 2]}]})");
         }},
        {"draw order slots out of order", [](Json& s) {
             // Both moves land on valid places, slot 1 in 0 and slot 0 in 1. The refusal comes
             // only from naming slot 1 before slot 0, as the slots have to be listed in rising
             // order.
             s["armature"][0]["animation"][0]["zOrder"] = Json::parse(R"({"frame": [{"zOrder": [1, -1, 0, 1]}]})");
         }},
        {"curve of the wrong length", [](Json& s) { s["armature"][0]["animation"][0]["ffd"][0]["frame"][0]["curve"] = {0.5, 0, 0.5}; }},
        {"negative frame duration", [](Json& s) { s["armature"][0]["animation"][0]["ffd"][0]["frame"][0]["duration"] = -3; }},
        {"bone that is no object", [](Json& s) { s["armature"][0]["bone"][1] = 5; }},
        {"skeleton that is a list", [](Json& s) { s = Json::array({s}); }},
    };
    for (const auto& [name, change] : cases) {
        // A fresh copy for every case keeps one change from leaking into the next.
        Json s = Skeleton();
        change(s);
        std::vector<std::string> warnings;
        EXPECT_FALSE(Parses(s, &warnings)) << name;
        EXPECT_EQ(warnings.size(), 1u) << name;
        // A file that fails halfway must not leave a partial skeleton behind, and a later build by
        // this name has to find nothing.
        EXPECT_EQ(Factory::instance().GetDragonBonesData("unit"), nullptr) << name;
    }
}

TEST_F(DragonBonesRuntimeTest, MeshesBeyondSixteenBitIndicesAreRefused) {
    Json s = Skeleton();
    auto& d = s["armature"][0]["skin"][0]["slot"][0]["display"][0];
    // Vertices and uvs are flat lists of x and y, hence twice the vertex count. Both grow
    // together, because a mismatch between them is a refusal of its own, and the triangles keep
    // using vertices 0 to 2, so the count alone decides.
    d["vertices"] = std::vector<double>(65536 * 2, 0.0);
    d["uvs"] = std::vector<double>(65536 * 2, 0.0);
    EXPECT_FALSE(Parses(s));
    // One vertex fewer is the largest mesh that is taken. Testing both sides of the limit catches
    // a comparison that is off by one.
    d["vertices"] = std::vector<double>(65535 * 2, 0.0);
    d["uvs"] = std::vector<double>(65535 * 2, 0.0);
    EXPECT_TRUE(Parses(s));
}

TEST_F(DragonBonesRuntimeTest, UnsupportedFeaturesAreLeftOutWithOneWarningNamingThem) {
    Json s = Skeleton();
    // The reference stays valid through the changes below, since they add to lists inside this
    // armature and never to the "armature" list itself.
    auto& a = s["armature"][0];
    a["slot"][0]["color"] = Json::parse(R"({"rO": 20})");
    a["slot"][1]["blendMode"] = "screen";
    // The two displays added here follow "img", so the box has index 1 and the child armature
    // index 2.
    a["skin"][0]["slot"][1]["display"].push_back(Json::parse(R"({"name": "box", "type": "boundingBox"})"));
    a["skin"][0]["slot"][1]["display"].push_back(Json::parse(R"({"name": "child", "type": "armature"})"));
    a["path"] = Json::parse(R"([{"name": "p"}])");
    a["animation"][0]["timeline"] = Json::parse(R"([{"name": "x", "type": 40}])");
    a["animation"][0]["fadeInTime"] = 0.3;
    // Needed for the line above to count: a fade-in is reported for an animation that an action
    // starts, and this action starts "bend".
    a["defaultActions"] = Json::parse(R"([{"gotoAndPlay": "bend"}])");
    std::vector<std::string> warnings;
    ASSERT_TRUE(Parses(s, &warnings));
    // All the features share a single warning, so every name is searched for in the same line.
    ASSERT_EQ(warnings.size(), 1u);
    for (const char* feature : {"colour offsets", "blend mode \"screen\"", "bounding box displays", "path constraints",
                                "armature displays of armatures the file lacks", "\"timeline\" list",
                                "fade-ins of animations that actions start"})
        EXPECT_NE(warnings[0].find(feature), std::string::npos) << feature << " in " << warnings[0];
    // Left-out displays keep their places in the list and show nothing.
    auto armature = Factory::instance().BuildArmature("unit", "unit");
    Slot* limb = armature->GetSlot("limb");
    // Dropping the unsupported entries from the list would shift the later ones, and display
    // indices stored in the file's animations would then pick the wrong picture.
    ASSERT_EQ(limb->displayList().size(), 3u);
    limb->SetDisplayIndex(2);
    EXPECT_EQ(limb->childArmature(), nullptr);
    limb->SetDisplayIndex(1);
    SlotGeometry g;
    EXPECT_FALSE(limb->BuildGeometry(g));
    // An unsupported blend mode falls back to normal drawing; the file is still taken.
    EXPECT_EQ(limb->blendMode(), BlendMode::Normal);
}

// A deformation timeline without keys deforms nothing: it is left out with the file's one warning, and the
// animation plays.
TEST_F(DragonBonesRuntimeTest, DeformationTimelinesWithoutKeysAreLeftOut) {
    // Both spellings of "no keys" are tried: an empty list, and no "frame" entry at all, which the
    // null pointer stands for.
    for (const char* frames : std::initializer_list<const char*>{R"([])", nullptr}) {
        Json s = Skeleton();
        auto& ffd = s["armature"][0]["animation"][0]["ffd"];
        // The good timeline is copied to the end before the first one is emptied. The animation
        // then holds a keyless timeline followed by a keyed one for the same mesh, and a reader
        // that stopped at the first would lose the deformation.
        ffd.push_back(ffd[0]);
        if (frames) ffd[0]["frame"] = Json::parse(frames);
        else ffd[0].erase("frame");
        // The second pass registers the same names again, so the first pass's skeleton and atlas
        // are dropped before it.
        Factory::ResetForTests();
        Factory::instance().ParseTextureAtlasData(Atlas(), nullptr, "unit");
        std::vector<std::string> warnings;
        ASSERT_TRUE(Parses(s, &warnings)) << (frames ? frames : "no frames");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("mesh deformations without keys"), std::string::npos) << warnings[0];
        auto armature = Factory::instance().BuildArmature("unit", "unit");
        ASSERT_TRUE(armature->animation().Play("bend"));
        armature->AdvanceTime(0.5);
        SlotGeometry g;
        ASSERT_TRUE(armature->GetSlot("body")->BuildGeometry(g));
        EXPECT_NEAR(g.positions[1].x, 12, 1e-4);  // the keyed timeline still deforms
    }
}

// Durations are frames of the armature's rate and an animation lasts at most four hours: anything longer
// refuses the file with one warning (and never overflows or asks for memory it cannot have).
TEST_F(DragonBonesRuntimeTest, DurationsBeyondFourHoursRefuseTheFile) {
    // This comes to 144000 frames, the largest total that is accepted.
    const int fourHours = 4 * 3600 * 10;  // frames at the skeleton's 10 per second
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        bool read;
    } cases[] = {
        {"a curved key of the largest int", [](Json& s) {
             auto& frame = s["armature"][0]["animation"][0]["ffd"][0]["frame"][0];
             // Combined with the curve below, a reader that sampled the curve per frame before
             // checking the length would ask for an enormous table.
             frame["duration"] = 2147483647;
             frame["curve"] = {0.5, 0, 0.5, 1};
         }, false},
        {"keys adding up past four hours", [&](Json& s) {
             auto& frames = s["armature"][0]["animation"][0]["ffd"][0]["frame"];
             // Neither key is too long alone. Together they make 144001 frames, one past the
             // limit, so the sum has to be checked and not just each key.
             frames[0]["duration"] = fourHours;
             frames[1]["duration"] = 1;
         }, false},
        {"an animation of the largest int", [](Json& s) { s["armature"][0]["animation"][0]["duration"] = 2147483647; }, false},
        {"a duration past the int range", [](Json& s) { s["armature"][0]["animation"][0]["duration"] = 1e12; }, false},
        {"four hours of curved keys", [&](Json& s) {
             auto& frame = s["armature"][0]["animation"][0]["ffd"][0]["frame"][0];
             // The key and the animation both sit exactly on the limit, and the closing key adds 0
             // frames, so the limit itself still counts as valid.
             frame["duration"] = fourHours;
             frame["curve"] = {0.5, 0, 0.5, 1};
             s["armature"][0]["animation"][0]["duration"] = fourHours;
         }, true},
    };
    for (const auto& c : cases) {
        Json s = Skeleton();
        c.change(s);
        std::vector<std::string> warnings;
        EXPECT_EQ(Parses(s, &warnings), c.read) << c.name;
        EXPECT_EQ(warnings.size(), c.read ? 0u : 1u) << c.name;
    }
}

TEST_F(DragonBonesRuntimeTest, BuildingNeedsAKnownArmatureAndForgettingTheDataLeavesBuiltArmaturesWhole) {
    Factory& f = Factory::instance();
    // The texture is set on the atlas after parsing instead of being passed in, and the display
    // built later must still show it.
    auto material = Material::Create(DragonBonesShader());
    auto atlas = f.ParseTextureAtlasData(Atlas(), nullptr, "unit");
    atlas->texture = material;
    ASSERT_TRUE(f.ParseDragonBonesData(Skeleton(), "unit"));
    // The first name is the armature inside the file and the second the name the data was
    // registered under; either one being unknown throws instead of returning null.
    EXPECT_THROW(f.BuildArmature("nobody", "unit"), DragonBonesError);
    EXPECT_THROW(f.BuildArmature("unit", "elsewhere"), DragonBonesError);
    auto armature = f.BuildArmature("unit", "unit");
    // False removes the registration without disposing of the data, so the armature built above
    // can go on using it. Passing true, as further down, also lets go of the atlas's material.
    f.RemoveTextureAtlasData("unit", false);
    f.RemoveDragonBonesData("unit", false);
    EXPECT_EQ(f.GetDragonBonesData("unit"), nullptr);
    armature->animation().Play("bend");
    armature->AdvanceTime(0.5);
    SlotGeometry g;
    ASSERT_TRUE(armature->GetSlot("body")->BuildGeometry(g));
    EXPECT_NEAR(g.positions[1].x, 12, 1e-4);  // halfway to the deformed corner
    EXPECT_EQ(armature->GetSlot("body")->currentDisplay()->atlas->texture, material);

    // Disposing lets the atlas go of its material unless its dispose flag is cleared.
    auto kept = f.ParseTextureAtlasData(Atlas(), material, "other");
    // Two atlases are registered under the one name, and a single removal covers both. The flag
    // belongs to each atlas, so the same call spares one material and drops the other.
    kept->disposeEnabled = false;
    auto dropped = f.ParseTextureAtlasData(Atlas(), material, "other");
    f.RemoveTextureAtlasData("other", true);
    EXPECT_EQ(kept->texture, material);
    EXPECT_EQ(dropped->texture, nullptr);
}

// The reference runtime gives a shared mesh its file's first mesh; ours gives it the mesh it names, and
// that mesh's deformation when it inherits it.
TEST_F(DragonBonesRuntimeTest, SharedMeshesTakeTheirSourceGeometryAndOptionallyItsDeformation) {
    Json s = Skeleton();
    auto& a = s["armature"][0];
    a["slot"].push_back(Json::parse(R"({"name": "linked", "parent": "arm"})"));
    a["slot"].push_back(Json::parse(R"({"name": "copy", "parent": "root"})"));
    // No "inheritFFD" is given here, and the expected numbers below show that a shared mesh then
    // follows its source's deformation. The "copy" slot turns it off explicitly.
    a["skin"][0]["slot"].push_back(Json::parse(R"({"name": "linked", "display": [{"name": "l", "type": "mesh", "share": "tri", "path": "tri"}]})"));
    a["skin"][0]["slot"].push_back(
        Json::parse(R"({"name": "copy", "display": [{"name": "c", "type": "mesh", "share": "tri", "inheritFFD": false, "path": "tri"}]})"));
    Factory& f = Factory::instance();
    f.ParseTextureAtlasData(Atlas(), nullptr, "unit");
    ASSERT_TRUE(f.ParseDragonBonesData(s, "unit"));
    auto armature = f.BuildArmature("unit", "unit");
    armature->animation().Play("bend");
    armature->AdvanceTime(0.5);
    SlotGeometry linked, copy;
    ASSERT_TRUE(armature->GetSlot("linked")->BuildGeometry(linked));
    ASSERT_TRUE(armature->GetSlot("copy")->BuildGeometry(copy));
    ASSERT_EQ(linked.positions.size(), 3u);
    // The arm adds 10, the source vertex 10 and half of the deformation 2, which makes 22. A
    // result of 20 would mean that the deformation was not inherited, and 12 that the mesh hung on
    // the wrong bone.
    EXPECT_NEAR(linked.positions[1].x, 10 + 12, 1e-4);  // on the arm bone, deformed with the source
    EXPECT_NEAR(copy.positions[1].x, 10, 1e-4);         // on the root, not deformed
    EXPECT_EQ(copy.triangles, linked.triangles);

    // The last skin slot is "copy", so only its source is missing; "linked" would still resolve,
    // yet the whole file is refused.
    a["skin"][0]["slot"].back()["display"][0]["share"] = "missing";
    EXPECT_FALSE(Parses(s));
}

TEST_F(DragonBonesRuntimeTest, TheArmatureComponentDrawsEverySlotOnItsOwnObjectInDrawOrder) {
    Factory& f = Factory::instance();
    auto material = Material::Create(DragonBonesShader());
    f.ParseTextureAtlasData(Atlas(), material, "unit");
    ASSERT_TRUE(f.ParseDragonBonesData(Skeleton(), "unit"));
    // Unlike BuildArmature, this also makes an object in the world, named after the armature, with
    // one child object per slot.
    ArmatureComponent* component = f.BuildArmatureComponent("unit", "unit");
    ASSERT_NE(component, nullptr);
    Object* object = component->object();
    EXPECT_EQ(object->name(), "unit");
    ASSERT_EQ(object->childCount(), 2);
    Object* body = component->GetSlotObject(0);
    Object* limb = component->GetSlotObject(1);
    EXPECT_EQ(body->name(), "body");
    // A smaller z is nearer to the camera, so the slot drawn later has to have the smaller one.
    // The sorting order stays 0 for the slot, which leaves z to settle the order within the
    // armature.
    EXPECT_LT(limb->transform().localPosition().z, body->transform().localPosition().z);  // drawn later
    auto* renderer = limb->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial(), material);
    EXPECT_EQ(renderer->sortingOrder(), 0);
    MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    // The additive mode travels in the renderer's property block, so that normal and additive
    // slots can share one material.
    EXPECT_EQ(block.GetFloat("_AddBlend"), 1.0f);

    // The mesh is read again through this name after the armature advances, so an advance must
    // leave the slot's current vertices reachable here.
    const auto& mesh = body->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_EQ(mesh->vertexCount(), 3);
    component->armature()->animation().Play("bend");
    component->armature()->AdvanceTime(0.75);
    // Three quarters of the way to the second key: 10 + 0.75 × 4.
    EXPECT_NEAR(mesh->vertices()[1].x, 13, 1e-4);
    EXPECT_EQ(mesh->colors().size(), 3u);

    // Index -1 selects no display. The advance by 0 that follows applies the change without moving
    // the animation on.
    component->armature()->GetSlot("body")->SetDisplayIndex(-1);
    component->armature()->AdvanceTime(0);
    EXPECT_FALSE(body->GetComponent<MeshRenderer>()->enabled());

    // The plain pointer would dangle once the object is destroyed, whereas the handle turns false
    // and can be asked.
    Ref<Object> handle(object);
    component->Dispose(true);
    EXPECT_FALSE(handle);
    // The factory's clock runs once more after the component has gone. Nothing is compared; the
    // call only has to get through without reaching for the disposed armature.
    f.clock().AdvanceTime(0);
}

// Broken or endless structures of the newer parts of the format: a clear warning, and the file is refused
// or the part left out; never a crash or a hang.
TEST_F(DragonBonesRuntimeTest, BrokenConstraintsActionsChildArmaturesAndSurfacesAreHandled) {
    // The last two fields say whether the file is read and a phrase its one warning must contain.
    // A null phrase leaves the warnings unchecked.
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        bool read;
        const char* says;
    } cases[] = {
        {"IK on an unknown bone", [](Json& s) { s["armature"][0]["ik"] = Json::parse(R"([{"name": "k", "bone": "x", "target": "root"}])"); },
         false, "unknown bone"},
        {"IK whose target hangs on its chain", [](Json& s) {
             // A chain of 1 includes the parent, so the constraint bends root and arm, and its
             // target is the arm itself. Moving the chain would move the target; the constraint is
             // left out and the file is kept.
             s["armature"][0]["ik"] = Json::parse(R"([{"name": "k", "bone": "arm", "target": "arm", "chain": 1}])");
         }, true, "target hangs on their own chain"},
        {"two-bone IK on a root bone", [](Json& s) {
             // The second bone of the chain would be the parent of "root", which has none.
             s["armature"][0]["ik"] = Json::parse(R"([{"name": "k", "bone": "root", "target": "arm", "chain": 1}])");
         }, false, "chain of two on a root bone"},
        {"IK constraints waiting on each other", [](Json& s) {
             auto& a = s["armature"][0];
             a["bone"].push_back(Json::parse(R"({"name": "b2", "parent": "root"})"));
             a["bone"].push_back(Json::parse(R"({"name": "c2", "parent": "b2"})"));
             // k1 needs the final place of c2 before it can turn the arm, and k2 needs the arm
             // before it can turn c2, so no order of solving exists.
             a["ik"] = Json::parse(R"([{"name": "k1", "bone": "arm", "target": "c2"}, {"name": "k2", "bone": "c2", "target": "arm"}])");
         }, false, "loop"},
        {"an action playing a missing animation", [](Json& s) {
             s["armature"][0]["defaultActions"] = Json::parse(R"([{"gotoAndPlay": "nowhere"}])");
         }, true, nullptr},
        {"an animation whose first key plays itself", [](Json& s) {
             // The key lies at time 0, so starting "bend" at once meets an action that starts
             // "bend" again. Handled without a guard, that would never end.
             s["armature"][0]["animation"][0]["frame"] = Json::parse(R"([{"duration": 0, "actions": [{"gotoAndPlay": "bend"}]}])");
             s["armature"][0]["defaultActions"] = Json::parse(R"([{"gotoAndPlay": "bend"}])");
         }, true, nullptr},
        {"a child armature that holds its parent", [](Json& s) {
             // The armature "unit" would show itself in one of its own slots, and building it
             // would build another inside it without end.
             s["armature"][0]["skin"][0]["slot"][1]["display"].push_back(Json::parse(R"({"name": "unit", "type": "armature"})"));
         }, true, "hold an armature showing them"},
        {"a surface of no segments", [](Json& s) {
             s["armature"][0]["bone"].push_back(Json::parse(R"({"name": "s", "type": "surface", "segmentX": 0, "segmentY": 2, "vertices": []})"));
         }, false, "no segments"},
        {"a surface of a huge number of segments", [](Json& s) {
             s["armature"][0]["bone"].push_back(
                 Json::parse(R"({"name": "s", "type": "surface", "segmentX": 2000000000, "segmentY": 2000000000, "vertices": [0, 0]})"));
         }, false, "more than 65535 points"},
        {"a surface whose grid lacks points", [](Json& s) {
             // One segment each way has four corners and so needs eight numbers; the list gives
             // only one point.
             s["armature"][0]["bone"].push_back(Json::parse(R"({"name": "s", "type": "surface", "segmentX": 1, "segmentY": 1, "vertices": [0, 0]})"));
         }, false, "one point per grid corner"},
    };
    for (const auto& c : cases) {
        Json s = Skeleton();
        c.change(s);
        std::vector<std::string> warnings;
        ASSERT_EQ(Parses(s, &warnings), c.read) << c.name;
        if (c.says) {
            ASSERT_EQ(warnings.size(), 1u) << c.name;
            EXPECT_NE(warnings[0].find(c.says), std::string::npos) << c.name << ": " << warnings[0];
        }
        // A refused file gives nothing to build for this case.
        if (!c.read) continue;
        auto armature = Factory::instance().BuildArmature("unit", "unit");
        armature->AdvanceTime(0.5);
        // In total 2.5 s pass, so the one-second "bend" wraps around more than once and its first
        // key is met again.
        armature->AdvanceTime(2);
    }
}

// The armature's default actions start what they name at the end of the build's pose; a node's own Play
// replaces it. A child armature is built with its parent and goes with it.
TEST_F(DragonBonesRuntimeTest, DefaultActionsRunAtBuildAndChildArmaturesGoWithTheirParent) {
    Json s = Skeleton();
    s["armature"][0]["defaultActions"] = Json::parse(R"([{"gotoAndPlay": "bend"}])");
    Json child = Json::parse(R"({"name": "lamp", "bone": [{"name": "root"}], "slot": [{"name": "glow", "parent": "root"}],
        "skin": [{"slot": [{"name": "glow", "display": [{"name": "img"}]}]}],
        "animation": [{"name": "flicker", "duration": 4, "playTimes": 0}]})");
    // Adding to this list may move its elements, so the next line looks up the first armature
    // afresh; a reference taken before this would dangle.
    s["armature"].push_back(child);
    s["armature"][0]["skin"][0]["slot"][1]["display"].push_back(Json::parse(R"({"name": "lamp", "type": "armature"})"));
    Factory& f = Factory::instance();
    f.ParseTextureAtlasData(Atlas(), Material::Create(DragonBonesShader()), "unit");
    ASSERT_TRUE(Parses(s));
    auto armature = f.BuildArmature("unit", "unit");
    // Checked before any advance: the default action has already run when BuildArmature returns.
    ASSERT_NE(armature->animation().lastAnimationState(), nullptr);
    EXPECT_EQ(armature->animation().lastAnimationState()->name(), "bend");
    Slot* limb = armature->GetSlot("limb");
    // Index 0 is the image and 1 the lamp added above. The child comes into view only through this
    // switch.
    limb->SetDisplayIndex(1);
    armature->AdvanceTime(0.1);
    Armature* lamp = limb->childArmature();
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(lamp->animation().lastAnimationState(), nullptr);
    EXPECT_EQ(lamp->animation().lastAnimationState()->name(), "flicker");  // its first animation
    // Started as it came into view, it moved on with that advance and moves on with the next.
    EXPECT_NEAR(lamp->animation().lastAnimationState()->currentTime(), 0.1, 1e-9);
    armature->AdvanceTime(0.2);
    // 0.1 + 0.2 stays below the 0.4 s that four frames last, so the time has not wrapped.
    EXPECT_NEAR(lamp->animation().lastAnimationState()->currentTime(), 0.3, 1e-9);
    // A weak pointer watches the child's state without keeping it alive. The plain "lamp" pointer
    // must not be used after the reset below.
    std::weak_ptr<AnimationState> lampState = lamp->animation().lastAnimationState();
    armature.reset();
    EXPECT_TRUE(lampState.expired());
}

// The armature shader: texture × vertex colour × material colour, moved toward its luma by the saturation,
// written premultiplied for One, OneMinusSrcAlpha; an additive slot writes no alpha.
TEST_F(DragonBonesRuntimeTest, TheShaderDrawsPremultipliedAndAdditiveSlotsAlike) {
    // Every texel is alike, so filtering and the exact sampling point cannot affect the result.
    auto texture = rendertest::MakeTexture(2, 2, [](int, int) { return Color32{200, 100, 50, 128}; });
    auto mesh = rendertest::Quad(0, 0, 4, 4);
    const Color vertex{1, 0.5f, 1, 1};
    mesh->SetColors(std::vector<Color>(4, vertex));
    // The expected colours, worked out from the formula on the texel's bytes.
    const double tex[4] = {200 / 255.0, 100 / 255.0, 50 / 255.0, 128 / 255.0};
    auto expected = [&](double saturation, bool additive, rendertest::Px dst) {
        // Green is halved by the vertex colour and blue by the material colour. Halving different
        // channels shows that both factors are applied, which equal tints could not.
        double c[3] = {tex[0] * 1 * 1, tex[1] * 0.5 * 1, tex[2] * 1 * 0.5};
        const double luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        // At 1 the colour is unchanged and at 0 all channels equal the luma, here about 0.36.
        for (double& v : c) v = luma + (v - luma) * saturation;
        const double a = tex[3];
        // An additive slot still scales its colour by alpha but writes 0 as alpha, so the
        // background is not dimmed. For red over 128 the source gives about 100: added to the
        // whole background that is 228, while a normal slot keeps only half of the background and
        // ends near 164.
        const double src[4] = {c[0] * a, c[1] * a, c[2] * a, additive ? 0 : a};
        return rendertest::RefBlend(src, dst, 1, 10, 0, 1, 10, 0);
    };
    struct Case {
        float saturation;
        bool additive;
        rendertest::Px background;
    } cases[] = {{1, false, {0, 0, 0, 0}}, {1, false, {128, 128, 128, 255}}, {1, true, {128, 128, 128, 255}},
                 {0, false, {0, 0, 0, 0}}, {0.4f, true, {20, 40, 60, 200}}};
    for (const Case& c : cases) {
        auto material = Material::Create(DragonBonesShader());
        material->SetMainTexture(texture);
        material->SetColor({1, 1, 0.5f, 1});
        // The keyword is left off at full saturation, so the cases cover the shader both with and
        // without it.
        if (c.saturation != 1) material->EnableKeyword("SATURATION");
        material->SetFloat("_Saturation", c.saturation);
        MaterialPropertyBlock block;
        block.SetFloat("_AddBlend", c.additive ? 1 : 0);
        auto target = RenderTexture::Create(4, 4);
        target->Clear(ToColor(Color32{static_cast<uint8_t>(c.background.r), static_cast<uint8_t>(c.background.g),
                                      static_cast<uint8_t>(c.background.b), static_cast<uint8_t>(c.background.a)}));
        Graphics::DrawMeshNow(*mesh, Matrix4x4::Identity(), *material, target, 0, &block);
        // One step per channel is allowed for rounding to bytes.
        EXPECT_LE(rendertest::MaxDiff(rendertest::At(*target, 1, 1), expected(c.saturation, c.additive, c.background)), 1)
            << c.saturation << " " << c.additive;
    }
}

}  // namespace
}  // namespace platform::dragonbones
