// Constraints by what they mean: where the bones end up, worked out by hand from the geometry, and the
// order the skeleton updates in.

#include "platform/spine/SpineTestSupport.h"

#include <cmath>
#include <numbers>

#include "platform/services/Log.h"
#include "platform/spine/SpineError.h"

namespace {

using namespace spinetest;

constexpr double kPi = std::numbers::pi;

class SpineConstraints : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::SetQuiet(true); }
    void TearDown() override { platform::Log::SetQuiet(false); }
};

// Skeleton data from a fixture, changed by `edit` first; no atlas (these skeletons draw nothing).
std::shared_ptr<sp::SkeletonData> Data(const std::string& fixture, const std::function<void(Json&)>& edit = {}) {
    Json j = Json::parse(testsupport::ReadFile(Fixture(fixture)));
    if (edit) edit(j);
    return sp::SkeletonJson({}).ReadSkeletonData(j.dump(), fixture);
}

struct Point {
    double x, y;
};
Point Origin(const sp::Bone& b) { return {b.worldX, b.worldY}; }
// Where a bone ends: its length along its x axis.
Point Tip(const sp::Bone& b) { return {b.worldX + b.a * b.data().length, b.worldY + b.c * b.data().length}; }
double Distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }
double Degrees(double radians) { return radians * 180 / kPi; }
double WorldAngle(const sp::Bone& b) { return Degrees(std::atan2(b.c, b.a)); }
double Wrap(double degrees) { return degrees - 360 * std::round(degrees / 360); }

// ---- update order ------------------------------------------------------------------------------------------

// A constraint comes after what it reads and the bones it moves; the bones under a constrained bone come
// again after it; skin constraints take part only with their skin; a cycle between constraints ends.
TEST_F(SpineConstraints, TheUpdateOrderFollowsTheConstraintsAndTheSkin) {
    auto data = sp::SkeletonJson({}).ReadSkeletonData(R"({"skeleton": {"spine": "4.2.1"},
      "bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "a"}, {"name": "c", "parent": "b"},
                {"name": "t", "parent": "root"}, {"name": "extra", "parent": "root", "skin": true}],
      "ik": [{"name": "reach", "order": 2, "bones": ["b"], "target": "t"},
             {"name": "worn", "order": 3, "skin": true, "bones": ["c"], "target": "extra"}],
      "transform": [{"name": "carry", "order": 1, "bones": ["t"], "target": "a"}],
      "skins": [{"name": "default"}, {"name": "gear", "bones": ["extra"], "ik": ["worn"]}]})");
    sp::Skeleton skeleton(data);
    EXPECT_EQ(skeleton.UpdateOrder(), (std::vector<std::string>{"bone root", "bone a", "bone t", "transform carry", "bone b",
                                                                 "ik reach", "bone c"}));
    skeleton.SetSkin("gear");
    EXPECT_EQ(skeleton.UpdateOrder(), (std::vector<std::string>{"bone root", "bone a", "bone t", "transform carry", "bone b",
                                                                 "ik reach", "bone extra", "bone c", "ik worn"}));

    // Each moves the other's target: both still run once.
    auto cycle = sp::SkeletonJson({}).ReadSkeletonData(R"({"skeleton": {"spine": "4.2.1"},
      "bones": [{"name": "root"}, {"name": "p", "parent": "root", "length": 5}, {"name": "q", "parent": "root", "x": 9}],
      "ik": [{"name": "one", "bones": ["p"], "target": "q"}],
      "transform": [{"name": "two", "order": 1, "bones": ["q"], "target": "p", "mixRotate": 0}]})");
    sp::Skeleton looped(cycle);
    EXPECT_EQ(looped.UpdateOrder(), (std::vector<std::string>{"bone root", "bone q", "bone p", "ik one", "transform two"}));
    looped.UpdateWorldTransform();
    EXPECT_NEAR(looped.FindBone("q")->worldX, 0, 1e-4) << "q taken to p's origin after p turned to it";
}

