/*
 * Draws the mesh of the object's MeshFilter by handing the view one DrawItem for each non-null
 * material. Filter, mesh and materials are read anew on each call, so a swapped mesh shows at the
 * next Submit.
 */
#include "platform/graphics/MeshRenderer.h"

#include "platform/core/Object.h"

namespace platform {

Component* MeshFilter::Clone(Object& target) const { return target.AddComponent<MeshFilter>(*this); }
Component* MeshRenderer::Clone(Object& target) const { return target.AddComponent<MeshRenderer>(*this); }

Bounds MeshRenderer::bounds() const {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return {transform().position(), {}};
    return TransformBounds(transform().localToWorldMatrix(), filter->sharedMesh()->bounds());
}

void MeshRenderer::Submit(RenderView& view) const {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return;
    const auto& mesh = filter->sharedMesh();
    int subMeshes = mesh->subMeshCount();
    // Without this, the std::min below would give sub-mesh -1.
    if (subMeshes == 0) return;
    const auto& materials = sharedMaterials();
    DrawItem base = BaseItem();
    base.mesh = mesh;
    for (size_t i = 0; i < materials.size(); ++i) {
        if (!materials[i]) continue;
        DrawItem item = base;
        // Three materials on two sub-meshes draw 0, 1, 1. A null material still uses up its i, so
        // later ones keep their sub-mesh.
        item.subMesh = std::min(static_cast<int>(i), subMeshes - 1);
        item.material = materials[i];
        view.Submit(std::move(item));
    }
}

}  // namespace platform
