#pragma once

#include <memory>
#include <vector>

#include "particles/ParticleRenderer.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Texture.h"

namespace player {

// A particle renderer that rebuilds one mesh every frame: four vertices per particle around its anchor,
// the blend flag in z (1 normal, 0 additive), the frame's atlas corners as texture coordinates and the
// particle's colour, drawn by a mesh renderer with the shader "Player/Particles Mesh". Its arrays grow and
// never shrink. A 16-bit index buffer holds at most kMaxQuads particles; the rest of a larger list is not
// drawn. Simulations do not use it; it stays for effects drawn apart.
class MeshUpdateRenderer : public ParticleRenderer {
public:
    static constexpr size_t kMaxQuads = 16384;

    // Adds the mesh renderer (disabled until there is something to draw) with one material on the atlas.
    void Setup(std::shared_ptr<platform::Texture2D> texture);

    void Render(const ParticleList& particles) override;
    void SetVisible(bool visible) override;
    // On every material of its mesh renderer: the colour, "_Saturation", and "SATURATION" on for good once
    // the saturation differs from 1 by more than 0.001.
    void SetColor(platform::Color color, float saturation) override;
    void Release() override;

    platform::MeshRenderer* meshRenderer() const { return renderer_.get(); }
    const std::shared_ptr<platform::Mesh>& mesh() const { return mesh_; }

private:
    platform::Ref<platform::MeshRenderer> renderer_;
    std::shared_ptr<platform::Mesh> mesh_;
    std::vector<platform::Vector3> vertices_;
    std::vector<platform::Vector2> uv_;
    std::vector<platform::Color> colors_;
    std::vector<uint16_t> indices_;
    bool saturationOn_ = false;
};

}  // namespace player
