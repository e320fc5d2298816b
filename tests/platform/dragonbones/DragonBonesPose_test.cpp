// Our runtime against the reference runtime: the same files and steps give the same bone matrices, slot
// displays, colours, draw order and drawn geometry, each number within 1e-3.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dragonbones/DragonBonesPeer.h"
#include "platform/services/Log.h"

namespace {

using dbtest::Json;

struct PoseCase {
    const char* name;
    std::string spec;
};

// `count` steps of `seconds` each, with a dump after every one.
std::string Sweep(int count, double seconds) {
    std::string steps;
    for (int i = 0; i < count; ++i)
        steps += R"(,{"advance":)" + std::to_string(seconds) + R"(},{"dump":"t)" + std::to_string(i) + R"("})";
    return steps;
}

const std::string kMoves = R"({"skeleton":"moves_ske.json","atlases":["moves_tex.json"],"armature":"moves","steps":[)";

const std::string kCloth = R"({"skeleton":"cloth_ske.json","atlases":["cloth_tex.json"],"steps":[)";
const std::string kAltSkin = R"({"skin":"cloth_alt_ske.json","atlases":["cloth_alt_tex.json"]})";

const std::string kKeys = R"({"skeleton":"keys_ske.json","atlases":["keys_tex.json"],"steps":[)";

// `armature` of the file with two armatures, each with a weighted mesh over bones the other lacks.
std::string Pair(const std::string& armature, const std::string& animation) {
    return R"({"skeleton":"pair_ske.json","atlases":["pair_tex.json"],"armature":")" + armature + R"(","steps":[{"dump":"setup"},
        {"play":")" + animation + R"("})" + Sweep(12, 0.09) + "]}";
}