// What an earlier constraint does is what a later one sees: the leg reaches the foot where the transform
// constraint put it, not where its own bones would have it.
TEST_F(SpineConstraints, ALaterConstraintSeesWhatAnEarlierOneDid) {
    auto data = Data("ik.json", [](Json& j) {
        j["bones"].push_back({{"name", "mark"}, {"parent", "root"}, {"x", 20}, {"y", 40}});
        j["transform"] = Json::parse(R"([{"name": "place", "order": -1, "bones": ["foot"], "target": "mark", "mixRotate": 0}])");
    });
    sp::Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(Tip(*skeleton.FindBone("shin")).x, 20, 1e-3);
    EXPECT_NEAR(Tip(*skeleton.FindBone("shin")).y, 40, 1e-3);
}

// The applied pose read back from a world transform gives that world transform again, in every inherit
// mode, mirrored and flattened parents too; and the rotation that points a bone's x axis a given way does.
TEST_F(SpineConstraints, AppliedPosesRoundTripInEveryInheritMode) {
    auto data = LoadData("inherit.json", "shapes.atlas");
    sp::Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    for (sp::Bone& b : skeleton.bones()) {
        const float world[6] = {b.a, b.b, b.c, b.d, b.worldX, b.worldY};
        b.UpdateAppliedTransform();
        b.UpdateWorldTransformFromApplied();
        const float again[6] = {b.a, b.b, b.c, b.d, b.worldX, b.worldY};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(again[k], world[k], 1e-4) << b.data().name << " value " << k;
    }
    for (sp::Bone& b : skeleton.bones()) {
        // A flattened axis, its own or its parent's, points only one way.
        const sp::Bone* p = b.parent();
        if (b.WorldScaleX() < 0.001f || (p && std::fabs(p->a * p->d - p->b * p->c) < 0.001f)) continue;
        for (float want : {-170.0f, -35.0f, 0.0f, 80.0f, 135.0f}) {
            b.UpdateWorldTransformWith(b.ax, b.ay, b.AppliedRotationFor(want), b.ascaleX, b.ascaleY, b.ashearX, b.ashearY);
            EXPECT_NEAR(Wrap(WorldAngle(b) - want), 0, 1e-3) << b.data().name << " to " << want;
        }
    }
}

// ---- IK -----------------------------------------------------------------------------------------------------

// The leg (hip at (0, 100), thigh 50, shin 40) reaching the foot: where its tip and knee are for each
// setting, worked out with the law of cosines.
TEST_F(SpineConstraints, TwoBoneIkReachesBendsStretchesAndSoftens) {
    const Point hip{0, 100};
    const struct {
        const char* name;
        Point foot;
        bool bendPositive, stretch;
        float softness;
        double tipFromHip;  // how far from the hip the tip ends, on the line to the foot
        double thighScale;
    } cases[] = {
        {"reachable, bending positive", {30, 30}, true, false, 0, std::hypot(30, 70), 1},
        {"reachable, bending negative", {30, 30}, false, false, 0, std::hypot(30, 70), 1},
        {"out of reach: straight at it", {0, -20}, true, false, 0, 90, 1},
        {"out of reach, stretched to it", {0, -20}, true, true, 0, 120, 120.0 / 90},
        {"short of the soft zone", {0, 30}, true, false, 10, 70, 1},
        // 5 into the last 10 of reach: 80 + 5 − 5²/40.
        {"in the soft zone", {0, 15}, true, false, 10, 84.375, 1},
        {"at reach + softness: just straight", {0, 0}, true, false, 10, 90, 1},
    };
    for (const auto& c : cases) {
        auto data = Data("ik.json", [&](Json& j) {
            j["bones"][4]["x"] = c.foot.x, j["bones"][4]["y"] = c.foot.y;
            j["ik"][0]["bendPositive"] = c.bendPositive;
            j["ik"][0]["stretch"] = c.stretch;
            j["ik"][0]["softness"] = c.softness;
        });
        sp::Skeleton skeleton(data);
        skeleton.UpdateWorldTransform();
        const sp::Bone& thigh = *skeleton.FindBone("thigh");
        const sp::Bone& shin = *skeleton.FindBone("shin");
        const Point tip = Tip(shin), knee = Origin(shin);
        const double d = Distance(hip, c.foot);
        const Point expected{hip.x + (c.foot.x - hip.x) / d * c.tipFromHip, hip.y + (c.foot.y - hip.y) / d * c.tipFromHip};
        EXPECT_NEAR(tip.x, expected.x, 1e-3) << c.name;
        EXPECT_NEAR(tip.y, expected.y, 1e-3) << c.name;
        EXPECT_NEAR(Distance(hip, knee), 50 * c.thighScale, 1e-3) << c.name;
        EXPECT_NEAR(thigh.ascaleX, c.thighScale, 1e-4) << c.name;
        if (c.tipFromHip < 89.99) {
            // A positive bend turns the shin counter-clockwise from the thigh, which puts the knee on the
            // right of the line from hip to foot (seen along it).
            const double side = (c.foot.x - hip.x) * (knee.y - hip.y) - (c.foot.y - hip.y) * (knee.x - hip.x);
            EXPECT_EQ(side < 0, c.bendPositive) << c.name;
            EXPECT_EQ(shin.arotation > 0, c.bendPositive) << c.name;
        }
    }
}

