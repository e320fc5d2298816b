#include "platform/spine/Skeleton.h"

#include "platform/spine/SpineError.h"

namespace platform::spine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw SpineArgumentError("A skeleton needs skeleton data");
    // Bones and slots refer to each other by address: reserve first so nothing moves.
    bones_.reserve(data_->bones.size());
    for (const auto& b : data_->bones)
        bones_.emplace_back(*b, b->parent ? &bones_[static_cast<size_t>(b->parent->index)] : nullptr);
    slots_.reserve(data_->slots.size());
    for (const auto& s : data_->slots) slots_.emplace_back(*s, bones_[static_cast<size_t>(s->bone->index)], *this);
    for (Slot& s : slots_) drawOrder_.push_back(&s);
    UpdateActiveBones();
}

void Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = data_->FindSkin(name);
    if (!skin) throw SpineArgumentError("Skin not found: " + std::string(name));
    SetSkin(skin);
}

void Skeleton::SetSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        if (skin_) {
            skin->AttachAll(*this, *skin_);
        } else {
            for (Slot& slot : slots_) {
                const auto& name = slot.data().attachmentName;
                if (!name) continue;
                if (Attachment* a = skin->GetAttachment(slot.data().index, *name)) slot.SetAttachment(a);
            }
        }
    }
    skin_ = skin;
    UpdateActiveBones();
}

Attachment* Skeleton::GetAttachment(int slotIndex, std::string_view name) const {
    if (skin_)
        if (Attachment* a = skin_->GetAttachment(slotIndex, name)) return a;
    return data_->defaultSkin ? data_->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

void Skeleton::UpdateActiveBones() {
    for (Bone& b : bones_) b.active = !b.data().skinRequired;
    if (!skin_) return;
    // A skin's bone brings its ancestors with it.
    for (const BoneData* d : skin_->bones)
        for (Bone* b = &bones_[static_cast<size_t>(d->index)]; b; b = b->parent()) b->active = true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : bones_) b.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    drawOrder_.clear();
    for (Slot& s : slots_) drawOrder_.push_back(&s);
    for (Slot& s : slots_) s.SetToSetupPose();
}

void Skeleton::UpdateWorldTransform() {
    for (Bone& b : bones_)
        if (b.active) b.UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    const BoneData* b = data_->FindBone(name);
    return b ? &bones_[static_cast<size_t>(b->index)] : nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name) {
    const SlotData* s = data_->FindSlot(name);
    return s ? &slots_[static_cast<size_t>(s->index)] : nullptr;
}

}  // namespace platform::spine
