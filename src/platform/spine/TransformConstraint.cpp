/*
 * Runs a skeleton's transform constraint: every Update pulls each active bone toward one target by
 * six separate mixes. The data's local and relative flags choose one of four Apply methods. The
 * world pair edits the bone's matrix and world position in place, after which Update has the
 * applied pose refreshed, while the local pair blends the applied values and rebuilds the bone
 * through UpdateWorldTransformWith. The data is held by reference and the bones by pointer into
 * the skeleton, so both must outlive the constraint and the bones must not move in memory.
 */
#include "platform/spine/TransformConstraint.h"

#include <cmath>
#include <numbers>

#include "platform/spine/Angles.h"
#include "platform/spine/Skeleton.h"

namespace platform::spine {

namespace {



// The angle from a matrix's x axis to its y axis, in degrees (90 without shear).
float AxesAngle(float a, float b, float c, float d) { return WrapDegrees((std::atan2(d, b) - std::atan2(c, a)) * kDegrees); }

// Turns the y axis (b, d) by `degrees`, keeping its length.
void TurnYAxis(Bone& bone, float degrees) {
    const float length = std::sqrt(bone.b * bone.b + bone.d * bone.d);
    const float angle = std::atan2(bone.d, bone.b) + degrees * kRadians;
    bone.b = std::cos(angle) * length;
    bone.d = std::sin(angle) * length;
}

// The columns (a, c) and (b, d) are the bone's x and y axes, so each factor changes one axis's
// length and leaves the origin alone.
void ScaleAxes(Bone& bone, float sx, float sy) {
    bone.a *= sx, bone.c *= sx;
    bone.b *= sy, bone.d *= sy;
}

}  // namespace

TransformConstraint::TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton) : data_(data) {
    for (const BoneData* b : data.bones) bones.push_back(&skeleton.bones()[static_cast<size_t>(b->index)]);
    target = &skeleton.bones()[static_cast<size_t>(data.target->index)];
    SetToSetupPose();
}

// Restores only the mixes; the bones, the target and `active` keep their values. The constructor
// relies on it for the starting mixes.
void TransformConstraint::SetToSetupPose() {
    mixRotate = data_.mixRotate, mixX = data_.mixX, mixY = data_.mixY;
    mixScaleX = data_.mixScaleX, mixScaleY = data_.mixScaleY, mixShearY = data_.mixShearY;
}

void TransformConstraint::Update() {
    if (mixRotate == 0 && mixX == 0 && mixY == 0 && mixScaleX == 0 && mixScaleY == 0 && mixShearY == 0) return;
    for (Bone* bone : bones) {
        if (!bone->active) continue;
        if (data_.local) {
            if (data_.relative) ApplyLocalRelative(*bone);
            else ApplyLocalAbsolute(*bone);
        } else {
            if (data_.relative) ApplyWorldRelative(*bone);
            else ApplyWorldAbsolute(*bone);
            // The world methods write a to d and worldX, worldY directly, past the applied values
            // that the local methods read, so these are brought up to date here. The local methods
            // need no such step.
            bone->UpdateAppliedTransform();
        }
    }
}

// The steps run in a fixed order on the same matrix, each starting from what the one before left:
// scale measures the axes already turned, and shear is measured last.
void TransformConstraint::ApplyWorldAbsolute(Bone& bone) const {
    const Bone& t = *target;
    // A mirrored target turns its offset the other way.
    const bool mirrored = t.a * t.d - t.b * t.c < 0;
    if (mixRotate != 0) {
        const float offset = mirrored ? -data_.offsetRotation : data_.offsetRotation;
        // Wrapping comes before the mix, because part of a surplus full turn is not a no-op: a
        // difference of 370 degrees at mix 0.5 would turn the bone by 185 instead of 5.
        bone.RotateWorld(WrapDegrees(t.WorldRotationX() + offset - bone.WorldRotationX()) * mixRotate);
    }
    if (mixX != 0 || mixY != 0) {
        float x, y;
        t.LocalToWorld(data_.offsetX, data_.offsetY, x, y);
        bone.worldX += (x - bone.worldX) * mixX;
        bone.worldY += (y - bone.worldY) * mixY;
    }
    if (mixScaleX != 0 || mixScaleY != 0) {
        const float bx = std::sqrt(bone.a * bone.a + bone.c * bone.c), by = std::sqrt(bone.b * bone.b + bone.d * bone.d);
        const float tx = std::sqrt(t.a * t.a + t.c * t.c) + data_.offsetScaleX;
        const float ty = std::sqrt(t.b * t.b + t.d * t.d) + data_.offsetScaleY;
        // ScaleAxes multiplies, so the blended length is divided by the current one: length 2
        // toward 3 at mix 0.5 gives 2.5 / 2 = 1.25. An axis of almost no length has no usable
        // ratio and keeps factor 1, which also avoids dividing by zero.
        ScaleAxes(bone, bx > 0.00001f ? (bx + (tx - bx) * mixScaleX) / bx : 1.0f,
                  by > 0.00001f ? (by + (ty - by) * mixScaleY) / by : 1.0f);
    }
    if (mixShearY != 0) {
        const float wanted = AxesAngle(t.a, t.b, t.c, t.d) + data_.offsetShearY;
        // Only the y axis turns, so the x axis keeps the direction the rotation step gave it.
        TurnYAxis(bone, WrapDegrees(wanted - AxesAngle(bone.a, bone.b, bone.c, bone.d)) * mixShearY);
    }
}

