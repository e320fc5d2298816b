/*
 * Draws a particle list as one mesh of textured quads. Setup must run first: it creates the mesh,
 * the material and a renderer that starts disabled. Each Render call then rewrites the vertex data
 * and enables the renderer, or disables it for an empty list. The vertex and index buffers persist
 * between calls and only grow, so the submesh range decides how much of them is drawn.
 */
#include "scene/nodes/MeshUpdateRenderer.h"

#include <algorithm>
#include <cmath>

#include "particles/Particle.h"
#include "platform/core/Object.h"
#include "platform/graphics/Material.h"
#include "scene/shaders/ParticleShaders.h"

namespace player {

using platform::Vector2;
using platform::Vector3;

void MeshUpdateRenderer::Setup(std::shared_ptr<platform::Texture2D> texture) {
    mesh_ = platform::Mesh::Create();
    object()->AddComponent<platform::MeshFilter>()->SetSharedMesh(mesh_);
    auto* renderer = object()->AddComponent<platform::MeshRenderer>();
    renderer->SetEnabled(false);
    auto material = platform::Material::Create(ParticleShaders::Mesh());
    material->SetMainTexture(std::move(texture));
    renderer->SetSharedMaterial(std::move(material));
    renderer_ = platform::Ref<platform::MeshRenderer>(renderer);
}

void MeshUpdateRenderer::Render(const ParticleList& particles) {
    platform::MeshRenderer* renderer = renderer_.get();
    if (!renderer || !mesh_) return;
    if (particles.empty()) {
        renderer->SetEnabled(false);
        return;
    }
    // Particles past the limit are not drawn. Indices are 16 bits wide, so the last corner, 4 * n
    // - 1, must not exceed 65535.
    const size_t n = std::min(particles.size(), kMaxQuads);
    if (vertices_.size() < 4 * n) {
        vertices_.resize(4 * n);
        uv_.resize(4 * n);
        colors_.resize(4 * n);
    }
    if (indices_.size() < 6 * n) {
        // The index pattern depends only on the quad's number, so existing quads keep theirs and
        // only new ones are filled in. Quad 2 gets 8, 9, 10, 10, 11, 8.
        const size_t from = indices_.size() / 6;
        indices_.resize(6 * n);
        for (size_t k = from; k < n; ++k) {
            const auto q = static_cast<uint16_t>(4 * k);
            const uint16_t quad[6] = {q, static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + 2),
                                      static_cast<uint16_t>(q + 2), static_cast<uint16_t>(q + 3), q};
            std::copy(std::begin(quad), std::end(quad), indices_.begin() + static_cast<long>(6 * k));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles[i];
        if (!p.visual) continue;
        const auto corners = p.visual->Corners();
        const auto atlas = p.visual->AtlasCorners(p.age);
        // The z coordinate carries the particle's blend factor, not a depth.
        const float cs = std::cos(p.rotation), sn = std::sin(p.rotation), z = p.blendFactor();
        for (size_t c = 0; c < 4; ++c) {
            const Vector2 local{corners[c].x * p.scale.x, corners[c].y * p.scale.y};
            // Scales, then rotates, then moves. A corner (1, 0) with scale 2, turned by 90 degrees
            // at position (10, 5), lands on (10, 7).
            vertices_[4 * i + c] = {p.position.x + local.x * cs - local.y * sn, p.position.y + local.x * sn + local.y * cs, z};
            uv_[4 * i + c] = atlas[c];
            colors_[4 * i + c] = p.colour;
        }
    }
    mesh_->SetVertices(vertices_);
    mesh_->SetUVs(uv_);
    mesh_->SetColors(colors_);
    mesh_->SetIndexBufferData(indices_);
    // Limits drawing to the current particles. After 100 particles, a call with 30 still uploads
    // 400 vertices but draws only 180 indices.
    mesh_->SetSubMesh(0, {0, static_cast<int>(6 * n), platform::MeshTopology::Triangles});
    // A fixed box stands in for bounds computed from the vertices, so culling does not follow the
    // particles' actual extent.
    mesh_->SetBounds({{0, 0, 0}, {5000, 5000, 5000}});
    renderer->SetEnabled(true);
}

// Switches the whole object and leaves the renderer's enabled flag to Render, so the two do not
// overwrite each other.
void MeshUpdateRenderer::SetVisible(bool visible) { object()->SetActive(visible); }

void MeshUpdateRenderer::SetColor(platform::Color color, float saturation) {
    platform::MeshRenderer* renderer = renderer_.get();
    if (!renderer) return;
    // Decided before the loop and recorded after it, so every material gets the keyword in the
    // same call. Returning to a saturation of 1 does not remove it.
    const bool switchOn = std::fabs(saturation - 1.0f) > 0.001f && !saturationOn_;
    for (const auto& material : renderer->sharedMaterials()) {
        if (!material) continue;
        material->SetColor(color);
        material->SetFloat("_Saturation", saturation);
        if (switchOn) material->EnableKeyword("SATURATION");
    }
    if (switchOn) saturationOn_ = true;
}

// Destroys the whole object, and with it the filter and renderer that Setup added.
void MeshUpdateRenderer::Release() { platform::Destroy(object()); }

}  // namespace player
