/*
 * Rewrites a single point mesh from the particle list at each Render. Setup must run first, since
 * Render returns early without the mesh and its renderer. Render enables the renderer only when
 * there are particles, while SetVisible switches the whole object, so neither overrides the other.
 */
#include "scene/nodes/DebugPointRenderer.h"

#include <algorithm>

#include "particles/Particle.h"
#include "platform/core/Object.h"
#include "platform/graphics/Material.h"

namespace player {

void DebugPointRenderer::Setup() {
    mesh_ = platform::Mesh::Create();
    object()->AddComponent<platform::MeshFilter>()->SetSharedMesh(mesh_);
    auto* renderer = object()->AddComponent<platform::MeshRenderer>();
    renderer->SetEnabled(false);
    renderer->SetSharedMaterial(platform::Material::Create(platform::Shader::Find(platform::Shader::kSpritesDefault)));
    renderer_ = platform::Ref<platform::MeshRenderer>(renderer);
}

void DebugPointRenderer::Render(const ParticleList& particles) {
    platform::MeshRenderer* renderer = renderer_.get();
    if (!renderer || !mesh_) return;
    if (particles.empty()) {
        renderer->SetEnabled(false);
        return;
    }
    // Indices 0 to 65535 fill the 16-bit range exactly, so the cast below cannot wrap. Of 70000
    // particles the last 4464 are left out.
    const size_t n = std::min(particles.size(), kMaxPoints);
    // The buffers are members, so their capacity is reused between calls.
    vertices_.resize(n);
    colors_.resize(n);
    indices_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        vertices_[i] = {particles[i].position.x, particles[i].position.y, 0};
        colors_[i] = particles[i].colour;
        indices_[i] = static_cast<uint16_t>(i);
    }
    // The vertices first, so the new indices never point past them.
    mesh_->SetVertices(vertices_);
    mesh_->SetColors(colors_);
    mesh_->SetIndices(indices_, platform::MeshTopology::Points, 0, false);
    // Fixed bounds around the origin are set whatever the particles' positions.
    mesh_->SetBounds({{0, 0, 0}, {5000, 5000, 5000}});
    renderer->SetEnabled(true);
}

void DebugPointRenderer::SetVisible(bool visible) { object()->SetActive(visible); }

void DebugPointRenderer::SetColor(platform::Color, float) {}

void DebugPointRenderer::Release() { platform::Destroy(object()); }

}  // namespace player