const PoseCase kCases[] = {
    {"MeshesWeightsAndDeforms", kCloth + R"({"dump":"setup"},{"play":"wave"})" + Sweep(31, 0.05) + "]}"},
    {"SkinFromAnotherFile",
     kCloth + R"({"play":"wave"},{"advance":0.3},)" + kAltSkin + R"(,{"advance":0},{"dump":"dressed"},{"advance":0.5},{"dump":"later"},
        {"display":"hat","index":1},{"play":"pose"},{"advance":0.1},{"dump":"visor"}]})"},
    {"SecondSkinOfTheFile",
     R"({"skeleton":"cloth_ske.json","atlases":["cloth_tex.json"],"skinName":"alt","steps":[{"dump":"alt"},
        {"play":"wave"},{"advance":0.9},{"dump":"waving"}]})"},
    {"EasingsAndCurves", kMoves + R"({"play":"ease"})" + Sweep(41, 0.0517) + "]}"},
    {"TurnsScalesAndPlayTimes", kMoves + R"({"play":"turns"})" + Sweep(40, 0.131) + "]}"},
    {"SlotTimelinesAndDrawOrder", kMoves + R"({"play":"slots"},{"dump":"start"})" + Sweep(26, 0.09) + "]}"},
    {"SeekReplayAndStop",
     kMoves + R"({"display":"e","index":1},{"play":"turns","times":1},{"time":0.5},{"advance":0},{"dump":"at half"},
        {"time":0.1},{"advance":0},{"dump":"back"},{"advance":3},{"dump":"finished"},{"time":0.8},{"advance":0},{"dump":"into last play"},
        {"play":"slots"},{"advance":0.8},{"dump":"slots"},{"display":"a","index":0},{"display":"b","index":1},{"advance":0.1},{"dump":"switched"},
        {"time":0.3},{"advance":0},{"dump":"seek within key"},{"play":"still"},{"advance":0.2},{"dump":"still"},
        {"play":"ease","times":0},{"advance":0.4},{"stop":true},{"advance":0.3},{"dump":"stopped"},
        {"play":"turns","times":0},{"advance":4.1},{"dump":"endless"}]})"},
    {"InheritFlagsAndImages",
     R"({"skeleton":"rig_ske.json","atlases":["rig_tex.json"],"steps":[{"dump":"setup"},{"play":"sway"},
        {"advance":0.3},{"dump":"a"},{"display":"arm","index":2},{"advance":0.45},{"dump":"b"},
        {"display":"arm","index":0},{"advance":0.5},{"dump":"wrapped"}]})"},
    {"BoneOffsets",
     R"({"skeleton":"rig_ske.json","atlases":["rig_tex.json"],"steps":[{"play":"sway"},{"advance":0.2},
        {"offset":"noScale","x":3,"y":-2,"rotation":0.4},{"offset":"hip","x":-1.5,"y":2.5,"rotation":-0.3,"scaleX":1.2},
        {"advance":0.1},{"dump":"additive"},{"offset":"noTurn","mode":2,"x":4,"y":1,"rotation":0.7,"scaleX":0.5,"scaleY":2},
        {"advance":0},{"dump":"override"},{"stop":true},{"offset":"hip","mode":0},{"advance":0.3},{"dump":"stopped"}]})"},
    // Colour keys as the exporter writes them ("value"), and as older files do ("color").
    {"ColourKeysInTheFiveFiveForm", kKeys + R"({"dump":"setup"},{"play":"show"})" + Sweep(24, 0.05) + "]}"},
    {"FirstArmatureOfTwoWithWeightedMeshes", Pair("first", "bend")},
    {"SecondArmatureOfTwoWithWeightedMeshes", Pair("second", "curl")},
    // A display set by hand stays until the timeline itself shows another: keys of the value it last
    // showed leave it alone, whichever way the time is set.
    {"HandSetDisplaysAndTheirTimelines",
     kKeys + R"({"play":"show"},{"advance":0.4},{"dump":"past the switch"},{"display":"s","index":2},{"display":"t","index":2},
        {"display":"u","index":0},{"time":0},{"advance":0},{"dump":"back to the start"},{"time":0.3},{"advance":0},{"dump":"forth"},
        {"display":"s","index":2},{"advance":0.2},{"dump":"same key"},{"advance":0.5},{"dump":"round the loop"},
        {"display":"t","index":1},{"play":"show"},{"advance":0},{"dump":"started again"},{"play":"once"},{"advance":0},{"dump":"other"}]})"},
    // A one-shot set to its very end holds the pose just before it; advanced to its end it shows its last key.
    {"OneShotSetToItsEnd",
     kKeys + R"({"play":"once","times":1},{"time":1},{"advance":0},{"dump":"set to the end"},{"time":0.5},{"advance":0},{"dump":"half"},
        {"advance":0.5},{"dump":"advanced to the end"},{"time":1},{"advance":0},{"dump":"set to the end again"},
        {"time":0.96},{"advance":0},{"dump":"just before"},{"play":"show","times":2},{"advance":1},{"time":1},{"advance":0},{"dump":"two plays"}]})"},
    {"AnimationOfNoLength",
     kKeys + R"({"play":"zero"},{"dump":"started"},{"advance":0.02},{"dump":"within its frame"},{"time":0.03},{"advance":0},
        {"dump":"set"},{"advance":0.1},{"dump":"done"},{"play":"zero","times":0},{"advance":0.12},{"dump":"endless"}]})"},
};

// A DragonBones demo character: after its build (its default actions), every animation at its start, a
// third, two thirds and past its end, and a scrub to 55 % of it as a one-shot.
struct DemoCase {
    const char* name;
    const char* skeleton;
    const char* atlas;  // none: the skeleton holds its atlases
    const char* armature;
    size_t animations;  // how many of its animations, in file order
    // Animations whose scrub lands while a child armature fades into the animation its parent passed on
    // (fades are left out): their scrub is not compared.
    std::vector<std::string> fading = {};
};

std::string DemoSpec(const DemoCase& c) {
    const Json skeleton = dbtest::ReadJson(dbtest::FixtureDir() / c.skeleton);
    const Json* armature = nullptr;
    for (const Json& a : skeleton["armature"])
        if (a["name"] == c.armature) armature = &a;
    EXPECT_NE(armature, nullptr) << c.armature;
    if (!armature) return "{}";
    const double frameRate = armature->value("frameRate", skeleton.value("frameRate", 24.0));
    Json steps = Json::parse(R"([{"dump": "built"}, {"advance": 0.3}, {"dump": "default actions"}])");
    size_t count = 0;
    for (const Json& animation : armature->value("animation", Json::array())) {
        if (count++ == c.animations) break;
        const std::string name = animation["name"];
        const double length = std::max(1.0, animation.value("duration", 1.0)) / frameRate;
        steps.push_back({{"play", name}});
        steps.push_back({{"dump", name + " start"}});
        const char* labels[] = {" a third", " two thirds"};
        for (const char* label : labels) {
            steps.push_back({{"advance", length / 3}});
            steps.push_back({{"dump", name + label}});
        }
        steps.push_back({{"advance", length / 3 + 0.25}});
        steps.push_back({{"dump", name + " past its end"}});
        if (std::find(c.fading.begin(), c.fading.end(), name) != c.fading.end()) continue;
        steps.push_back({{"play", name}, {"times", 1}});
        steps.push_back({{"time", length * 0.55}});
        steps.push_back({{"advance", 0}});
        steps.push_back({{"dump", name + " scrubbed"}});
    }
    Json spec = {{"skeleton", c.skeleton}, {"armature", c.armature}, {"steps", steps}};
    if (c.atlas) spec["atlases"] = Json::array({c.atlas});
    return spec.dump();
}

