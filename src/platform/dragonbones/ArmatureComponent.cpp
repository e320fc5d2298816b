#include "platform/dragonbones/ArmatureComponent.h"

#include "platform/core/Object.h"
#include "platform/dragonbones/Factory.h"
#include "platform/graphics/PropertyBlock.h"

namespace platform::dragonbones {

ArmatureComponent::ArmatureComponent(std::unique_ptr<Armature> armature) : armature_(std::move(armature)) {
    for (Slot* slot : armature_->slots()) {
        SlotVisual v;
        Object* child = Object::Create(slot->name(), object());
        child->SetLayer(object()->layer());
        child->AddComponent<MeshFilter>();
        v.renderer = child->AddComponent<MeshRenderer>();
        v.mesh = Mesh::Create();
        v.mesh->SetName(slot->name());
        child->GetComponent<MeshFilter>()->SetSharedMesh(v.mesh);
        if (slot->blendMode() == BlendMode::Add) {
            MaterialPropertyBlock block;
            block.SetFloat("_AddBlend", 1.0f);
            v.renderer->SetPropertyBlock(block);
        }
        v.object = child;
        visuals_.push_back(std::move(v));
    }
    armature_->SetDisplay(this);
    OnArmatureUpdated();
}

ArmatureComponent::~ArmatureComponent() {
    if (armature_) armature_->SetDisplay(nullptr);
}

Object* ArmatureComponent::GetSlotObject(int slotIndex) const {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(visuals_.size())) return nullptr;
    return visuals_[static_cast<size_t>(slotIndex)].object.get();
}

void ArmatureComponent::Dispose(bool disposeArmature) {
    if (armature_ && disposeArmature) {
        armature_->SetDisplay(nullptr);
        Factory::instance().Release(std::move(armature_));
    }
    platform::Destroy(object());
}

void ArmatureComponent::OnArmatureUpdated() {
    if (!armature_) return;
    const auto& order = armature_->drawOrder();
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    for (size_t i = 0; i < order.size(); ++i) {
        const Slot& slot = *order[i];
        SlotVisual& v = visuals_[static_cast<size_t>(slot.slotData().index)];
        Object* child = v.object.get();
        if (!child || !v.renderer) continue;
        child->transform().SetLocalPosition({0, 0, -kSlotDepthStep * static_cast<float>(i)});
        const SlotDisplay* display = slot.currentDisplay();
        std::shared_ptr<Material> material = display && display->atlas ? display->atlas->texture : nullptr;
        if (!material || !slot.BuildGeometry(geometry_)) {
            v.renderer->SetEnabled(false);
            continue;
        }
        positions.assign(geometry_.positions.size(), {});
        for (size_t k = 0; k < positions.size(); ++k) positions[k] = {geometry_.positions[k].x, geometry_.positions[k].y, 0};
        const ColorMultipliers& c = slot.color();
        colors.assign(positions.size(), Color{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                                              static_cast<float>(c.a)});
        v.mesh->Clear();
        v.mesh->SetVertices(positions);
        v.mesh->SetUVs(geometry_.uvs);
        v.mesh->SetColors(colors);
        v.mesh->SetTriangles(geometry_.triangles);
        if (v.renderer->sharedMaterial() != material) v.renderer->SetSharedMaterial(material);
        v.renderer->SetEnabled(true);
    }
}

}  // namespace platform::dragonbones
