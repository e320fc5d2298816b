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
#include "platform/spine/ConstraintData.h"

namespace platform::spine {

class Skeleton;

// How much of its parent's world transform a bone takes on.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

// How a slot's pixels meet what is drawn under them.
enum class BlendMode { Normal, Additive, Multiply, Screen };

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
    // Two-colour tint: the colour the texture's black turns into (its white takes `color`).
    std::optional<Color> darkColor;
    std::optional<std::string> attachmentName;  // shown in the setup pose
    BlendMode blend = BlendMode::Normal;
};

// A named event an animation can fire, with its setup values.
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue, audioPath;
    float volume = 1, balance = 0;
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
    std::vector<const ConstraintData*> constraints;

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
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<IkConstraintData>> ikConstraints;
    std::vector<std::unique_ptr<TransformConstraintData>> transformConstraints;
    std::vector<std::unique_ptr<PathConstraintData>> pathConstraints;
    std::vector<std::unique_ptr<PhysicsConstraintData>> physicsConstraints;
    // Skeleton units per "reference" unit of the physics' wind and gravity.
    float referenceScale = 100;

    // Appended, and found by name from then on (the first of a name).
    BoneData& AddBone(std::unique_ptr<BoneData> bone);
    SlotData& AddSlot(std::unique_ptr<SlotData> slot);

    // By name in constant time: a reader looks up every bone's parent, every slot's bone and every
    // timeline's target.
    const BoneData* FindBone(std::string_view name) const;
    const SlotData* FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;
    const EventData* FindEvent(std::string_view name) const;
    // The constraint of that kind and name, or none.
    const ConstraintData* FindConstraint(ConstraintKind kind, std::string_view name) const;

private:
    // Keys view the names of the bones and slots, which live as long as the data and never change.
    std::unordered_map<std::string_view, const BoneData*> boneByName_;
    std::unordered_map<std::string_view, const SlotData*> slotByName_;
};

}  // namespace platform::spine
