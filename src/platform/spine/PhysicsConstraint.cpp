/*
 * Runs a damped spring simulation for one bone and adds the result to the bone's world transform.
 * An update first takes the fixed steps that fell due since the last one, then subtracts the
 * bone's own movement from the offsets, and last writes the offsets into the bone, scaled by mix.
 * The steps use the direction and length stored by the previous update, so these are replaced only
 * after stepping. Offsets are added onto the world transform, so it has to be computed anew before
 * each update or they pile up.
 */
#include "platform/spine/PhysicsConstraint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/spine/Angles.h"
#include "platform/spine/Skeleton.h"

namespace platform::spine {

namespace {


// Steps since time 0 at `time`; a hair under a whole step counts as the step (times add up in floats).
int64_t StepsAt(double time, float step) {
    // A quotient of 2.99995 counts as 3 steps, one of 2.9998 as 2.
    const double steps = std::floor(time / step + 1e-4);
    // The cap stays within int64_t, since converting a larger double is undefined; a negative time
    // or a NaN gives 0.
    return steps > 0 ? static_cast<int64_t>(std::min(steps, 4e18)) : 0;
}

}  // namespace

PhysicsConstraint::PhysicsConstraint(const PhysicsConstraintData& data, Skeleton& skeleton) : data_(data) {
    bone = &skeleton.bones()[static_cast<size_t>(data.bone->index)];
    SetToSetupPose();
}

// Restores the settings only; offsets and velocities carry on.
void PhysicsConstraint::SetToSetupPose() {
    inertia = data_.inertia, strength = data_.strength, damping = data_.damping, massInverse = data_.massInverse;
    wind = data_.wind, gravity = data_.gravity, mix = data_.mix;
}

void PhysicsConstraint::Reset() {
    reset_ = true;
    xOffset_ = xVelocity_ = yOffset_ = yVelocity_ = 0;
    rotateOffset_ = rotateVelocity_ = scaleOffset_ = scaleVelocity_ = 0;
}

void PhysicsConstraint::Step(float h, float windForce, float gravityForce) {
    // The exponent makes damping independent of the step: 0.85 keeps 0.85 at h = 1/60 and 0.7225
    // at 1/30. A negative base could give NaN, and one above 1 would add speed, hence the clamp.
    const float keep = std::pow(std::clamp(damping, 0.0f, 1.0f), 60 * h), m = massInverse * h;
    if (data_.x > 0) {
        // The spring rests where strength times offset equals the force: a force of 50 against
        // strength 100 settles at 0.5.
        xVelocity_ += (windForce - xOffset_ * strength) * m;
        xOffset_ += xVelocity_ * h;
        xVelocity_ *= keep;
    }
    if (data_.y > 0) {
        yVelocity_ += (-gravityForce - yOffset_ * strength) * m;
        yOffset_ += yVelocity_ * h;
        yVelocity_ *= keep;
    }
    if (length_ <= 0.0001f) return;
    // The forces across and along the simulated bone, as a turn and a stretch of its length.
    const float angle = std::atan2(dirY_, dirX_) + rotateOffset_;
    // The angle includes the present turn, so gravity's part across the bone fades to nothing as
    // it swings to hang straight down.
    const float cs = std::cos(angle), sn = std::sin(angle);
    if (data_.rotate > 0 || data_.shearX > 0) {
        const float across = (cs * -gravityForce - sn * windForce) / length_;
        rotateVelocity_ += (across - rotateOffset_ * strength) * m;
        rotateOffset_ += rotateVelocity_ * h;
        rotateVelocity_ *= keep;
    }
    if (data_.scaleX > 0) {
        const float along = (cs * windForce + sn * -gravityForce) / length_;
        scaleVelocity_ += (along - scaleOffset_ * strength) * m;
        scaleOffset_ += scaleVelocity_ * h;
        scaleVelocity_ *= keep;
    }
}

void PhysicsConstraint::Update(const Skeleton& skeleton, Physics physics) {
    Bone& b = *bone;
    switch (physics) {
        case Physics::None: return;
        // Falling through records the present pose as the baseline at once, so the jump that led
        // to the reset causes no lag.
        case Physics::Reset: Reset(); [[fallthrough]];
        case Physics::Update: {
            const double now = skeleton.time;
            const float scale = b.WorldScaleX();
            // A bone scaled to almost nothing has no usable direction, so the last one is kept
            // instead of dividing by zero.
            const float dirX = scale > 0.00001f ? b.a / scale : dirX_, dirY = scale > 0.00001f ? b.c / scale : dirY_;
            const float length = b.data().length * scale;
            const float tipX = b.worldX + dirX * length, tipY = b.worldY + dirY * length;
            if (reset_) {
                reset_ = false;
                steps_ = StepsAt(now, data_.step);
            } else {
                const int64_t target = StepsAt(now, data_.step);
                // Time running backwards takes no steps. With a step of 1/60, a gap of 20 seconds
                // is 1200 steps, of which 600 run and the rest are dropped by moving steps_ to the
                // target.
                const int64_t count = std::clamp<int64_t>(target - steps_, 0, kMaxSteps);
                steps_ = target;
                const float reference = skeleton.data().referenceScale;
                for (int64_t i = 0; i < count; ++i) Step(data_.step, wind * reference, gravity * reference);
                // Then the movement since the last update, of which the simulated bone keeps `inertia` behind.
                const float most = data_.limit * static_cast<float>(std::max(0.0, now - lastTime_));
                auto lag = [&](float moved) { return std::clamp(moved * inertia, -most, most); };
                if (data_.x > 0) xOffset_ -= lag(b.worldX - ux_);
                if (data_.y > 0) yOffset_ -= lag(b.worldY - uy_);
                if (length > 0.0001f) {
                    const float mx = tipX - tipX_, my = tipY - tipY_;
                    // The cross product is the tip's sideways movement, and over the length it
                    // approximates an angle: 5 units on a length of 50 is 0.1 radians.
                    if (data_.rotate > 0 || data_.shearX > 0) rotateOffset_ -= lag(dirX * my - dirY * mx) / length;
                    if (data_.scaleX > 0) scaleOffset_ -= lag(dirX * mx + dirY * my) / length;
                }
                const float state[] = {xOffset_, xVelocity_, yOffset_, yVelocity_, rotateOffset_, rotateVelocity_,
                                       scaleOffset_, scaleVelocity_};
                // A spring driven past what floats hold starts again rather than poisoning the pose.
                if (std::any_of(std::begin(state), std::end(state), [](float v) { return !std::isfinite(v); })) Reset();
            }
            lastTime_ = now;
            // These are read before the offsets are applied below, so the constraint's own effect
            // is never taken for movement.
            ux_ = b.worldX, uy_ = b.worldY, tipX_ = tipX, tipY_ = tipY;
            dirX_ = dirX, dirY_ = dirY, length_ = length;
            [[fallthrough]];
        }
        case Physics::Pose: break;
    }
    if (mix == 0) return;
    if (data_.x > 0) b.worldX += xOffset_ * mix * data_.x;
    if (data_.y > 0) b.worldY += yOffset_ * mix * data_.y;
    // RotateWorld gets the turn times kDegrees; the shear divides that out again because std::cos
    // and std::sin take radians.
    const float turn = rotateOffset_ * mix * kDegrees;
    if (data_.rotate > 0) b.RotateWorld(turn * data_.rotate);
    if (data_.shearX > 0) {
        // The x axis alone turns.
        const float r = turn * data_.shearX / kDegrees, cs = std::cos(r), sn = std::sin(r);
        const float na = cs * b.a - sn * b.c, nc = sn * b.a + cs * b.c;
        b.a = na, b.c = nc;
    }
    if (data_.scaleX > 0) {
        const float s = 1 + scaleOffset_ * mix * data_.scaleX;
        b.a *= s, b.c *= s;
    }
    b.UpdateAppliedTransform();
}

}  // namespace platform::spine
