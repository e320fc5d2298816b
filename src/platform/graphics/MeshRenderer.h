#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Renderer.h"

namespace platform {

// Holds the mesh that a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter& other) : Component(other), mesh_(other.mesh_) {}
    Component* Clone(Object& target) const override;

    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mesh_;
};

// Draws the object's MeshFilter mesh: sub-mesh i with material i. Sub-meshes without a material are not
// drawn; materials beyond the sub-mesh count draw the last sub-mesh again.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other) = default;
    Component* Clone(Object& target) const override;

    Bounds bounds() const override;
    void Submit(RenderView& view) const override;
};

}  // namespace platform
