#pragma once

#include <memory>

#include "platform/graphics/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace platform::ui {

// A sprite stretched over the element's rectangle (white without one), optionally keeping the sprite's
// aspect ratio inside it; or, sliced, with the sprite's borders kept at their size and only its middle
// stretched, so a framed panel fits any size. It asks the layout for the sprite's size in canvas units.
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type : int32_t { Simple = 0, Sliced = 1 };

    Image() = default;
    Image(const Image& other) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<Image>(*this); }

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }
    float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }

    void Populate(UIGeometry& geometry, const GraphicContext& context) const override;
    // The rectangle the sprite is drawn in.
    Rect DrawRect() const;

    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float flexibleHeight() const override { return -1; }

private:
    float SpriteUnitsPerPixel() const;
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    float ppuMultiplier_ = 1.0f;
};

// A texture (or a part of it, uvRect) stretched over the element's rectangle; white without one.
class RawImage : public Graphic {
public:
    RawImage() = default;
    RawImage(const RawImage& other) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<RawImage>(*this); }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    Rect uvRect() const { return uvRect_; }
    void SetUVRect(Rect r) { uvRect_ = r; }
    // Sizes the rectangle to the texture's pixels.
    void SetNativeSize();

    void Populate(UIGeometry& geometry, const GraphicContext& context) const override;

private:
    std::shared_ptr<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace platform::ui