// The mix blends each bone's own rotation toward the solved one: at 0.5 both are halfway; at 0 the pose
// is untouched.
TEST_F(SpineConstraints, IkMixBlendsEachBonesRotation) {
    auto solved = [](float mix) {
        auto data = Data("ik.json", [&](Json& j) { j["ik"][0]["mix"] = mix; });
        auto skeleton = std::make_unique<sp::Skeleton>(data);
        skeleton->UpdateWorldTransform();
        return std::pair{skeleton->FindBone("thigh")->arotation, skeleton->FindBone("shin")->arotation};
    };
    const auto [thighFk, shinFk] = solved(0);
    EXPECT_FLOAT_EQ(thighFk, -90);
    EXPECT_FLOAT_EQ(shinFk, 0);
    const auto [thighIk, shinIk] = solved(1);
    const auto [thighHalf, shinHalf] = solved(0.5f);
    EXPECT_NEAR(thighHalf, (thighFk + thighIk) / 2, 1e-3);
    EXPECT_NEAR(shinHalf, (shinFk + shinIk) / 2, 1e-3);
}

// One bone points its x axis at the target; compress and stretch scale it to reach (uniform: both axes).
TEST_F(SpineConstraints, OneBoneIkPointsCompressesAndStretches) {
    const Point shoulder{-100, 0};
    const struct {
        Point aim;
        bool compress, stretch, uniform;
        double scaleX, scaleY;
    } cases[] = {
        {{-60, 30}, false, false, false, 1, 1},                 // 50 away: no scale asked for
        {{-60, 30}, false, true, false, 50.0 / 20, 1},          // stretched to 50
        {{-60, 30}, true, false, false, 1, 1},                  // too far to compress
        {{-90, 0}, true, false, true, 10.0 / 20, 10.0 / 20},    // 10 away: compressed, both axes
        {{-90, 0}, false, true, false, 1, 1},                   // too near to stretch
    };
    for (const auto& c : cases) {
        auto data = Data("ik.json", [&](Json& j) {
            j["bones"][7]["x"] = c.aim.x, j["bones"][7]["y"] = c.aim.y;
            j["ik"][1]["compress"] = c.compress, j["ik"][1]["stretch"] = c.stretch, j["ik"][1]["uniform"] = c.uniform;
        });
        sp::Skeleton skeleton(data);
        skeleton.UpdateWorldTransform();
        const sp::Bone& arm = *skeleton.FindBone("arm");
        EXPECT_NEAR(WorldAngle(arm), Degrees(std::atan2(c.aim.y - shoulder.y, c.aim.x - shoulder.x)), 1e-3);
        EXPECT_NEAR(arm.ascaleX, c.scaleX, 1e-4);
        EXPECT_NEAR(arm.ascaleY, c.scaleY, 1e-4);
        if (c.scaleX != 1) {
            EXPECT_NEAR(Tip(arm).x, c.aim.x, 1e-3) << "the tip reaches the target";
            EXPECT_NEAR(Tip(arm).y, c.aim.y, 1e-3);
        }
    }
}