void TransformConstraint::ApplyWorldRelative(Bone& bone) const {
    const Bone& t = *target;
    const bool mirrored = t.a * t.d - t.b * t.c < 0;
    if (mixRotate != 0) {
        const float offset = mirrored ? -data_.offsetRotation : data_.offsetRotation;
        // The bone's own rotation is not subtracted here: the target's rotation plus the offset is
        // itself the amount to turn by.
        bone.RotateWorld(WrapDegrees(t.WorldRotationX() + offset) * mixRotate);
    }
    if (mixX != 0 || mixY != 0) {
        float x, y;
        t.LocalToWorld(data_.offsetX, data_.offsetY, x, y);
        bone.worldX += x * mixX;
        bone.worldY += y * mixY;
    }
    if (mixScaleX != 0 || mixScaleY != 0) {
        const float tx = std::sqrt(t.a * t.a + t.c * t.c), ty = std::sqrt(t.b * t.b + t.d * t.d);
        // A target of scale 1 with no offset gives factor 1 and changes nothing; scale 1.5 at mix
        // 0.5 gives 0.5 * 0.5 + 1 = 1.25. The bone's length is not divided by, so no guard is
        // needed.
        ScaleAxes(bone, (tx - 1 + data_.offsetScaleX) * mixScaleX + 1, (ty - 1 + data_.offsetScaleY) * mixScaleY + 1);
    }
    // AxesAngle gives 90 for a target without shear, so 90 is taken off to leave the shear alone:
    // 100 degrees counts as 10.
    if (mixShearY != 0) TurnYAxis(bone, WrapDegrees(AxesAngle(t.a, t.b, t.c, t.d) - 90 + data_.offsetShearY) * mixShearY);
}

void TransformConstraint::ApplyLocalAbsolute(Bone& bone) const {
    const Bone& t = *target;
    // No test of each mix is needed: a mix of 0 cancels its term and the bone's applied value goes
    // through unchanged. ashearX has no mix and is passed on as it is.
    const float rotation = bone.arotation + WrapDegrees(t.arotation + data_.offsetRotation - bone.arotation) * mixRotate;
    const float x = bone.ax + (t.ax + data_.offsetX - bone.ax) * mixX;
    const float y = bone.ay + (t.ay + data_.offsetY - bone.ay) * mixY;
    const float sx = bone.ascaleX + (t.ascaleX + data_.offsetScaleX - bone.ascaleX) * mixScaleX;
    const float sy = bone.ascaleY + (t.ascaleY + data_.offsetScaleY - bone.ascaleY) * mixScaleY;
    const float shearY = bone.ashearY + WrapDegrees(t.ashearY + data_.offsetShearY - bone.ashearY) * mixShearY;
    bone.UpdateWorldTransformWith(x, y, rotation, sx, sy, bone.ashearX, shearY);
}

void TransformConstraint::ApplyLocalRelative(Bone& bone) const {
    const Bone& t = *target;
    // The sum is not wrapped before the mix, so a target at 400 degrees with no offset adds 200 at
    // mix 0.5.
    const float rotation = bone.arotation + (t.arotation + data_.offsetRotation) * mixRotate;
    const float x = bone.ax + (t.ax + data_.offsetX) * mixX;
    const float y = bone.ay + (t.ay + data_.offsetY) * mixY;
    // Scale is multiplied where the other parts are added: a bone at 2 with a target at 1.5 and
    // mix 0.5 becomes 2 * 1.25 = 2.5.
    const float sx = bone.ascaleX * ((t.ascaleX - 1 + data_.offsetScaleX) * mixScaleX + 1);
    const float sy = bone.ascaleY * ((t.ascaleY - 1 + data_.offsetScaleY) * mixScaleY + 1);
    const float shearY = bone.ashearY + (t.ashearY + data_.offsetShearY) * mixShearY;
    bone.UpdateWorldTransformWith(x, y, rotation, sx, sy, bone.ashearX, shearY);
}

}  // namespace platform::spine
