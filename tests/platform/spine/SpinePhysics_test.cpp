// Physics constraints by what they mean: a bone at rest stays put, a jump of its parent leaves it behind
// and it swings back, it comes to rest where the spring holds the wind, and the frame rate does not
// change the pose.

#include "platform/spine/SpineTestSupport.h"

#include <cmath>
#include <numbers>

#include "platform/services/Log.h"

namespace {

using namespace spinetest;

class SpinePhysics : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::SetQuiet(true); }
    void TearDown() override { platform::Log::SetQuiet(false); }
};

std::shared_ptr<sp::SkeletonData> Data(const std::function<void(Json&)>& edit = {}) {
    Json j = Json::parse(testsupport::ReadFile(Fixture("physics.json")));
    if (edit) edit(j);
    return sp::SkeletonJson({}).ReadSkeletonData(j.dump(), "physics.json");
}

// A skeleton shown frame by frame the way the skeleton animation shows it.
struct Shown {
    explicit Shown(std::shared_ptr<sp::SkeletonData> data) : skeleton(data), state(data) { skeleton.UpdateWorldTransform(); }
    void Frame(float dt) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.Update(dt);
        skeleton.UpdateWorldTransform(sp::Physics::Update);
    }
    // The hair's turn from its setup direction (straight down), in degrees.
    double HairTurn() { return std::atan2(Hair().c, Hair().a) * 180 / std::numbers::pi + 90; }
    const sp::Bone& Hair() { return *skeleton.FindBone("hair"); }
    const sp::Bone& Tail() { return *skeleton.FindBone("tail"); }
    sp::Skeleton skeleton;
    sp::AnimationState state;
};

TEST_F(SpinePhysics, ABoneAtRestStaysAtRest) {
    Shown shown(Data());
    for (int i = 0; i < 120; ++i) shown.Frame(1.0f / 60);
    const float hair[6] = {shown.Hair().a, shown.Hair().b, shown.Hair().c, shown.Hair().d, shown.Hair().worldX, shown.Hair().worldY};
    const float straightDown[6] = {0, 1, -1, 0, 0, 100};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(hair[k], straightDown[k], 1e-4) << k;
    EXPECT_NEAR(shown.Tail().worldX, 20, 1e-4);
}

// The body jumps (30, 20) at 0.099 s. The hair's tip stays behind, so the hair turns clockwise (its tip,
// below, toward −x), swings past straight down the other way, and settles; the tail, which only moves in
// x, is at first where it was in x and follows in y at once.
TEST_F(SpinePhysics, AfterItsParentJumpsItSwingsAndSettlesBack) {
    Shown shown(Data());
    shown.state.SetAnimation(0, "jump", false);
    double least = 0, most = 0;
    for (int frame = 1; frame <= 240; ++frame) {
        shown.Frame(1.0f / 60);
        if (frame == 6) {
            EXPECT_LT(shown.HairTurn(), -5) << "left behind, turned clockwise";
            EXPECT_NEAR(shown.Tail().worldX, 20, 1e-3) << "still where it was in x";
            EXPECT_NEAR(shown.Tail().worldY, 120, 1e-3) << "but up with the body";
        }
        least = std::min(least, shown.HairTurn());
        most = std::max(most, shown.HairTurn());
    }
    EXPECT_LT(least, -20);
    EXPECT_GT(most, 1) << "it swung past straight down";
    EXPECT_NEAR(shown.HairTurn(), 0, 0.01) << "and settled";
    EXPECT_NEAR(shown.Tail().worldX, 50, 0.01);
    EXPECT_NEAR(shown.Hair().worldX, 30, 1e-4) << "rotation only: the hair's root follows the body";

    Shown half(Data([](Json& j) { j["physics"][1]["mix"] = 0.5; }));
    half.state.SetAnimation(0, "jump", false);
    for (int frame = 1; frame <= 6; ++frame) half.Frame(1.0f / 60);
    EXPECT_NEAR(half.Tail().worldX, 35, 1e-3) << "half of the lag shown";
}

// The simulation steps at the constraint's own rate (60 a second here) whatever the frames are: after
// 1 s the pose at 30 frames a second is the pose at 60.
TEST_F(SpinePhysics, TheSamePoseAt30And60FramesASecond) {
    Shown slow(Data()), fast(Data());
    slow.state.SetAnimation(0, "jump", false);
    fast.state.SetAnimation(0, "jump", false);
    for (int i = 0; i < 30; ++i) slow.Frame(1.0f / 30);
    for (int i = 0; i < 60; ++i) fast.Frame(1.0f / 60);
    EXPECT_GT(std::fabs(fast.HairTurn()), 0.5) << "still swinging at 1 s";
    for (const char* name : {"hair", "tail"}) {
        const sp::Bone& s = *slow.skeleton.FindBone(name);
        const sp::Bone& f = *fast.skeleton.FindBone(name);
        const float a[6] = {s.a, s.b, s.c, s.d, s.worldX, s.worldY}, b[6] = {f.a, f.b, f.c, f.d, f.worldX, f.worldY};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(a[k], b[k], 1e-3) << name << " value " << k;
    }
}

// Wind of 0.5 (50 skeleton units at the reference scale of 100) across the hanging hair (40 long,
// strength 100) settles it turned θ with 100θ = 50 cos θ / 40: the spring holds the push.
TEST_F(SpinePhysics, WindPushesTheHairUntilTheSpringHoldsIt) {
    Shown shown(Data());
    shown.skeleton.FindPhysicsConstraint("swing")->wind = 0.5f;
    for (int i = 0; i < 600; ++i) shown.Frame(1.0f / 60);
    double theta = 0;
    for (int i = 0; i < 10; ++i) theta = 50 * std::cos(theta) / 40 / 100;
    EXPECT_NEAR(shown.HairTurn(), theta * 180 / std::numbers::pi, 1e-3);
    EXPECT_GT(shown.Hair().worldX + shown.Hair().a * 40, 0) << "its tip blown toward +x";
}

// The physics keys: wind along its curve, mass (kept as its inverse), and a reset that drops the swing:
// the frame it is passed in shows the bone as its parents have it.
TEST_F(SpinePhysics, PhysicsTimelinesSetValuesAndReset) {
    Shown shown(Data());
    shown.state.SetAnimation(0, "jump", false);
    shown.state.SetAnimation(1, "gusts", false);
    const sp::PhysicsConstraint& swing = *shown.skeleton.FindPhysicsConstraint("swing");
    bool reset = false;
    for (int frame = 1; frame <= 40; ++frame) {
        const double before = shown.HairTurn();
        shown.Frame(1.0f / 60);
        if (frame == 15) {
            EXPECT_NEAR(swing.wind, 0.5f, 1e-3);
            EXPECT_FLOAT_EQ(swing.massInverse, 0.5f);
        }
        if (frame > 6 && std::fabs(before) > 1 && std::fabs(shown.HairTurn()) < 1e-4) reset = frame >= 30 && frame <= 31;
    }
    EXPECT_TRUE(reset) << "the swing dropped at 0.5 s";
}

}  // namespace