// The ik timeline keys the mix along its curve and switches the bend direction at its key. The mix's
// Bezier from 0 to 1 with handles (0.1, 0.5) and (0.2, 1) passes, at half its parameter, time
// 0.375·0.1 + 0.375·0.2 + 0.125 = 0.2375 at value 0.375·0.5 + 0.375 + 0.125 = 0.6875.
TEST_F(SpineConstraints, IkTimelinesKeyTheMixAndTheBend) {
    auto data = Data("ik.json");
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    state.SetAnimation(0, "lift", false);
    const sp::IkConstraint& leg = *skeleton.FindIkConstraint("leg");
    state.Update(0.2375f);
    state.Apply(skeleton);
    EXPECT_NEAR(leg.mix, 0.6875f, 1e-4);
    EXPECT_EQ(leg.bendDirection, 1);
    state.Update(0.8f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(leg.mix, 1);
    EXPECT_EQ(leg.bendDirection, -1);
    skeleton.SetToSetupPose();
    EXPECT_EQ(leg.bendDirection, 1) << "back to the setup's bend";
}

// ---- transform constraints ---------------------------------------------------------------------------------

// The target (at (40, 10), turned 30°, scaled 2 by 1.5, y sheared 10°) with offsets (15°, (6, −4), +0.5,
// +0.25, 5°). World: the follower (at (−20, 5), turned −10°) goes toward the target's world transform plus
// the offsets (absolute) or adds it to its own (relative). Local: the same with the applied local values,
// on a bone whose parent is turned 90°, so local and world differ.
TEST_F(SpineConstraints, TransformConstraintsInWorldAndLocalAbsoluteAndRelative) {
    const double r30 = 30 * kPi / 180, r130 = 130 * kPi / 180;
    // The target's point at the offset: its origin plus 6 along its x axis and −4 along its y axis.
    const Point offsetPoint{40 + 6 * 2 * std::cos(r30) - 4 * 1.5 * std::cos(r130), 10 + 6 * 2 * std::sin(r30) - 4 * 1.5 * std::sin(r130)};
    for (bool local : {false, true})
        for (bool relative : {false, true})
            for (float mix : {1.0f, 0.5f}) {
                SCOPED_TRACE(std::string(local ? "local" : "world") + (relative ? " relative" : " absolute") + " mix " + std::to_string(mix));
                auto data = Data("transform.json", [&](Json& j) {
                    Json& c = j["transform"][0];
                    c["local"] = local, c["relative"] = relative;
                    for (const char* m : {"mixRotate", "mixX", "mixScaleX", "mixShearY"}) c[m] = mix;
                    if (local) c["bones"] = {"held"};
                });
                sp::Skeleton skeleton(data);
                skeleton.UpdateWorldTransform();
                const double m = mix;
                if (local) {
                    // The held bone's own (x 5, 20°, scale 1 by 0.5, no shear) against the target's local values.
                    const sp::Bone& b = *skeleton.FindBone("held");
                    const double x = relative ? 5 + 46 * m : 5 + (46 - 5) * m;
                    const double y = relative ? 0 + 6 * m : 0 + 6 * m;
                    const double rotation = relative ? 20 + 45 * m : 20 + (45 - 20) * m;
                    const double sx = relative ? 1 * ((2 - 1 + 0.5) * m + 1) : 1 + (2.5 - 1) * m;
                    const double sy = relative ? 0.5 * ((1.5 - 1 + 0.25) * m + 1) : 0.5 + (1.75 - 0.5) * m;
                    EXPECT_NEAR(b.ax, x, 1e-4);
                    EXPECT_NEAR(b.ay, y, 1e-4);
                    EXPECT_NEAR(b.arotation, rotation, 1e-3);
                    EXPECT_NEAR(b.ascaleX, sx, 1e-4);
                    EXPECT_NEAR(b.ascaleY, sy, 1e-4);
                    EXPECT_NEAR(b.ashearY, 15 * m, 1e-3);
                    // And the world follows from them: the parent at (100, 0) turned 90° maps (x, y) to (100 − y, x).
                    EXPECT_NEAR(b.worldX, 100 - y, 1e-3);
                    EXPECT_NEAR(b.worldY, x, 1e-3);
                    continue;
                }
                const sp::Bone& b = *skeleton.FindBone("follower");
                const Point origin = relative ? Point{-20 + offsetPoint.x * m, 5 + offsetPoint.y * m}
                                              : Point{-20 + (offsetPoint.x + 20) * m, 5 + (offsetPoint.y - 5) * m};
                const double rotation = relative ? -10 + 45 * m : -10 + (45 + 10) * m;
                const double sx = relative ? (2 - 1 + 0.5) * m + 1 : 1 + (2.5 - 1) * m;
                const double sy = relative ? (1.5 - 1 + 0.25) * m + 1 : 1 + (1.75 - 1) * m;
                // The angle from the x axis to the y axis: 90° without shear, the target's 100° + 5°.
                const double between = relative ? 90 + 15 * m : 90 + (105 - 90) * m;
                EXPECT_NEAR(b.worldX, origin.x, 1e-3);
                EXPECT_NEAR(b.worldY, origin.y, 1e-3);
                EXPECT_NEAR(Wrap(WorldAngle(b) - rotation), 0, 1e-3);
                EXPECT_NEAR(std::hypot(b.a, b.c), sx, 1e-4);
                EXPECT_NEAR(std::hypot(b.b, b.d), sy, 1e-4);
                EXPECT_NEAR(Wrap(Degrees(std::atan2(b.d, b.b)) - WorldAngle(b) - between), 0, 1e-3);
            }
}

// The transform timeline keys the six mixes, mixY following mixX and mixScaleY mixScaleX where a key
// leaves them out.
TEST_F(SpineConstraints, TransformTimelinesKeyTheSixMixes) {
    auto data = Data("transform.json");
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    state.SetAnimation(0, "fade", false);
    state.Update(0.5f);
    state.Apply(skeleton);
    const sp::TransformConstraint& c = *skeleton.FindTransformConstraint("copy");
    const float expected[6] = {0.1f, 0.2f, 0.7f, 0.3f, 0.8f, 0.4f};  // halfway from the first key to the second
    const float got[6] = {c.mixRotate, c.mixX, c.mixY, c.mixScaleX, c.mixScaleY, c.mixShearY};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], 1e-5) << i;
}

