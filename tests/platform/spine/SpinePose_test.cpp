// Our Spine runtime against the independent pose model: the same skeleton and steps, every bone matrix,
// slot and drawn vertex within 1e-3 after every step.

#include "platform/spine/SpineTestSupport.h"

#include "platform/services/Log.h"

namespace {

using namespace spinetest;

// One row of the case table: the fixture files to load and the steps to play on them. Its members
// point at string literals, so copying a row copies only pointers and the text outlives the tests.
struct PoseCase {
    // This also becomes the last part of the test's name, so it must be unique in the table and
    // hold only letters, digits and underscores, as GoogleTest requires of parameter names.
    const char* name;
    // File names inside the Spine fixture directory. The model and the runtime are both given the
    // same two names, so a difference in pose cannot come from different input.
    const char* skeleton;
    const char* atlas;
    // A JSON array of step objects, parsed when the test runs. A typing error here therefore shows
    // up as a parse exception in that one case, not when compiling.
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
    // walk's arm passes through idle's 160 degrees at half the mix; its wrist crosses half a turn from idle's.
    {"CrossFadePassingThroughTheOldRotation", "mixes.json", "shapes.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"update","dt":0.1},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"walk","loop":true},{"op":"mix_duration","track":0,"value":1},
        {"op":"update","dt":0.25},{"op":"apply"},{"op":"update","dt":0.25},{"op":"apply"},{"op":"update","dt":0.25},{"op":"apply"},
        {"op":"update","dt":0.25},{"op":"apply"},{"op":"update","dt":0.3},{"op":"apply"}])"},
    // jump keys the glow's alpha and the body's x only: idle's rgb and y go back to the setup pose.
    {"AlphaOnlyAnimationReplacingAnRgbaOne", "mixes.json", "shapes.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"update","dt":0.2},{"op":"apply"},
        {"op":"set_animation","track":0,"name":"jump","loop":true},{"op":"mix_duration","track":0,"value":0.4},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.2},{"op":"apply"},{"op":"update","dt":0.2},{"op":"apply"},
        {"op":"update","dt":0.1},{"op":"apply"},{"op":"update","dt":0.3},{"op":"apply"}])"},
    {"AlphaOnlyAnimationOnATrackAbove", "mixes.json", "shapes.atlas",
     R"([{"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"set_animation","track":1,"name":"jump","loop":false},
        {"op":"update","dt":0.2},{"op":"apply"},{"op":"set_animation","track":0,"name":"walk","loop":true},
        {"op":"mix_duration","track":0,"value":0.3},{"op":"update","dt":0.2},{"op":"apply"},{"op":"update","dt":0.2},{"op":"apply"},
        {"op":"update","dt":0.2},{"op":"apply"}])"},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as PoseCase. Without it a failing case would be described by the raw bytes
// of its four pointers.
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

// The fixture serves both the table-driven test and the one worked by hand. Only the former has a
// parameter, so GetParam must not be called from SetUp, TearDown or a TEST_F body.
class SpinePose : public ::testing::TestWithParam<PoseCase> {
protected:
    // Quiet is a setting of the whole process, not of this fixture, so each test that turns it on
    // has to turn it off again.
    void SetUp() override { platform::Log::SetQuiet(true); }
    // GoogleTest runs TearDown after a failed assertion in the test body as well, so an early
    // return there does not leave the log quiet for the tests that follow.
    void TearDown() override { platform::Log::SetQuiet(false); }
};

// The model plays the whole list first and hands back one state per step; the runtime then plays
// the same list step by step and is compared with the state of the same index. Comparing after
// every step, and not just at the end, shows which step first parted the two.
TEST_P(SpinePose, MatchesTheModelAfterEveryStep) {
    const PoseCase& c = GetParam();
    const Json steps = Json::parse(c.steps);
    const Json model = RunModel(c.skeleton, c.atlas, steps);
    // RunModel returns an empty array when the peer process fails, so this check also ends the
    // test before model[i] is indexed. It is an ASSERT because the loop below relies on equal
    // lengths.
    ASSERT_EQ(model.size(), steps.size());

    // No textures are passed, so LoadData makes blank ones: poses, vertices and texture
    // coordinates are compared here, not pixels.
    auto data = LoadData(c.skeleton, c.atlas);
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    // Most cases open with steps that do not apply anything, yet ExpectPose reads world matrices
    // after those too. This gives the bones their setup-pose matrices before the first comparison.
    skeleton.UpdateWorldTransform();
    // One skeleton and one state live through all the steps, so mixes, track times and held values
    // carry over from step to step as they do in the model.
    for (size_t i = 0; i < steps.size(); ++i) {
        RunStep(steps[i], skeleton, state);
        // The label holds the case, the step's index from 0 and the step itself as JSON, enough to
        // find the place in the table from the failure text alone.
        ExpectPose(model[i], skeleton, std::string(c.name) + " step " + std::to_string(i) + " " + steps[i].dump());
        // A failed ASSERT inside ExpectPose returns only from ExpectPose, so the loop has to ask
        // for failures itself. Stopping at the first bad step keeps later ones, which build on the
        // same wrong pose, from burying it.
        if (HasFatalFailure() || HasFailure()) break;
    }
}

