#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dragonbones/Animation.h"
#include "platform/dragonbones/DragonBonesData.h"
#include "platform/math/GraphicsMath.h"

namespace platform::dragonbones {

class Armature;

// A bone of a built armature. Its pose is the setup transform plus what the playing animation adds, and
// an offset the program sets: Additive adds it in the parent's space, Override makes it the bone's whole
// transform in armature space. The offset is given y up, as the armature's space is: x and y in armature
// units, rotation and skew in radians counter-clockwise, scales as factors.
class Bone {
public:
    const BoneData& boneData() const { return *data_; }
    const std::string& name() const { return data_->name; }
    Bone* parent() const { return parent_; }

    OffsetMode offsetMode() const { return offsetMode_; }
    void SetOffsetMode(OffsetMode mode) { offsetMode_ = mode; }
    BoneTransform& offset() { return offset_; }
    const BoneTransform& offset() const { return offset_; }
    // What the animation adds to the setup transform (y down, as the file writes it).
    const BoneTransform& animationPose() const { return animationPose_; }

    // Bone space to armature space (y up), as of the last AdvanceTime.
    const Matrix2D& globalTransformMatrix() const { return matrix_; }
    // The same as a transform: position always, rotation, skew and scales after UpdateGlobalTransform.
    const BoneTransform& global() const { return global_; }
    void UpdateGlobalTransform();

private:
    friend class Armature;
    friend class Animation;
    Bone(const BoneData& data, Bone* parent) : data_(&data), parent_(parent) {}
    void Update();

    const BoneData* data_;
    Bone* parent_;
    OffsetMode offsetMode_ = OffsetMode::None;
    BoneTransform offset_;
    BoneTransform animationPose_;
    BoneTransform global_;
    bool globalDirty_ = true;
    Matrix2D matrix_;
};

// One entry of a slot's display list, with the texture region it draws (none when no atlas has it).
struct SlotDisplay {
    std::shared_ptr<const DisplayData> data;
    std::shared_ptr<const TextureData> texture;
    std::shared_ptr<TextureAtlasData> atlas;
    std::vector<const Bone*> meshBones;  // a weighted mesh's bones in this armature (none where missing)
};

// What a slot draws: triangles in armature space with texture coordinates in the atlas image (v up).
struct SlotGeometry {
    std::vector<Vector2> positions;
    std::vector<Vector2> uvs;
    std::vector<uint16_t> triangles;
};

// A slot of a built armature: the place in the draw order where one display of its list is shown.
class Slot {
public:
    const SlotData& slotData() const { return *data_; }
    const std::string& name() const { return data_->name; }
    Bone* parent() const { return bone_; }

    // -1 shows nothing; so does an index past the display list.
    int displayIndex() const { return displayIndex_; }
    void SetDisplayIndex(int index) { displayIndex_ = index; }
    const std::vector<SlotDisplay>& displayList() const { return displays_; }
    const SlotDisplay* currentDisplay() const;

    const ColorMultipliers& color() const { return color_; }
    BlendMode blendMode() const { return data_->blendMode; }

    // Display space to armature space for the current display (plain meshes and images).
    Matrix2D globalTransformMatrix() const;
    // The current display's geometry, deformed as the animation says; false when the slot shows nothing.
    bool BuildGeometry(SlotGeometry& out) const;

private:
    friend class Armature;
    friend class Animation;
    Slot(const SlotData& data, Bone* bone)
        : data_(&data), bone_(bone), displayIndex_(data.displayIndex), animationDisplayIndex_(data.displayIndex), color_(data.color) {}

    const SlotData* data_;
    Bone* bone_;
    int displayIndex_;
    // The display an animation last showed here. A display key shows its display only when it differs, so a
    // display set by hand stays until the animation itself moves on to another.
    int animationDisplayIndex_;
    ColorMultipliers color_;
    std::vector<SlotDisplay> displays_;
    const std::map<const DisplayData*, std::vector<double>>* deforms_ = nullptr;  // the armature's
};

// Told after every AdvanceTime, so what shows the armature can follow its pose.
class ArmatureDisplay {
public:
    virtual ~ArmatureDisplay() = default;
    virtual void OnArmatureUpdated() = 0;
};

// A skeleton built from armature data: bones, slots with their displays, and one animation player. It
// moves only when AdvanceTime is called.
class Armature {
public:
    // Finds a texture region by the registration whose atlases hold it and the region's name.
    using TextureResolver = std::function<SlotDisplay(const std::string& dataName, const std::string& textureName)>;

    // Dressed in `skin` (none: the default skin), with the default skin's displays where it lists no slot.
    Armature(std::shared_ptr<const ArmatureData> data, const SkinData* skin, const TextureResolver& resolve);
    Armature(const Armature&) = delete;
    Armature& operator=(const Armature&) = delete;

    const std::string& name() const { return data_->name; }
    const ArmatureData& armatureData() const { return *data_; }
    Animation& animation() { return animation_; }

    Bone* GetBone(const std::string& boneName) const;
    Slot* GetSlot(const std::string& slotName) const;
    const std::vector<Bone*>& bones() const { return boneList_; }
    // Every slot in setup order.
    const std::vector<Slot*>& slots() const { return slotList_; }
    // Slots in the order they are drawn, back to front.
    const std::vector<Slot*>& drawOrder() const { return drawOrder_; }

    // Advances the animation by the seconds given (0 re-applies the current pose), then poses every bone
    // and tells the display.
    void AdvanceTime(double seconds);

    // Puts a skin's displays on the slots it lists (textures from `resolve`). Slots the skin does not list
    // keep theirs, or, with override, show nothing; excluded slots are left alone.
    void ReplaceSkin(const SkinData& skin, bool isOverride, const std::vector<std::string>* exclude,
                     const TextureResolver& resolve);

    void SetDisplay(ArmatureDisplay* display) { display_ = display; }

private:
    friend class Animation;
    void SetDisplays(Slot& slot, const DisplayList& displays, const std::string& dataName, const TextureResolver& resolve);
    void SetDrawOrder(const std::vector<std::pair<int, int>>& moves);  // no moves: the setup order

    std::shared_ptr<const ArmatureData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Bone*> boneList_;
    std::vector<Slot*> slotList_;
    std::vector<Slot*> drawOrder_;
    // Mesh deformations by deformation source, so a mesh shared by another slot deforms along.
    std::map<const DisplayData*, std::vector<double>> deforms_;
    Animation animation_{*this};
    ArmatureDisplay* display_ = nullptr;
};

}  // namespace platform::dragonbones
