#include "platform/spine/IkConstraint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/spine/Angles.h"
#include "platform/spine/Skeleton.h"

namespace platform::spine {

namespace {



bool InheritsScale(Inherit inherit) { return inherit == Inherit::Normal || inherit == Inherit::NoRotationOrReflection; }

}  // namespace

IkConstraint::IkConstraint(const IkConstraintData& data, Skeleton& skeleton) : data_(data) {
    for (const BoneData* b : data.bones) bones.push_back(&skeleton.bones()[static_cast<size_t>(b->index)]);
    target = &skeleton.bones()[static_cast<size_t>(data.target->index)];
    SetToSetupPose();
}

void IkConstraint::SetToSetupPose() {
    mix = data_.mix, softness = data_.softness, bendDirection = data_.bendDirection;
    compress = data_.compress, stretch = data_.stretch;
}

void IkConstraint::Update() {
    if (mix == 0) return;
    if (bones.size() == 1) Apply(*bones[0], target->worldX, target->worldY, compress, stretch, data_.uniform, mix);
    else if (bones.size() == 2) Apply(*bones[0], *bones[1], target->worldX, target->worldY, bendDirection, stretch, softness, mix);
}

void IkConstraint::Apply(Bone& bone, float tx, float ty, bool compress, bool stretch, bool uniform, float alpha) {
    const float dx = tx - bone.worldX, dy = ty - bone.worldY;
    const float solved = bone.AppliedRotationFor(std::atan2(dy, dx) * kDegrees);
    const float rotation = bone.arotation + WrapDegrees(solved - bone.arotation) * alpha;
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch) {
        // The bone's length in the world once turned, against the distance to the target.
        bone.UpdateWorldTransformWith(bone.ax, bone.ay, rotation, sx, sy, bone.ashearX, bone.ashearY);
        const float length = bone.data().length * bone.WorldScaleX(), distance = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0001f && ((compress && distance < length) || (stretch && distance > length))) {
            const float s = (distance / length - 1) * alpha + 1;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    bone.UpdateWorldTransformWith(bone.ax, bone.ay, rotation, sx, sy, bone.ashearX, bone.ashearY);
}

void IkConstraint::Apply(Bone& parent, Bone& child, float tx, float ty, int bendDirection, bool stretch, float softness,
                         float alpha) {
    // A parent scaled unevenly would bend the upper arm's length with its turn: its child's y offset is
    // then taken as 0, and it does not stretch.
    const bool uneven = std::fabs(parent.ascaleX - parent.ascaleY) > 0.0001f;
    const float cx = child.ax, cy = uneven ? 0.0f : child.ay;
    const float parentPose = parent.arotation, childPose = child.arotation;
    float psx = parent.ascaleX;

    // The upper arm runs from the parent's origin to the child's, at an angle off the parent's x axis; the
    // lower arm is the child's length along its x axis.
    float ex, ey;
    parent.LocalToWorld(cx, cy, ex, ey);
    const float ux = ex - parent.worldX, uy = ey - parent.worldY;
    float l1 = std::sqrt(ux * ux + uy * uy);
    const float offset = std::atan2(uy, ux) * kDegrees - parent.WorldRotationX();
    child.UpdateWorldTransformWith(cx, cy, child.arotation, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
    float l2 = child.data().length * child.WorldScaleX();

    const float dx = tx - parent.worldX, dy = ty - parent.worldY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (l1 < 0.0001f) {
        // No upper arm to turn: only the child can point at the target.
        Apply(child, tx, ty, false, false, false, alpha);
        return;
    }
    float reachTo = distance;
    bool stretched = false;
    if (stretch && !uneven && distance > l1 + l2) {
        const bool childScales = InheritsScale(child.inherit);
        const float f = childScales ? distance / (l1 + l2) : (distance - l2) / l1;
        if (f > 1) {
            const float s = (f - 1) * alpha + 1;
            psx *= s;
            l1 *= s;
            if (childScales) l2 *= s;
            stretched = true;
        }
    }
    if (!stretched && softness > 0) {
        const float reach = l1 + l2, start = reach - softness;
        if (distance > start) {
            const float x = distance - start;
            reachTo = x < 2 * softness ? start + x - x * x / (4 * softness) : reach;
        }
    }

    // Law of cosines in the triangle of the two arms and the line to the (softened) target.
    const float toTarget = std::atan2(dy, dx);
    float upper = toTarget, lower = toTarget;
    if (reachTo > 0.00001f) {
        const float cosA = std::clamp((l1 * l1 + reachTo * reachTo - l2 * l2) / (2 * l1 * reachTo), -1.0f, 1.0f);
        upper = toTarget - static_cast<float>(bendDirection) * std::acos(cosA);
        if (l2 > 0.0001f) {
            const float cosB = std::clamp((l1 * l1 + l2 * l2 - reachTo * reachTo) / (2 * l1 * l2), -1.0f, 1.0f);
            lower = upper + static_cast<float>(bendDirection) * (std::numbers::pi_v<float> - std::acos(cosB));
        }
    }

    const float solvedParent = parent.AppliedRotationFor(upper * kDegrees - offset);
    // The child's solved rotation is taken against its parent fully solved, so that a mix blends the
    // bend itself.
    parent.UpdateWorldTransformWith(parent.ax, parent.ay, solvedParent, psx, parent.ascaleY, parent.ashearX, parent.ashearY);
    child.UpdateWorldTransformWith(cx, cy, childPose, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
    const float solvedChild = l2 > 0.0001f ? child.AppliedRotationFor(lower * kDegrees) : childPose;

    parent.UpdateWorldTransformWith(parent.ax, parent.ay, parentPose + WrapDegrees(solvedParent - parentPose) * alpha, psx,
                                    parent.ascaleY, parent.ashearX, parent.ashearY);
    child.UpdateWorldTransformWith(cx, cy, childPose + WrapDegrees(solvedChild - childPose) * alpha, child.ascaleX, child.ascaleY,
                                   child.ashearX, child.ashearY);
}

}  // namespace platform::spine
