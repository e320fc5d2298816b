/*
 * Stores and looks up the shared parts of a skeleton: attachments by slot and name in a Skin, and
 * bones, slots, skins, animations, events and constraints by name in a SkeletonData. Bones and
 * slots are found through maps that AddBone and AddSlot fill, so one pushed into the list directly
 * would not be found by name; the other lookups walk their lists and return the first match. A
 * name that is not there gives null.
 */
#include "platform/spine/SkeletonData.h"

#include "platform/spine/Skeleton.h"

namespace platform::spine {

namespace {
// Returned for a slot without entries, so that Entries can hand out a reference in that case too.
const std::vector<Skin::Entry> kNoEntries;
}

void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment) {
    if (slotIndex < 0) return;
    if (static_cast<size_t>(slotIndex) >= slots_.size()) slots_.resize(static_cast<size_t>(slotIndex) + 1);
    for (Entry& e : slots_[static_cast<size_t>(slotIndex)])
        if (e.name == name) {
            e.attachment = std::move(attachment);
            return;
        }
    slots_[static_cast<size_t>(slotIndex)].push_back({name, std::move(attachment)});
}

Attachment* Skin::GetAttachment(int slotIndex, std::string_view name) const {
    for (const Entry& e : Entries(slotIndex))
        if (e.name == name) return e.attachment.get();
    return nullptr;
}

const std::vector<Skin::Entry>& Skin::Entries(int slotIndex) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= slots_.size()) return kNoEntries;
    return slots_[static_cast<size_t>(slotIndex)];
}

void Skin::AttachAll(Skeleton& skeleton, const Skin& oldSkin) const {
    for (Slot& slot : skeleton.slots()) {
        Attachment* shown = slot.attachment();
        if (!shown) continue;
        // The shown attachment is matched by pointer, not by name, since the same name may stand
        // for another attachment in another skin. A slot showing something the old skin does not
        // hold, or for which this skin has no replacement, stays as it is.
        for (const Entry& e : oldSkin.Entries(slot.data().index)) {
            if (e.attachment.get() != shown) continue;
            if (Attachment* replacement = GetAttachment(slot.data().index, e.name)) slot.SetAttachment(replacement);
            break;
        }
    }
}

BoneData& SkeletonData::AddBone(std::unique_ptr<BoneData> bone) {
    BoneData& added = *bones.emplace_back(std::move(bone));
    // The key is a view of the name inside the heap object, so it stays valid when the vector of
    // pointers grows. emplace leaves an existing key alone.
    boneByName_.emplace(added.name, &added);
    return added;
}

SlotData& SkeletonData::AddSlot(std::unique_ptr<SlotData> slot) {
    SlotData& added = *slots.emplace_back(std::move(slot));
    slotByName_.emplace(added.name, &added);
    return added;
}

const BoneData* SkeletonData::FindBone(std::string_view n) const {
    auto it = boneByName_.find(n);
    return it == boneByName_.end() ? nullptr : it->second;
}

const SlotData* SkeletonData::FindSlot(std::string_view n) const {
    auto it = slotByName_.find(n);
    return it == slotByName_.end() ? nullptr : it->second;
}

const Skin* SkeletonData::FindSkin(std::string_view n) const {
    for (const auto& s : skins)
        if (s->name() == n) return s.get();
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view n) const {
    for (const auto& a : animations)
        if (a->name() == n) return a.get();
    return nullptr;
}

const EventData* SkeletonData::FindEvent(std::string_view n) const {
    for (const auto& e : events)
        if (e->name == n) return e.get();
    return nullptr;
}

const ConstraintData* SkeletonData::FindConstraint(ConstraintKind kind, std::string_view n) const {
    auto find = [&](const auto& list) -> const ConstraintData* {
        for (const auto& c : list)
            if (c->name == n) return c.get();
        return nullptr;
    };
    switch (kind) {
        case ConstraintKind::Ik: return find(ikConstraints);
        case ConstraintKind::Transform: return find(transformConstraints);
        case ConstraintKind::Path: return find(pathConstraints);
        case ConstraintKind::Physics: return find(physicsConstraints);
    }
    return nullptr;
}

}  // namespace platform::spine
