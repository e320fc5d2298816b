#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/spine/Animation.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/Attachment.h"

namespace platform::spine {

class Skeleton;

// How much of its parent's world transform a bone takes on.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

enum class BlendMode { Normal, Additive };

struct BoneData {
    int index = 0;
    std::string name;
    const BoneData* parent = nullptr;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
    bool skinRequired = false;  // active only while the skin lists it
};

struct SlotData {
    int index = 0;
    std::string name;
    const BoneData* bone = nullptr;
    Color color = Color::White();
    std::optional<std::string> attachmentName;  // shown in the setup pose
    BlendMode blend = BlendMode::Normal;
};

// A named set of attachments, by slot and name, and the skin-only bones it switches on.
class Skin {
public:
    struct Entry {
        std::string name;
        std::shared_ptr<Attachment> attachment;
    };

    explicit Skin(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Adds or replaces.
    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment);
    Attachment* GetAttachment(int slotIndex, std::string_view name) const;
    // The entries of one slot, in the order added.
    const std::vector<Entry>& Entries(int slotIndex) const;

    std::vector<const BoneData*> bones;

    // Where a slot shows an attachment of `oldSkin`, shows this skin's attachment of the same name instead
    // (when it has one).
    void AttachAll(Skeleton& skeleton, const Skin& oldSkin) const;

private:
    std::string name_;
    std::vector<std::vector<Entry>> slots_;
};

// The stateless part of a skeleton, shared by every skeleton posed from it: setup pose, skins and
// animations, and the atlases its attachments are drawn from.
class SkeletonData {
public:
    std::string name;  // where it was read from, for messages
    std::string version, hash;
    float x = 0, y = 0, width = 0, height = 0;  // the setup pose's bounds as exported

    std::vector<std::unique_ptr<BoneData>> bones;  // parents before children; added with AddBone
    std::vector<std::unique_ptr<SlotData>> slots;  // in setup draw order; added with AddSlot
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<std::shared_ptr<Atlas>> atlases;

    // Appended, and found by name from then on (the first of a name).
    BoneData& AddBone(std::unique_ptr<BoneData> bone);
    SlotData& AddSlot(std::unique_ptr<SlotData> slot);

    // By name in constant time: a reader looks up every bone's parent, every slot's bone and every
    // timeline's target.
    const BoneData* FindBone(std::string_view name) const;
    const SlotData* FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;

private:
    // Keys view the names of the bones and slots, which live as long as the data and never change.
    std::unordered_map<std::string_view, const BoneData*> boneByName_;
    std::unordered_map<std::string_view, const SlotData*> slotByName_;
};

}  // namespace platform::spine
