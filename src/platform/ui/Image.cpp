#include "platform/ui/Image.h"

#include "platform/ui/Canvas.h"

namespace platform::ui {

float Image::SpriteUnitsPerPixel() const {
    // Sprite pixels to canvas units: the canvas's reference density over the sprite's.
    Canvas* c = canvas();
    float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    float ppu = sprite_ ? sprite_->pixelsPerUnit() : 100.0f;
    return ppu > 0 ? reference / (ppu * ppuMultiplier_) : 1.0f;
}

float Image::preferredWidth() const { return sprite_ ? sprite_->rect().width * SpriteUnitsPerPixel() : 0.0f; }
float Image::preferredHeight() const { return sprite_ ? sprite_->rect().height * SpriteUnitsPerPixel() : 0.0f; }

Rect Image::DrawRect() const {
    Rect r = rectTransform()->rect();
    if (!preserveAspect_ || !sprite_ || sprite_->rect().width <= 0 || sprite_->rect().height <= 0 || r.width <= 0 ||
        r.height <= 0)
        return r;
    float aspect = sprite_->rect().width / sprite_->rect().height;
    Vector2 pivot = rectTransform()->pivot();
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

void Image::Populate(UIGeometry& geometry, const GraphicContext&) const {
    Rect uv{0, 0, 1, 1};
    std::shared_ptr<Texture> tex;
    if (sprite_ && sprite_->texture()) {
        tex = sprite_->texture();
        float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        Rect s = sprite_->rect();
        uv = {s.x / tw, s.y / th, s.width / tw, s.height / th};
    }
    geometry.AddRect(tex, DrawRect(), uv, DrawColor());
}

void RawImage::SetNativeSize() {
    if (!texture_) return;
    rectTransform()->SetSizeDelta({static_cast<float>(texture_->width()) * uvRect_.width,
                                   static_cast<float>(texture_->height()) * uvRect_.height});
}

void RawImage::Populate(UIGeometry& geometry, const GraphicContext&) const {
    geometry.AddRect(texture_ && !texture_->IsDestroyed() ? texture_ : nullptr, rectTransform()->rect(), uvRect_, DrawColor());
}

}  // namespace platform::ui
