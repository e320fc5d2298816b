#pragma once

#include <vector>

#include "platform/spine/ConstraintData.h"

namespace platform::spine {

class Bone;
class Skeleton;

// Moves bones toward the target bone's transform plus the offsets, each part by its own mix (0 no effect,
// 1 the target's), animations changing the mixes.
//
// World, absolute: a bone's origin goes toward the target's point at the offset (x, y) in the target's
// space; its x axis turns toward the target's world rotation plus the offset rotation; its axes' lengths
// go toward the target's plus the offset scales; the angle between its axes toward the target's plus the
// offset shear. World, relative: the target's world rotation, position, scale (less 1) and shear are added
// to the bone's own instead. Local: the same with the applied local pose of both bones.
class TransformConstraint {
public:
    TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton);

    const TransformConstraintData& data() const { return data_; }
    std::vector<Bone*> bones;
    Bone* target = nullptr;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    bool active = true;

    void SetToSetupPose();
    void Update();

private:
    void ApplyWorldAbsolute(Bone& bone) const;
    void ApplyWorldRelative(Bone& bone) const;
    void ApplyLocalAbsolute(Bone& bone) const;
    void ApplyLocalRelative(Bone& bone) const;

    const TransformConstraintData& data_;
};

}  // namespace platform::spine
