#pragma once

#include <memory>

#include "platform/graphics/Renderer.h"
#include "platform/graphics/Sprite.h"

namespace platform {

// Draws a sprite on its object: the sprite's quad in the object's space, tinted by `color` (as vertex
// colour), with "_MainTex" set to the sprite's texture. Starts with the shared "Sprites/Default" material.
class SpriteRenderer : public Renderer {
public:
    SpriteRenderer();
    SpriteRenderer(const SpriteRenderer& other);
    Component* Clone(Object& target) const override;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Color color() const { return color_; }
    void SetColor(Color color);
    // Mirror the quad about the pivot.
    bool flipX() const { return flipX_; }
    bool flipY() const { return flipY_; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);

    Bounds bounds() const override;
    void Submit(RenderView& view) const override;

    // The quad as drawn, in the object's space (none without a sprite).
    std::shared_ptr<const Mesh> mesh() const;

    static const std::shared_ptr<Material>& DefaultMaterial();

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_{1, 1, 1, 1};
    bool flipX_ = false, flipY_ = false;
    mutable std::shared_ptr<Mesh> mesh_;
    mutable bool meshDirty_ = true;
    mutable std::shared_ptr<const MaterialPropertyBlock> drawBlock_;
    // What drawBlock_ was made from, held so that a new block or texture never reuses their addresses.
    mutable std::shared_ptr<const MaterialPropertyBlock> drawBlockFrom_;
    mutable std::shared_ptr<Texture> drawBlockTexture_;
};

}  // namespace platform
