#pragma once

#include "platform/spine/SkeletonData.h"

namespace platform::spine {

// A bone of a posed skeleton: its local pose (what animations set), the applied pose (the local pose as
// constraints leave it, what the world transform is made from) and the world transform, the 2×2 matrix
// (a b / c d) and the origin (worldX, worldY) in skeleton space.
class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : data_(data), parent_(parent) { SetToSetupPose(); }

    const BoneData& data() const { return data_; }
    Bone* parent() const { return parent_; }

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;  // an inherit timeline may change it
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    // False while the bone belongs to a skin that is not shown: not posed, and its slots not drawn.
    bool active = true;

    void SetToSetupPose();
    // The applied pose from the local pose, then the world transform from it and the parent's world
    // transform, which must be up to date.
    void UpdateWorldTransform();
    // The world transform from the applied pose as it is.
    void UpdateWorldTransformFromApplied() { UpdateWorldTransformWith(ax, ay, arotation, ascaleX, ascaleY, ashearX, ashearY); }
    // The applied pose back to the local pose.
    void ResetApplied() { ax = x, ay = y, arotation = rotation, ascaleX = scaleX, ascaleY = scaleY, ashearX = shearX, ashearY = shearY; }
    // The world transform from the given applied pose.
    void UpdateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX, float shearY);
    // The applied pose that gives the current world transform (after a constraint changed it directly),
    // with no x shear.
    void UpdateAppliedTransform();

    float WorldRotationX() const;  // degrees of the world x axis
    float WorldScaleX() const;     // length of the world x axis
    void LocalToWorld(float lx, float ly, float& wx, float& wy) const {
        wx = a * lx + b * ly + worldX;
        wy = c * lx + d * ly + worldY;
    }
    // Turns the world transform (both axes) by `degrees`.
    void RotateWorld(float degrees);
    // The applied rotation that turns the world x axis to `worldDegrees`, the rest of the applied pose kept.
    float AppliedRotationFor(float worldDegrees) const;

private:
    // The part of the parent's world transform the bone takes on for an applied rotation, as a matrix,
    // and the turn taken off the bone's own axes.
    struct Basis {
        float pa, pb, pc, pd;
        float turn;          // degrees subtracted from both local axes
        bool rotationInside;  // the applied rotation is inside the basis (no-scale modes)
    };
    Basis ParentBasis(float rotation) const;

    const BoneData& data_;
    Bone* parent_;
};

}  // namespace platform::spine
