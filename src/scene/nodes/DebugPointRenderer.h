#pragma once

#include <memory>
#include <vector>

#include "particles/ParticleRenderer.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshRenderer.h"

namespace player {

// A particle renderer for looking at a simulation: one pixel per particle at its position in its colour,
// drawn as points with the plain sprite shader. Ignores tints. Simulations do not use it. At most
// kMaxPoints particles are shown (16-bit indices).
class DebugPointRenderer : public ParticleRenderer {
public:
    static constexpr size_t kMaxPoints = 65536;

    void Setup();

    void Render(const ParticleList& particles) override;
    void SetVisible(bool visible) override;
    void SetColor(platform::Color color, float saturation) override;
    void Release() override;

    platform::MeshRenderer* meshRenderer() const { return renderer_.get(); }
    const std::shared_ptr<platform::Mesh>& mesh() const { return mesh_; }

private:
    platform::Ref<platform::MeshRenderer> renderer_;
    std::shared_ptr<platform::Mesh> mesh_;
    std::vector<platform::Vector3> vertices_;
    std::vector<platform::Color> colors_;
    std::vector<uint16_t> indices_;
};

}  // namespace player
