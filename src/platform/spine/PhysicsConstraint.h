#pragma once

#include <cstdint>

#include "platform/spine/ConstraintData.h"

namespace platform::spine {

class Bone;
class Skeleton;

// Secondary motion of one bone: where the bone moves, the simulated bone lags behind by `inertia` of the
// movement (at most `limit` a second), then swings back on a damped spring.
//
// Three springs, each an offset and its velocity: the origin's (x, y, in skeleton units), the tip's turn
// (radians; the tip is the bone's length along its x axis) and its stretch along the bone (a part of the
// length). Each step of `step` seconds the velocity gains (force − strength × offset) × massInverse × step
// — the force being wind along +x and gravity along −y, in reference units (referenceScale skeleton units
// each), and for the turn and the stretch their parts across and along the bone over its length — the
// offset moves by the velocity, and `damping` is the part of the velocity kept each sixtieth of a second.
// The movement is taken after the steps up to the skeleton's time, so a pose depends on the times the
// skeleton was shown at, not on how they were cut into frames. The offsets, times `mix` and the data's
// parts, move the bone's world transform: x and y its origin, rotate its axes, shearX its x axis only,
// scaleX its x axis's length.
class PhysicsConstraint {
public:
    PhysicsConstraint(const PhysicsConstraintData& data, Skeleton& skeleton);

    const PhysicsConstraintData& data() const { return data_; }
    Bone* bone = nullptr;
    float inertia = 1, strength = 100, damping = 1, massInverse = 1, wind = 0, gravity = 0, mix = 1;
    bool active = true;

    void SetToSetupPose();
    // Starts afresh at the next update: the bone's pose as it is then, nothing moving.
    void Reset();
    void Update(const Skeleton& skeleton, Physics physics);

    // Most steps one update takes (a longer gap only loses the rest).
    static constexpr int kMaxSteps = 600;

    // The simulation's state, for tests.
    float xOffset() const { return xOffset_; }
    float yOffset() const { return yOffset_; }
    float rotateOffset() const { return rotateOffset_; }

private:
    void Step(float h, float windForce, float gravityForce);

    const PhysicsConstraintData& data_;
    bool reset_ = true;
    int64_t steps_ = 0;     // steps taken since the skeleton's time 0
    double lastTime_ = 0;
    float ux_ = 0, uy_ = 0, tipX_ = 0, tipY_ = 0;  // origin and tip of the unsimulated bone last seen
    float dirX_ = 1, dirY_ = 0, length_ = 0;       // its unit x axis and world length
    float xOffset_ = 0, xVelocity_ = 0, yOffset_ = 0, yVelocity_ = 0;
    float rotateOffset_ = 0, rotateVelocity_ = 0, scaleOffset_ = 0, scaleVelocity_ = 0;
};

}  // namespace platform::spine
