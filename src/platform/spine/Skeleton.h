#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spine/Bone.h"
#include "platform/spine/IkConstraint.h"
#include "platform/spine/PathConstraint.h"
#include "platform/spine/PhysicsConstraint.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/Slot.h"
#include "platform/spine/TransformConstraint.h"

namespace platform::spine {

// One posed instance of skeleton data: bones, slots, constraints, draw order and skin. Animations change
// the local pose; UpdateWorldTransform then computes where everything is, in the update order. Not
// copyable (bones and slots point at each other).
//
// The update order: constraints by their `order`, each after what it reads (its target, the bones of a
// path) and the bones it moves, and every bone under a constrained bone again after the constraint, so it
// follows what the constraint did; then every bone not placed yet, parents first. Skin-only bones and
// constraints take part only while the skin lists them, and a constraint only while its bones and target
// do.
class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    std::vector<Slot*>& drawOrder() { return drawOrder_; }
    const std::vector<Slot*>& drawOrder() const { return drawOrder_; }
    std::vector<IkConstraint>& ikConstraints() { return ik_; }
    std::vector<TransformConstraint>& transformConstraints() { return transform_; }
    std::vector<PathConstraint>& pathConstraints() { return path_; }
    std::vector<PhysicsConstraint>& physicsConstraints() { return physics_; }
    Color color = Color::White();
    // Seconds the skeleton has been shown (Update adds to it); physics steps to it.
    double time = 0;

    const Skin* skin() const { return skin_; }
    // Throws SpineArgumentError "Skin not found: <name>" for a skin the data does not have.
    void SetSkin(std::string_view name);
    // Slots showing an attachment of the old skin switch to the new skin's attachment of the same name;
    // without an old skin, slots take the new skin's setup attachments. None: only the default skin.
    void SetSkin(const Skin* skin);
    // The skin's attachment, else the default skin's, else none.
    Attachment* GetAttachment(int slotIndex, std::string_view name) const;

    // Bones and constraints to their setup pose, then the slots.
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void Update(float delta) { time += delta; }
    // World transforms in the update order; `physics` says what the physics constraints do (without an
    // argument they show their state without stepping).
    void UpdateWorldTransform(Physics physics = Physics::Pose);
    // Starts every physics constraint afresh.
    void PhysicsReset();

    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);
    IkConstraint* FindIkConstraint(std::string_view name);
    TransformConstraint* FindTransformConstraint(std::string_view name);
    PathConstraint* FindPathConstraint(std::string_view name);
    PhysicsConstraint* FindPhysicsConstraint(std::string_view name);

    // The update order, for tests: "bone <name>" or "<kind> <name>" per step.
    std::vector<std::string> UpdateOrder() const;

private:
    enum class StepKind : uint8_t { Bone, Ik, Transform, Path, Physics };
    struct Step {
        StepKind kind;
        int index;
    };
    void UpdateCache();
    void UpdateActive();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    std::vector<IkConstraint> ik_;
    std::vector<TransformConstraint> transform_;
    std::vector<PathConstraint> path_;
    std::vector<PhysicsConstraint> physics_;
    std::vector<Step> cache_;
    const Skin* skin_ = nullptr;
};

}  // namespace platform::spine
