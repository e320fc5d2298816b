/*
 * Turns a sprite into one draw item. The setters only store state and mark the quad stale; mesh()
 * rebuilds it on the next request, so several changes before a draw cost one rebuild. bounds() and
 * Submit() both go through mesh() and therefore see the same flipped quad.
 */
#include "platform/graphics/SpriteRenderer.h"

#include "platform/core/Object.h"

namespace platform {

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(DefaultMaterial()); }

// The cached mesh and draw block are left out, so a copy builds its own and never rewrites the
// quad of its source.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Renderer(other), sprite_(other.sprite_), color_(other.color_), flipX_(other.flipX_), flipY_(other.flipY_) {}

Component* SpriteRenderer::Clone(Object& target) const { return target.AddComponent<SpriteRenderer>(*this); }

const std::shared_ptr<Material>& SpriteRenderer::DefaultMaterial() {
    static const std::shared_ptr<Material> material = [] {
        auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
        m->SetName("Sprites-Default");
        return m;
    }();
    return material;
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    meshDirty_ = true;
}

void SpriteRenderer::SetColor(Color color) {
    color_ = color;
    meshDirty_ = true;
}

void SpriteRenderer::SetFlipX(bool flip) {
    flipX_ = flip;
    meshDirty_ = true;
}

void SpriteRenderer::SetFlipY(bool flip) {
    flipY_ = flip;
    meshDirty_ = true;
}

std::shared_ptr<const Mesh> SpriteRenderer::mesh() const {
    if (!sprite_) return nullptr;
    if (meshDirty_ || !mesh_) {
        // One Mesh object is refilled in place, so a pointer returned earlier shows the new quad
        // after a rebuild.
        if (!mesh_) mesh_ = Mesh::Create();
        auto v = sprite_->vertices();
        for (auto& p : v) {
            if (flipX_) p.x = -p.x;
            if (flipY_) p.y = -p.y;
        }
        auto uv = sprite_->uv();
        const Color colors[4] = {color_, color_, color_, color_};
        auto tris = Sprite::triangles();
        mesh_->Clear();
        mesh_->SetVertices(v);
        mesh_->SetUVs(uv);
        mesh_->SetColors(colors);
        mesh_->SetTriangles(tris);
        meshDirty_ = false;
    }
    return mesh_;
}

Bounds SpriteRenderer::bounds() const {
    auto m = mesh();
    // Without a sprite the bounds are an empty box at the object's position.
    if (!m) return {transform().position(), {}};
    return TransformBounds(transform().localToWorldMatrix(), m->bounds());
}

void SpriteRenderer::Submit(RenderView& view) const {
    auto m = mesh();
    auto material = sharedMaterial();
    if (!m || !material || !sprite_->texture()) return;
    DrawItem item = BaseItem();
    item.mesh = m;
    item.material = material;
    // The sprite's texture goes to "_MainTex" through a block of the renderer's own values.
    const auto& own = propertyBlock();
    // Blocks are compared by pointer, not by content.
    if (!drawBlock_ || drawBlockFrom_ != own || drawBlockTexture_ != sprite_->texture()) {
        // The copy comes first, so the sprite's texture replaces a "_MainTex" set in the
        // renderer's own block.
        auto block = std::make_shared<MaterialPropertyBlock>(own ? *own : MaterialPropertyBlock());
        block->SetTexture(Material::MainTexId(), sprite_->texture());
        drawBlock_ = block;
        drawBlockFrom_ = own;
        drawBlockTexture_ = sprite_->texture();
    }
    item.properties = drawBlock_;
    view.Submit(std::move(item));
}

}  // namespace platform
