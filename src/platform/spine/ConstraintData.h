#pragma once

#include <string>
#include <vector>

namespace platform::spine {

struct BoneData;
struct SlotData;

enum class ConstraintKind { Ik, Transform, Path, Physics };

// What a world transform update does with the physics constraints: leave them out, start them afresh,
// step them to the skeleton's time, or show where they are without stepping.
enum class Physics { None, Reset, Update, Pose };

// What every constraint's setup has: its name (unique among its kind), its place in the update order and
// whether only skins that list it switch it on.
struct ConstraintData {
    ConstraintData(ConstraintKind k) : kind(k) {}
    virtual ~ConstraintData() = default;
    ConstraintKind kind;
    std::string name;
    int order = 0;
    int index = 0;  // among the constraints of its kind
    bool skinRequired = false;
};

// Turns one bone, or a parent and its child, so the chain's tip reaches the target bone.
struct IkConstraintData : ConstraintData {
    IkConstraintData() : ConstraintData(ConstraintKind::Ik) {}
    std::vector<const BoneData*> bones;  // one, or a parent and its child
    const BoneData* target = nullptr;
    float mix = 1;
    float softness = 0;    // two bones: how far short of full reach the chain starts to slow
    int bendDirection = 1;  // two bones: +1 the child turns counter-clockwise from its parent, -1 clockwise
    bool compress = false, stretch = false, uniform = false;
};

// Moves bones toward the target bone's transform plus offsets, in world or local terms, absolutely or
// added to their own.
struct TransformConstraintData : ConstraintData {
    TransformConstraintData() : ConstraintData(ConstraintKind::Transform) {}
    std::vector<const BoneData*> bones;
    const BoneData* target = nullptr;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    bool local = false, relative = false;
};

enum class PositionMode { Fixed, Percent };
enum class SpacingMode { Length, Fixed, Percent, Proportional };
enum class RotateMode { Tangent, Chain, ChainScale };

// Places bones along the path attachment a slot shows.
struct PathConstraintData : ConstraintData {
    PathConstraintData() : ConstraintData(ConstraintKind::Path) {}
    std::vector<const BoneData*> bones;
    const SlotData* target = nullptr;
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

// Lets a bone lag behind its own movement and swing back on a damped spring, pushed by wind and gravity.
// The parts (x, y, rotate, scaleX, shearX) say how much of each the simulation moves.
struct PhysicsConstraintData : ConstraintData {
    PhysicsConstraintData() : ConstraintData(ConstraintKind::Physics) {}
    const BoneData* bone = nullptr;
    float x = 0, y = 0, rotate = 0, scaleX = 0, shearX = 0;
    float limit = 5000;  // most the movement may push per second
    float step = 1.0f / 60;  // seconds per simulation step
    float inertia = 1, strength = 100, damping = 1, massInverse = 1, wind = 0, gravity = 0, mix = 1;
    // Which values the physics timelines without a constraint name set.
    bool inertiaGlobal = false, strengthGlobal = false, dampingGlobal = false, massGlobal = false, windGlobal = false,
         gravityGlobal = false, mixGlobal = false;
};

}  // namespace platform::spine
