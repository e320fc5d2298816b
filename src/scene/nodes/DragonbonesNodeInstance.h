#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/dragonbones/ArmatureComponent.h"
#include "platform/graphics/Material.h"
#include "scene/IDragonbonesBoneSource.h"
#include "scene/SceneNode.h"
#include "scene/nodes/DragonbonesNode.h"
#include "util/OrderedMap.h"

namespace player {

class TransformNodeInstance;

// A draggable bone of a DragonBones node: who holds it and how its spring moves. The bone is moved by its
// additive offset.
struct InteractionState {
    platform::dragonbones::Bone* armatureBone = nullptr;
    double velocity[3] = {0, 0, 0};  // x, y, rotation per spring step
    float stepTime = 0;              // seconds the spring has not stepped yet
    std::shared_ptr<DragonbonesNode::Description::Interaction> interaction;
    int pointerId = -1;              // -1: free
    platform::Vector2 lastPointer;   // in the armature object's space
};

// The node of one DragonBones description: its armature's engine object and the materials of its atlases.
// It tints per layer with saturation, plays and scrubs animations, switches slot displays (at the next
// Update), hits pixel-exactly by drawing one pixel, dresses the armature in other skins and lets the player
// drag bones. Other node kinds find it by description id in the object's tree.
class DragonbonesNodeInstance : public SceneNode, public IDragonbonesBoneSource {
public:
    using MaterialList = DragonbonesNode::MaterialList;
    using SlotDisplayMap = OrderedMap<std::string, std::vector<std::string>>;

    // Bones are dragged by touches (phones) instead of the mouse.
    static bool touchDevice;

    DragonbonesNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                            platform::dragonbones::ArmatureComponent* armatureComponent,
                            std::shared_ptr<MaterialList> materials,
                            const std::shared_ptr<DragonbonesNode::Description>& description);
    ~DragonbonesNodeInstance() override;

    std::shared_ptr<MaterialList> materials;
    platform::Ref<platform::dragonbones::ArmatureComponent> armatureComponent;
    std::shared_ptr<platform::dragonbones::AnimationState> animationState;
    std::optional<std::string> layerName;
    std::optional<SlotDisplayMap> slotDisplayNames;
    bool saturationEnabled = false;
    bool displaysDirty = false;
    OrderedMap<std::string, std::optional<std::string>> pendingDisplays;
    std::optional<std::vector<InteractionState>> interactionStates;

    // ---- SceneNode ----
    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    void SetLayerTint(const std::string& layer, platform::Color color, float saturation) override;
    // No name stops every animation; a negative time starts the animation with its own play times; a time
    // from 0 to 1 places it (as a one-shot) at that fraction of its length, 1 just before its end, as the
    // editor shows the end.
    void Animate(const std::string& animation, float time) override;
    bool GetBounds(platform::Bounds& bounds) override;
    bool HitTest(platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Update(float dt) override;
    void Destroy() override;

    // ---- IDragonbonesBoneSource ----
    std::string GetSkeletonLayer() override { return layerName.value_or(std::string()); }
    // The bone's position in world space; (0, 0) for a bone the armature lacks.
    platform::Vector2 GetBonePosition(const std::string& bone) override;

    // The render layer of the armature object and everything below it.
    void SetLayer(int renderLayer);
    // Shows the slot's display of that name (none, or a name the slot does not list: nothing) at the next
    // Update; a later request for the same slot replaces the earlier. It stays until the animation playing
    // shows another display there.
    void SetSlotDisplay(const std::string& slot, std::optional<std::string> display);
    // Per slot, in order, the names of its displays in the default skin; none without a default skin.
    // Made once.
    const SlotDisplayMap* GetSlotDisplayNames();
    // Puts the default skin of the data's first armature on this armature, drawn with materials of this
    // node's shader that the node owns, tints and frees; the same data again reuses them.
    void ApplySkin(const std::shared_ptr<DragonbonesNode::DragonBonesData>& data);

    platform::Object* armatureObject() const;

private:
    void UpdateInteractions(float dt);
    void TouchStart(int pointerId, platform::Vector2 screen);
    void TouchMove(InteractionState& state, platform::Vector2 screen);
    platform::Vector2 ToArmatureSpace(platform::Vector2 screen) const;
    void SpringStep(float dt);
    void Tint(const MaterialList& list);

    std::shared_ptr<MaterialList> skinMaterials_;
    std::weak_ptr<DragonbonesNode::DragonBonesData> skinData_;
    std::optional<std::pair<platform::Color, float>> tint_;  // the last tint of the node's layer
    bool destroyed_ = false;
};

}  // namespace player
