// Our Spine runtime against the independent pose model: the same skeleton and steps, every bone matrix,
// slot and drawn vertex within 1e-3 after every step.

#include "platform/spine/SpineTestSupport.h"

#include "platform/services/Log.h"

namespace {

using namespace spinetest;

struct PoseCase {
    const char* name;
    const char* skeleton;
    const char* atlas;
    const char* steps;
};

// Step vocabulary: see tests/peers/spine_pose.py.
const PoseCase kCases[] = {
    {"InheritModes", "inherit.json", "shapes.atlas",
     R"([{"op":"apply"},{"op":"set_animation","track":0,"name":"sway","loop":true},{"op":"update","dt":0.3},{"op":"apply"},
        {"op":"update","dt":0.45},{"op":"apply"},{"op":"update","dt":0.5},{"op":"apply"}])"},
    {"ScaleSignKeptThroughAMix", "inherit.json", "shapes.atlas",
     R"([{"op":"set_animation","track":0,"name":"sway","loop":true},{"op":"update","dt":0.3},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"flip","loop":true},{"op":"mix_duration","track":0,"value":0.4},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.15},{"op":"apply"},
        {"op":"update","dt":0.2},{"op":"apply"}])"},
    {"LoopAndOneShotPastTheirEnd", "hero.json", "hero.atlas",
     R"([{"op":"set_skin","name":"red"},{"op":"slots_setup_pose"},{"op":"set_animation","track":0,"name":"idle","loop":true},
        {"op":"update","dt":0.4},{"op":"apply"},{"op":"update","dt":0.9},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"walk","loop":false},{"op":"update","dt":1.0},{"op":"apply"},
        {"op":"update","dt":0.5},{"op":"apply"}])"},
    {"ScrubByTrackTimeAtTimeScaleZero", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"walk","loop":false},{"op":"time_scale","track":0,"value":0},
        {"op":"track_time","track":0,"value":0.3},{"op":"update","dt":0},{"op":"apply"},
        {"op":"track_time","track":0,"value":0.8},{"op":"update","dt":0},{"op":"apply"},
        {"op":"track_time","track":0,"value":0},{"op":"update","dt":0},{"op":"apply"},{"op":"update","dt":0.5},{"op":"apply"}])"},
    {"CrossFadeThroughTheMix", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"update","dt":0.2},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"walk","loop":true},{"op":"mix_duration","track":0,"value":0.5},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.15},{"op":"apply"},{"op":"update","dt":0.2},{"op":"apply"},
        {"op":"update","dt":0.2},{"op":"apply"},{"op":"update","dt":0.1},{"op":"apply"}])"},
    {"EntryReplacedMidMix", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"update","dt":0.1},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"walk","loop":true},{"op":"mix_duration","track":0,"value":0.4},
        {"op":"update","dt":0.2},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"turn","loop":false},{"op":"mix_duration","track":0,"value":0.3},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.15},{"op":"apply"},
        {"op":"update","dt":0.3},{"op":"apply"}])"},
    {"RotationMixKeepsItsWayRound", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"update","dt":0.1},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"turn","loop":false},{"op":"mix_duration","track":0,"value":0.7},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.15},{"op":"apply"},{"op":"update","dt":0.15},{"op":"apply"},
        {"op":"update","dt":0.15},{"op":"apply"},{"op":"update","dt":0.2},{"op":"apply"}])"},
    {"TwoLayeredTracks", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"set_animation","track":1,"name":"wave","loop":false},
        {"op":"update","dt":0.05},{"op":"apply"},{"op":"update","dt":0.2},{"op":"apply"},{"op":"update","dt":0.2},{"op":"apply"},
        {"op":"update","dt":0.3},{"op":"apply"},
        {"op":"set_animation","track":1,"name":"wave","loop":true},{"op":"mix_duration","track":1,"value":0.2},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.15},{"op":"apply"}])"},
    {"ClearTracksThenSetupPose", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"walk","loop":true},{"op":"set_animation","track":1,"name":"blink","loop":false},
        {"op":"update","dt":0.3},{"op":"apply"},{"op":"clear_tracks"},{"op":"update","dt":0.1},{"op":"apply"},
        {"op":"setup_pose"},{"op":"apply"}])"},
    {"SkinSwitchWithLinkedMeshes", "hero.json", "hero.atlas",
     R"([{"op":"set_skin","name":"red"},{"op":"slots_setup_pose"},{"op":"set_animation","track":0,"name":"bend","loop":true},
        {"op":"update","dt":0.3},{"op":"apply"},{"op":"set_skin","name":"blue"},{"op":"apply"},{"op":"slots_setup_pose"},
        {"op":"update","dt":0.2},{"op":"apply"},{"op":"update","dt":0.35},{"op":"apply"},{"op":"set_skin","name":"red"},{"op":"apply"}])"},
    {"DeformedWeightedMeshMixedOut", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"bend","loop":true},{"op":"update","dt":0.25},{"op":"apply"},
        {"op":"update","dt":0.2},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"walk","loop":true},{"op":"mix_duration","track":0,"value":0.3},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.3},{"op":"apply"},{"op":"update","dt":0.1},{"op":"apply"}])"},
    {"SteppedAndBezierCurves", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"update","dt":0.07},{"op":"apply"},
        {"op":"update","dt":0.21},{"op":"apply"},{"op":"update","dt":0.33},{"op":"apply"},
        {"op":"set_animation","track":1,"name":"walk","loop":true},{"op":"update","dt":0.13},{"op":"apply"},
        {"op":"update","dt":0.3},{"op":"apply"},{"op":"update","dt":0.12},{"op":"apply"}])"},
    {"AttachmentsColoursAndDrawOrder", "hero.json", "hero.atlas",
     R"([{"op":"set_skin","name":"blue"},{"op":"slots_setup_pose"},{"op":"set_animation","track":0,"name":"blink","loop":false},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.16},{"op":"apply"},
        {"op":"set_animation","track":1,"name":"shuffle","loop":true},{"op":"update","dt":0.2},{"op":"apply"},
        {"op":"update","dt":0.3},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"mix_duration","track":0,"value":0.2},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.3},{"op":"apply"},{"op":"slots_setup_pose"},{"op":"apply"}])"},
    {"NeverAppliedEntryIsReplaced", "hero.json", "hero.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"update","dt":0.3},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"turn","loop":true},{"op":"mix_duration","track":0,"value":0.5},
        {"op":"set_animation","track":0,"name":"walk","loop":true},{"op":"mix_duration","track":0,"value":0.5},
        {"op":"update","dt":0.2},{"op":"apply"},{"op":"bones_setup_pose"},{"op":"update","dt":0.1},{"op":"apply"}])"},
};

void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class SpinePose : public ::testing::TestWithParam<PoseCase> {
protected:
    void SetUp() override { platform::Log::SetQuiet(true); }
    void TearDown() override { platform::Log::SetQuiet(false); }
};

TEST_P(SpinePose, MatchesTheModelAfterEveryStep) {
    const PoseCase& c = GetParam();
    const Json steps = Json::parse(c.steps);
    const Json model = RunModel(c.skeleton, c.atlas, steps);
    ASSERT_EQ(model.size(), steps.size());

    auto data = LoadData(c.skeleton, c.atlas);
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    skeleton.UpdateWorldTransform();
    for (size_t i = 0; i < steps.size(); ++i) {
        RunStep(steps[i], skeleton, state);
        ExpectPose(model[i], skeleton, std::string(c.name) + " step " + std::to_string(i) + " " + steps[i].dump());
        if (HasFatalFailure() || HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinePose, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
