/*
 * Turns the pose of an armature into meshes, with one visual per slot. The constructor builds the
 * visuals and registers the component as the armature's display; OnArmatureUpdated then runs
 * Update over the slots in draw order. Update fills a shared geometry buffer, uploads it to the
 * slot's own mesh, and calls itself for a slot that shows a child armature, handing down the
 * transform, the tint and a smaller depth step. The armature is told to forget its display before
 * it is released or destroyed.
 */
#include "platform/dragonbones/ArmatureComponent.h"

#include "platform/core/Object.h"
#include "platform/dragonbones/Factory.h"
#include "platform/graphics/PropertyBlock.h"

namespace platform::dragonbones {

ArmatureComponent::SlotVisual ArmatureComponent::MakeVisual(const Slot& slot, Object* parent) {
    SlotVisual v;
    Object* child = Object::Create(slot.name(), parent);
    child->SetLayer(parent->layer());
    child->AddComponent<MeshFilter>();
    v.renderer = child->AddComponent<MeshRenderer>();
    v.mesh = Mesh::Create();
    v.mesh->SetName(slot.name());
    child->GetComponent<MeshFilter>()->SetSharedMesh(v.mesh);
    if (slot.blendMode() == BlendMode::Add) {
        MaterialPropertyBlock block;
        block.SetFloat("_AddBlend", 1.0f);
        v.renderer->SetPropertyBlock(block);
    }
    v.object = child;
    return v;
}

ArmatureComponent::ArmatureComponent(std::unique_ptr<Armature> armature) : armature_(std::move(armature)) {
    // Update looks a visual up by the slot's setup index, so this relies on slots() being in setup
    // order, whatever the draw order is.
    for (Slot* slot : armature_->slots()) visuals_.push_back(MakeVisual(*slot, object()));
    armature_->SetDisplay(this);
    OnArmatureUpdated();
}

ArmatureComponent::~ArmatureComponent() {
    // Null here after Dispose has moved the armature out. Otherwise the armature still points at
    // this component and outlives this body by a moment, as members are destroyed after it.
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
    Update(*armature_, visuals_, {}, {}, kSlotDepthStep);
}

// Disables the renderers at all depths but keeps the objects, so a slot that returns to the same
// child armature finds its visuals ready.
void ArmatureComponent::Hide(std::vector<SlotVisual>& visuals) {
    for (SlotVisual& v : visuals) {
        if (v.renderer) v.renderer->SetEnabled(false);
        Hide(v.children);
    }
}

void ArmatureComponent::Update(const Armature& armature, std::vector<SlotVisual>& visuals, const Matrix2D& toObject,
                               const ColorMultipliers& tint, float depthStep) {
    const auto& order = armature.drawOrder();
    const bool identity = toObject.a == 1 && toObject.b == 0 && toObject.c == 0 && toObject.d == 1 && toObject.tx == 0 && toObject.ty == 0;
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    for (size_t i = 0; i < order.size(); ++i) {
        const Slot& slot = *order[i];
        SlotVisual& v = visuals[static_cast<size_t>(slot.slotData().index)];
        Object* object = v.object.get();
        if (!object || !v.renderer) continue;
        object->transform().SetLocalPosition({0, 0, -depthStep * static_cast<float>(i)});
        const ColorMultipliers& c = slot.color();
        const ColorMultipliers color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};

        if (const Armature* child = slot.childArmature()) {
            v.renderer->SetEnabled(false);
            // Visuals are rebuilt when the slot shows a different child; with the same child they
            // are reused, since their order matches that child's slots.
            if (v.child != child) {
                for (SlotVisual& old : v.children)
                    if (Object* o = old.object.get()) platform::Destroy(o);
                v.children.clear();
                for (Slot* childSlot : child->slots()) v.children.push_back(MakeVisual(*childSlot, object));
                v.child = child;
            }
            // The child's slots must fit between this slot and the next. With a step of 0.0001 and
            // four child slots the inner step is 0.00002, so the last one sits 0.00006 in front of
            // this slot.
            Update(*child, v.children, slot.globalTransformMatrix().Then(toObject), color,
                   depthStep / static_cast<float>(child->slots().size() + 1));
            continue;
        }
        Hide(v.children);

        const SlotDisplay* display = slot.currentDisplay();
        std::shared_ptr<Material> material = display && display->atlas ? display->atlas->texture : nullptr;
        // geometry_ is shared by all levels of the recursion. The child branch leaves the loop
        // pass before this point, so nothing overwrites the buffer while it is being read below.
        if (!material || !slot.BuildGeometry(geometry_)) {
            v.renderer->SetEnabled(false);
            continue;
        }
        positions.assign(geometry_.positions.size(), {});
        for (size_t k = 0; k < positions.size(); ++k) {
            double x = geometry_.positions[k].x, y = geometry_.positions[k].y;
            if (!identity) toObject.Apply(geometry_.positions[k].x, geometry_.positions[k].y, x, y);
            positions[k] = {static_cast<float>(x), static_cast<float>(y), 0};
        }
        colors.assign(positions.size(), Color{static_cast<float>(color.r), static_cast<float>(color.g),
                                              static_cast<float>(color.b), static_cast<float>(color.a)});
        // Cleared first because the vertex count can change between poses, and old triangles could
        // point past a shorter vertex list.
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