const DemoCase kDemos[] = {
    // Two IK legs of two bones each and a one-bone IK on each thigh.
    {"IKLegs", "demos/mecha_1406_ske.json", "demos/mecha_1406_tex.json", "mecha_1406", 8},
    // Weapons and flames as child armatures, an attack whose last key chains its follow-up, display keys
    // that fire the weapons, events; six armatures in the file.
    {"ChildArmaturesAndChainedActions", "demos/mecha_1502b_ske.json", "demos/mecha_1502b_tex.json", "mecha_1502b", 15},
    {"ChildArmatureOfTheSameFile", "demos/mecha_1502b_ske.json", "demos/mecha_1502b_tex.json", "weapon_1502b_l", 3},
    // A child armature switched by display keys whose actions chain its animations.
    {"ChildArmatureStartedByDisplayKeys", "demos/progress_bar_ske.json", "demos/progress_bar_tex.json", "progress_bar", 1, {"idle"}},
    // 70 bones, weighted meshes and four IK constraints.
    {"ManyBonesWithIK", "demos/body_ske.json", "demos/body_tex.json", "body", 10},
    // Data of format 5.0: whole transforms per key, the older action and event keys.
    {"FiveZeroData", "demos/dragon_boy_ske.json", "demos/dragon_boy_tex.json", "DragonBoy", 4},
    {"FiveZeroChildArmatureAndEvents", "demos/animation_base_test_ske.json", "demos/animation_base_test_tex.json", "progressBar", 1, {"idle"}},
    // 117 of 135 bones on surfaces, every mesh drawn through them; its animations are of the timeline list
    // the reference does not read, so they hold the setup pose.
    {"SurfacesAndWhatHangsOnThem", "demos/shizuku_ske.json", nullptr, "shizuku", 6},
};

class DragonBonesPoseTest : public ::testing::TestWithParam<PoseCase> {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        dbtest::Factory::ResetForTests();
    }
    void TearDown() override {
        dbtest::Factory::ResetForTests();
        platform::Log::SetQuiet(false);
    }
    testsupport::TempDir dir;
};

void ExpectPosesLikeTheReference(const testsupport::TempDir& dir, const std::string& text) {
    const Json spec = Json::parse(text);
    dbtest::WriteCase(dir.path(), spec);
    Json reference = dbtest::RunPeer(dir.path());
    ASSERT_FALSE(reference.is_null());
    Json ours = dbtest::RunOurs(dir.path());
    dbtest::PoseComparison comparison(1e-3);
    comparison.Compare(reference, ours);
    for (const auto& d : comparison.differences()) ADD_FAILURE() << d;
}

TEST_P(DragonBonesPoseTest, PosesLikeTheReferenceRuntime) { ExpectPosesLikeTheReference(dir, GetParam().spec); }

INSTANTIATE_TEST_SUITE_P(Cases, DragonBonesPoseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DragonBonesDemoTest : public DragonBonesPoseTest {};

TEST_P(DragonBonesDemoTest, DemoCharactersPlayLikeTheReferenceRuntime) {
    for (const DemoCase& c : kDemos)
        if (GetParam().name == std::string(c.name)) ExpectPosesLikeTheReference(dir, DemoSpec(c));
}

std::vector<PoseCase> DemoCases() {
    std::vector<PoseCase> cases;
    for (const DemoCase& c : kDemos) cases.push_back({c.name, {}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Demos, DragonBonesDemoTest, ::testing::ValuesIn(DemoCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