// The two mixes above, worked by hand.
TEST_F(SpinePose, MixedRotationsAndHeldColoursWorkedByHand) {
    // The expected numbers here come from arithmetic on the fixture's keys and not from the model,
    // so a mistake shared by the model and the runtime would still be caught.
    auto data = LoadData("mixes.json", "shapes.atlas");
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    // idle has to be applied once before walk replaces it, so that the mix starts from an entry
    // that has already posed the arm.
    state.SetAnimation(0, "idle", true);
    state.Update(0.1f);
    state.Apply(skeleton);
    // SetAnimation returns the new entry and the duration is set on that entry before the next
    // Update. With a duration of 1 s, each 0.25 s step below moves the mix on by exactly a
    // quarter.
    state.SetAnimation(0, "walk", true)->SetMixDuration(1);
    // idle holds 160 under walk's 170, 160 and 150 at a quarter, half and three quarters of the mix: at half
    // the difference is 0, and so is the turn (a turn kept from the quarter would show 165).
    const float arm[] = {162.5f, 160, 152.5f};
    // Each value is idle's angle plus the mix share of the difference: 160 + 0.25 × (170 − 160) =
    // 162.5, then 160 + 0.5 × 0 = 160, then 160 + 0.75 × (150 − 160) = 152.5.
    for (float expected : arm) {
        state.Update(0.25f);
        state.Apply(skeleton);
        // rotation is the bone's local value, which Apply writes, so no world transform is needed
        // before reading it.
        EXPECT_NEAR(skeleton.FindBone("arm")->rotation, expected, 1e-4);
    }

    // A second skeleton and state on the same data start from the setup pose, so nothing the arm
    // check posed or mixed can reach the colour check.
    sp::Skeleton other(data);
    sp::AnimationState fade(data);
    fade.SetAnimation(0, "idle", true);
    fade.Update(0.2f);
    fade.Apply(other);
    fade.SetAnimation(0, "jump", true)->SetMixDuration(0.4f);
    // Six steps of 0.1 s come to 0.6 s, past the 0.4 s mix, and jump, which is 0.5 s long and
    // loops, is then 0.1 s into its second round.
    for (int i = 0; i < 6; ++i) {
        fade.Update(0.1f);
        fade.Apply(other);
    }
    // This has to hold before the colours mean anything: while idle was still mixing out, its tint
    // would still have a share in rgb. It is an ASSERT so that the checks below do not fail for
    // that reason.
    ASSERT_EQ(fade.GetCurrent(0)->mixingFrom(), nullptr) << "idle has mixed out";
    const sp::Slot& glow = *other.FindSlot("glow");
    EXPECT_FLOAT_EQ(glow.color.r, 1);  // the setup rgb, not idle's tint
    EXPECT_FLOAT_EQ(glow.color.g, 1);
    EXPECT_FLOAT_EQ(glow.color.b, 1);
    // The key runs from 0.5 to 0.9 over 0.5 s, so at 0.1 s it gives 0.5 + 0.4 × 0.2 = 0.58. A near
    // comparison is used because the track time is a sum of float steps.
    EXPECT_NEAR(glow.color.a, 0.5f + 0.4f * (0.6f - 0.5f) / 0.5f, 1e-5);  // jump's alpha, looped to 0.1 s
    EXPECT_FLOAT_EQ(other.FindBone("body")->y, 6);  // the setup y, not idle's
}

// Every row of kCases becomes its own test, such as
// Cases/SpinePose.MatchesTheModelAfterEveryStep/InheritModes, so a new row needs no other change
// and can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, SpinePose, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
