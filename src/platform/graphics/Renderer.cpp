/*
 * Keeps a list of the live renderers, which constructors join and the destructor leaves, and
 * manages the materials and property block each one draws with. Materials stay shared until
 * material() clones the first one, and BaseItem gathers the per-object values for a draw.
 */
#include "platform/graphics/Renderer.h"

#include <algorithm>

#include "platform/core/Object.h"

namespace platform {

namespace {

std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

}  // namespace

Renderer::Renderer() { Registry().push_back(this); }

// ownMaterial_ stays false in the copy, so its first material() call clones instead of handing out
// the source's material.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      enabled_(other.enabled_),
      materials_(other.materials_),
      block_(other.block_),
      sortingOrder_(other.sortingOrder_) {
    Registry().push_back(this);
}

Renderer::~Renderer() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Renderer*>& Renderer::all() { return Registry(); }

bool Renderer::isDrawn() const { return enabled_ && !destroyed() && object() && object()->activeInHierarchy(); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // The new material is shared, so the next material() call has to clone again.
    ownMaterial_ = false;
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_[0] = std::move(material);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    ownMaterial_ = false;
    materials_ = std::move(materials);
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (!ownMaterial_) {
        materials_[0] = std::make_shared<Material>(*materials_[0]);
        ownMaterial_ = true;
    }
    return materials_[0];
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    // A new block replaces the old one, which a copied renderer may still hold.
    block_ = block.isEmpty() ? nullptr : std::make_shared<const MaterialPropertyBlock>(block);
}

// Needs an attached object, which isDrawn() checks.
DrawItem Renderer::BaseItem() const {
    DrawItem item;
    item.objectToWorld = transform().localToWorldMatrix();
    item.sortingOrder = sortingOrder_;
    item.renderLayer = object()->layer();
    item.properties = block_;
    return item;
}

}  // namespace platform
