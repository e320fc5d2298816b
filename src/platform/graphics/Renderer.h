#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/PropertyBlock.h"

namespace platform {

// Base of the components that draw their object: materials, sorting order, a property block of their own.
// A renderer draws while it is enabled, not destroyed and its object is active in the hierarchy, in every
// camera whose culling mask holds its object's render layer.
class Renderer : public Component {
public:
    ~Renderer() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Enabled, not destroyed, object active in the hierarchy.
    bool isDrawn() const;

    // The first material and all of them (one per sub-mesh). Shared: changing one changes every
    // renderer that holds it.
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of the first material, made from the shared one on first use and then
    // kept as the shared material.
    std::shared_ptr<Material> material();

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Per-renderer values over the materials' (copied in and out).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_ ? *block_ : MaterialPropertyBlock(); }
    bool HasPropertyBlock() const { return block_ != nullptr; }

    // World-space bounds of what it draws.
    virtual Bounds bounds() const = 0;

    // Hands this renderer's draws to a view (the camera checked visibility and the layer).
    virtual void Submit(RenderView& view) const = 0;

    // Every renderer that exists, in the order made (the cameras walk it).
    static const std::vector<Renderer*>& all();

protected:
    Renderer();
    // For Clone: the same materials (shared, the copy makes its own on first material()), sorting order,
    // enabled flag and property block.
    Renderer(const Renderer& other);
    const std::shared_ptr<const MaterialPropertyBlock>& propertyBlock() const { return block_; }
    DrawItem BaseItem() const;  // matrix, sorting order and render layer of the object

private:
    bool enabled_ = true;
    bool ownMaterial_ = false;
    std::vector<std::shared_ptr<Material>> materials_;
    std::shared_ptr<const MaterialPropertyBlock> block_;
    int sortingOrder_ = 0;
};

}  // namespace platform
