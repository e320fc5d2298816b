// Our runtime against the reference runtime: the same files and steps give the same bone matrices, slot
// displays, colours, draw order and drawn geometry, each number within 1e-3.
#include <gtest/gtest.h>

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

TEST_P(DragonBonesPoseTest, PosesLikeTheReferenceRuntime) {
    const Json spec = Json::parse(GetParam().spec);
    dbtest::WriteCase(dir.path(), spec);
    Json reference = dbtest::RunPeer(dir.path());
    ASSERT_FALSE(reference.is_null());
    Json ours = dbtest::RunOurs(dir.path());
    dbtest::PoseComparison comparison(1e-3);
    comparison.Compare(reference, ours);
    for (const auto& d : comparison.differences()) ADD_FAILURE() << d;
}

INSTANTIATE_TEST_SUITE_P(Cases, DragonBonesPoseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