// ---- path constraints --------------------------------------------------------------------------------------

// Three bones of length 20 on a closed square path (corners (0, 0), (100, 0), (100, 100), (0, 100), in that
// order; 400 round), at the position and spacing asked, turned as asked.
TEST_F(SpineConstraints, BonesGoAlongThePathAtTheSpacingAsked) {
    const struct {
        const char* name;
        const char *positionMode, *spacingMode, *rotateMode;
        float position, spacing, offset;
        bool closed;
        Point places[3];
        double rotations[3];
        double scales[3];
    } cases[] = {
        {"fixed spacing along a side", "fixed", "fixed", "tangent", 10, 30, 0, true, {{10, 0}, {40, 0}, {70, 0}}, {0, 0, 0}, {1, 1, 1}},
        {"round a corner, to the tangent", "fixed", "fixed", "tangent", 90, 30, 0, true, {{90, 0}, {100, 20}, {100, 50}}, {0, 90, 90}, {1, 1, 1}},
        {"before the start of a closed path", "fixed", "fixed", "tangent", -10, 30, 0, true, {{0, 10}, {20, 0}, {50, 0}}, {-90, 0, 0}, {1, 1, 1}},
        {"a part of the length", "percent", "fixed", "tangent", 0.55f, 30, 0, true, {{80, 100}, {50, 100}, {20, 100}}, {180, 180, 180}, {1, 1, 1}},
        {"the bones' length plus the spacing", "fixed", "length", "tangent", 10, 5, 0, true, {{10, 0}, {35, 0}, {60, 0}}, {0, 0, 0}, {1, 1, 1}},
        {"spacing a part of the length", "fixed", "percent", "tangent", 10, 0.05f, 0, true, {{10, 0}, {30, 0}, {50, 0}}, {0, 0, 0}, {1, 1, 1}},
        {"spacing shared by the bones' lengths", "fixed", "proportional", "tangent", 10, 0.15f, 0, true, {{10, 0}, {30, 0}, {50, 0}}, {0, 0, 0}, {1, 1, 1}},
        {"chained round a corner", "fixed", "fixed", "chain", 90, 30, 0, true, {{90, 0}, {100, 20}, {100, 50}}, {Degrees(std::atan2(20, 10)), 90, 90}, {1, 1, 1}},
        {"chained and scaled to reach", "fixed", "fixed", "chainScale", 90, 30, 0, true, {{90, 0}, {100, 20}, {100, 50}},
         {Degrees(std::atan2(20, 10)), 90, 90}, {std::hypot(10, 20) / 20, 1.5, 1.5}},
        {"with an offset rotation", "fixed", "fixed", "tangent", 10, 30, 15, true, {{10, 0}, {40, 0}, {70, 0}}, {15, 15, 15}, {1, 1, 1}},
        // Open, the square ends at (0, 100) heading left and runs on straight.
        {"past the end of an open path", "fixed", "fixed", "tangent", 310, 30, 0, false, {{-10, 100}, {-40, 100}, {-70, 100}}, {180, 180, 180}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto data = Data("path.json", [&](Json& j) {
            Json& p = j["path"][0];
            p["positionMode"] = c.positionMode, p["spacingMode"] = c.spacingMode, p["rotateMode"] = c.rotateMode;
            p["position"] = c.position, p["spacing"] = c.spacing, p["rotation"] = c.offset;
            j["skins"][0]["attachments"]["square"]["square"]["closed"] = c.closed;
        });
        sp::Skeleton skeleton(data);
        skeleton.UpdateWorldTransform();
        for (int i = 0; i < 3; ++i) {
            const sp::Bone& b = *skeleton.FindBone("b" + std::to_string(i));
            EXPECT_NEAR(b.worldX, c.places[i].x, 1e-3) << c.name << " bone " << i;
            EXPECT_NEAR(b.worldY, c.places[i].y, 1e-3) << c.name << " bone " << i;
            EXPECT_NEAR(Wrap(WorldAngle(b) - c.rotations[i]), 0, 1e-3) << c.name << " bone " << i;
            EXPECT_NEAR(b.WorldScaleX(), c.scales[i], 1e-4) << c.name << " bone " << i;
        }
    }
}

// Without constant speed a distance picks the curve's parameter in proportion to its setup length: on the
// hump (0, 0), handles (0, 100) and (100, 100), to (100, 0), said to be 200 long, 50 along is the point at
// t = 0.25, (15.625, 56.25), heading along the derivative (112.5, 150); 80 along is t = 0.4, (35.2, 72).
TEST_F(SpineConstraints, WithoutConstantSpeedDistancesAreCurveParameters) {
    for (const char* mode : {"fixed", "percent"}) {
        auto data = Data("path.json", [&](Json& j) {
            j["path"][0]["target"] = "hump";
            j["path"][0]["positionMode"] = mode;
            j["path"][0]["position"] = mode[0] == 'f' ? 50.0f : 0.25f;
        });
        sp::Skeleton skeleton(data);
        skeleton.UpdateWorldTransform();
        const sp::Bone& b0 = *skeleton.FindBone("b0");
        EXPECT_NEAR(b0.worldX, 15.625, 1e-3) << mode;
        EXPECT_NEAR(b0.worldY, 56.25, 1e-3) << mode;
        EXPECT_NEAR(WorldAngle(b0), Degrees(std::atan2(150, 112.5)), 1e-3) << mode;
        EXPECT_NEAR(skeleton.FindBone("b1")->worldX, 35.2, 1e-3) << mode;
        EXPECT_NEAR(skeleton.FindBone("b1")->worldY, 72, 1e-3) << mode;
    }
}

// A path weighted to a bone goes where the bone takes it, the bone updated first though listed last; the
// mixes move the bones part way (each from where its parent's turn left it).
TEST_F(SpineConstraints, WeightedPathsAndMixes) {
    auto carried = Data("path.json", [](Json& j) {
        j["path"][0]["target"] = "carried";
        j["bones"][4]["rotation"] = 90;
        j["bones"][4]["y"] = 5;
    });
    sp::Skeleton skeleton(carried);
    skeleton.UpdateWorldTransform();
    const Point along[3] = {{0, 15}, {0, 45}, {0, 75}};
    for (int i = 0; i < 3; ++i) {
        const sp::Bone& b = *skeleton.FindBone("b" + std::to_string(i));
        EXPECT_NEAR(b.worldX, along[i].x, 1e-3) << i;
        EXPECT_NEAR(b.worldY, along[i].y, 1e-3) << i;
        EXPECT_NEAR(WorldAngle(b), 90, 1e-3) << i;
    }

    auto half = Data("path.json", [](Json& j) { j["path"][0]["mixX"] = 0.5, j["path"][0]["mixRotate"] = 0; });
    sp::Skeleton mixed(half);
    mixed.UpdateWorldTransform();
    const double x[3] = {5, 30, 55};  // halfway from 0, 20 and 40 to 10, 40 and 70
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(mixed.FindBone("b" + std::to_string(i))->worldX, x[i], 1e-3) << i;
}

// The position, spacing and mix keys of a path constraint (mixY following mixX).
TEST_F(SpineConstraints, PathTimelinesKeyPositionSpacingAndMixes) {
    auto data = Data("path.json");
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    state.SetAnimation(0, "slide", false);
    const sp::PathConstraint& ring = *skeleton.FindPathConstraint("ring");
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_NEAR(ring.position, 35, 1e-4);
    EXPECT_FLOAT_EQ(ring.spacing, 30) << "stepped";
    EXPECT_FLOAT_EQ(ring.mixX, 0.5f);
    EXPECT_FLOAT_EQ(ring.mixY, 0.5f);
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(ring.spacing, 40);
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.FindBone("b0")->worldX, 30, 1e-3) << "halfway from 0 to 60";
}

