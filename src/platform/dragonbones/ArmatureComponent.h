#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/dragonbones/Armature.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshRenderer.h"

namespace platform::dragonbones {

// Shows an armature on its object: one child object per slot (named after it) with a MeshFilter and a
// MeshRenderer on the slot's atlas material, rebuilt after every AdvanceTime of the armature. Vertices are
// in the object's local space, in armature units; each slot's mesh carries the slot colour as vertex
// colour. The draw order is kept by small local z steps of the slot objects (never by sorting order), so
// armatures at different depths never interleave. Additive slots draw with the property "_AddBlend" set.
// A slot showing a child armature draws it within its own place in the order: one object per slot of the
// child below the slot's object, placed by the slot's transform and tinted by its colour.
class ArmatureComponent : public Component, public ArmatureDisplay {
public:
    static constexpr float kSlotDepthStep = 1e-4f;

    explicit ArmatureComponent(std::unique_ptr<Armature> armature);
    ~ArmatureComponent() override;

    // None once disposed.
    Armature* armature() const { return armature_.get(); }
    // The object of a slot (by its setup index), or none.
    Object* GetSlotObject(int slotIndex) const;

    // Releases the armature (kept until the factory's clock next advances) and destroys the object with its
    // slot objects. With disposeArmature false the armature goes with the object instead.
    void Dispose(bool disposeArmature = true);

    void OnArmatureUpdated() override;

private:
    struct SlotVisual {
        Ref<Object> object;
        std::shared_ptr<Mesh> mesh;
        MeshRenderer* renderer = nullptr;
        const Armature* child = nullptr;  // whose slots `children` show
        std::vector<SlotVisual> children;  // by the child's setup index
    };
    static SlotVisual MakeVisual(const Slot& slot, Object* parent);
    // Rebuilds the meshes of an armature's slots, with `toObject` taking its space into the object's.
    void Update(const Armature& armature, std::vector<SlotVisual>& visuals, const Matrix2D& toObject,
                const ColorMultipliers& tint, float depthStep);
    static void Hide(std::vector<SlotVisual>& visuals);

    std::unique_ptr<Armature> armature_;
    std::vector<SlotVisual> visuals_;  // by setup index
    SlotGeometry geometry_;           // reused between rebuilds
};

}  // namespace platform::dragonbones
