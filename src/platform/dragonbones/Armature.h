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

    bool isSurface() const { return data_->surface != nullptr; }
    // A surface's grid in armature space, as of the last AdvanceTime (x, y pairs; empty for a plain bone).
    const std::vector<double>& surfaceGrid() const { return grid_; }
    // What carries a point of this bone's space (the file's, y down) into armature space: the bone's matrix,
    // or for a surface the map of the grid triangle the point lies in.
    Matrix2D MatrixAt(double x, double y) const;

private:
    friend class Armature;
    friend class Animation;
    Bone(const BoneData& data, Bone* parent) : data_(&data), parent_(parent) {}
    void Update(const std::vector<double>* surfaceDeform);
    void UpdateSurface(const std::vector<double>* deform);
    void SetGlobal(const BoneTransform& global);

    const BoneData* data_;
    Bone* parent_;
    OffsetMode offsetMode_ = OffsetMode::None;
    BoneTransform offset_;
    BoneTransform animationPose_;
    BoneTransform global_;
    bool globalDirty_ = true;
    Matrix2D matrix_;
    std::vector<double> grid_;
    std::vector<Matrix2D> cellMaps_;  // a surface's two triangle maps per cell, row by row
};

// One entry of a slot's display list, with the texture region it draws (none when no atlas has it), or the
// armature it shows.
struct SlotDisplay {
    std::shared_ptr<const DisplayData> data;
    std::shared_ptr<const TextureData> texture;
    std::shared_ptr<TextureAtlasData> atlas;
    std::vector<const Bone*> meshBones;  // a weighted mesh's bones in this armature (none where missing)
    std::shared_ptr<Armature> armature;  // an armature display's own armature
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
    // The armature the slot shows, or none.
    Armature* childArmature() const;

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
    Armature* shownChild_ = nullptr;  // the child armature as of the last pose
};

// A frame event or sound key an animation passed, handed to the armature's listener once its pose is done.
struct ArmatureEvent {
    enum class Kind : int32_t { Frame, Sound };
    Kind kind = Kind::Frame;
    std::string name;
    std::string animation;  // the animation whose key it was
    std::string bone, slot; // what it names; empty when nothing
    std::vector<int> ints;
    std::vector<double> floats;
    std::vector<std::string> strings;
};

// Told after every AdvanceTime, so what shows the armature can follow its pose.
class ArmatureDisplay {
public:
    virtual ~ArmatureDisplay() = default;
    virtual void OnArmatureUpdated() = 0;
};

// A skeleton built from armature data: bones (posed in the data's update order, IK constraints solved on
// the way, surfaces bending what hangs on them), slots with their displays (child armatures among them),
// and one animation player. It moves only when AdvanceTime is called; child armatures move with it.
//
// Actions (the armature's default actions, action keys, the actions of child armature displays) run at
// the end of the AdvanceTime that reached them, after the pose: an animation they start shows from the
// next AdvanceTime on. They start animations at once, without the fade-in the data may ask for.
class Armature {
public:
    // Finds a texture region by the registration whose atlases hold it and the region's name.
    using TextureResolver = std::function<SlotDisplay(const std::string& dataName, const std::string& textureName)>;
    // Finds an armature of a registration, for armature displays; none when it is not there.
    using ArmatureResolver = std::function<std::shared_ptr<const ArmatureData>(const std::string& dataName, const std::string& armatureName)>;
    using EventListener = std::function<void(const ArmatureEvent&)>;

    // Dressed in `skin` (none: the default skin), with the default skin's displays where it lists no slot.
    // Armature displays are built from `armatures`; `depth` counts the armatures this one is shown in.
    Armature(std::shared_ptr<const ArmatureData> data, const SkinData* skin, const TextureResolver& resolve,
             const ArmatureResolver& armatures = {}, int depth = 0);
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

    // Advances the animation by the seconds given (0 re-applies the current pose), poses every bone, runs
    // the actions reached, hands the events passed to the listener, advances the child armatures shown,
    // then tells the display.
    void AdvanceTime(double seconds);

    // Puts a skin's displays on the slots it lists (textures from `resolve`). Slots the skin does not list
    // keep theirs, or, with override, show nothing; excluded slots are left alone.
    void ReplaceSkin(const SkinData& skin, bool isOverride, const std::vector<std::string>* exclude,
                     const TextureResolver& resolve, const ArmatureResolver& armatures = {});

    // Queues the armature data's default actions, to run at the end of the next AdvanceTime.
    void QueueDefaultActions();

    void SetDisplay(ArmatureDisplay* display) { display_ = display; }
    // Who hears the frame events and sound keys of this armature (its child armatures have their own).
    void SetEventListener(EventListener listener) { listener_ = std::move(listener); }

    // The weight and bend direction an IK constraint has now (from its data, or its animation's keys).
    double ikWeight(int constraint) const { return iks_[static_cast<size_t>(constraint)].weight; }
    bool ikBendPositive(int constraint) const { return iks_[static_cast<size_t>(constraint)].bendPositive; }

    // How deep armature displays nest: deeper ones show nothing.
    static constexpr int kMaxDepth = 8;

private:
    friend class Animation;
    struct IKState {
        double weight = 1;
        bool bendPositive = true;
    };
    struct QueuedAction {
        ActionData action;
        int slot = -1;  // the slot whose child armature it was given to
    };
    void SetDisplays(Slot& slot, const DisplayList& displays, const std::string& dataName, const TextureResolver& resolve,
                     const ArmatureResolver& armatures);
    void SetDrawOrder(const std::vector<std::pair<int, int>>& moves);  // no moves: the setup order
    void Advance(double seconds, bool children);
    void Pose(bool children);
    void PoseBones();
    void SolveIK(int constraint);
    // Starts the children that came into view, as a slot switching to an armature display does.
    void StartShownChildren();
    void StartChild(Slot& slot);
    void Queue(const ActionData& action, int slot = -1) { actions_.push_back({action, slot}); }
    void RunActions();
    // Child armatures that follow their parent's animations start the animation of the same name.
    void PassOnToChildren(const std::string& animationName);

    std::shared_ptr<const ArmatureData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Bone*> boneList_;
    std::vector<Slot*> slotList_;
    std::vector<Slot*> drawOrder_;
    // Mesh deformations by deformation source, so a mesh shared by another slot deforms along.
    std::map<const DisplayData*, std::vector<double>> deforms_;
    std::map<int, std::vector<double>> surfaceDeforms_;  // grid offsets by surface bone
    std::vector<IKState> iks_;
    std::vector<QueuedAction> actions_;
    std::vector<ArmatureEvent> events_;
    EventListener listener_;
    int depth_ = 0;
    int actionDepth_ = 0;
    bool advancing_ = false;
    static constexpr int kMaxActionRounds = 4;
    Animation animation_{*this};
    ArmatureDisplay* display_ = nullptr;
};

}  // namespace platform::dragonbones
