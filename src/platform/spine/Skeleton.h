#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/spine/Bone.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/Slot.h"

namespace platform::spine {

// One posed instance of skeleton data: bones, slots, draw order and skin. Animations change the local
// pose; UpdateWorldTransform then computes where everything is. Not copyable (bones and slots point at
// each other).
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
    Color color = Color::White();

    const Skin* skin() const { return skin_; }
    // Throws SpineArgumentError "Skin not found: <name>" for a skin the data does not have.
    void SetSkin(std::string_view name);
    // Slots showing an attachment of the old skin switch to the new skin's attachment of the same name;
    // without an old skin, slots take the new skin's setup attachments. None: only the default skin.
    void SetSkin(const Skin* skin);
    // The skin's attachment, else the default skin's, else none.
    Attachment* GetAttachment(int slotIndex, std::string_view name) const;

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();

    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

private:
    void UpdateActiveBones();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    const Skin* skin_ = nullptr;
};

}  // namespace platform::spine
