#pragma once

#include "platform/spine/SkeletonData.h"

namespace platform::spine {

// A bone of a posed skeleton: its local pose (what animations set) and its world transform, the 2×2
// matrix (a b / c d) and the origin (worldX, worldY) in skeleton space.
class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : data_(data), parent_(parent) { SetToSetupPose(); }

    const BoneData& data() const { return data_; }
    Bone* parent() const { return parent_; }

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    // False while the bone belongs to a skin that is not shown: not posed, and its slots not drawn.
    bool active = true;

    void SetToSetupPose();
    // From the local pose and the parent's world transform, which must be up to date.
    void UpdateWorldTransform();

private:
    const BoneData& data_;
    Bone* parent_;
};

}  // namespace platform::spine