// ---- the sample story's piper ------------------------------------------------------------------------------

// What the sample character is for: while its body dips and rises its feet stay where they stand, the
// shins' tips on the feet's bones, frame after frame.
TEST_F(SpineConstraints, ThePipersFeetStayPlantedWhileItsBodyBobs) {
    const auto dir = testsupport::SourceDir() / "tools/sample-story/spine";
    const std::string atlasText = testsupport::ReadFile(dir / "piper.atlas");
    auto atlas = std::make_shared<sp::Atlas>(atlasText, BlankPages(atlasText), nullptr);
    auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(testsupport::ReadFile(dir / "piper.json"), "piper.json");
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    state.SetAnimation(0, "idle", true);
    double lowest = 1e9, highest = -1e9;
    for (int frame = 0; frame < 45; ++frame) {
        state.Update(1.0f / 30);
        state.Apply(skeleton);
        skeleton.Update(1.0f / 30);
        skeleton.UpdateWorldTransform(sp::Physics::Update);
        for (const char* side : {"r", "l"}) {
            const Point tip = Tip(*skeleton.FindBone(std::string("shin-") + side));
            const Point foot = Origin(*skeleton.FindBone(std::string("target-") + side));
            EXPECT_NEAR(tip.x, foot.x, 1e-3) << side << " at frame " << frame;
            EXPECT_NEAR(tip.y, foot.y, 1e-3) << side << " at frame " << frame;
        }
        lowest = std::min(lowest, static_cast<double>(skeleton.FindBone("hip")->worldY));
        highest = std::max(highest, static_cast<double>(skeleton.FindBone("hip")->worldY));
    }
    EXPECT_GT(highest - lowest, 4) << "the body bobs";
}

}  // namespace
