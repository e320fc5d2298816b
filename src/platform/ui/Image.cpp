/*
 * Turns sprites and textures into tinted quads: one for a plain image or raw image, up to nine for
 * a sliced one. The factor from sprite pixels to canvas units serves both the preferred size given
 * to the layout and the thickness of sliced borders, so the two stay in scale.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/ui/Canvas.h"

namespace platform::ui {

float Image::SpriteUnitsPerPixel() const {
    // Sprite pixels to canvas units: the canvas's reference density over the sprite's.
    Canvas* c = canvas();
    float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    float ppu = sprite_ ? sprite_->pixelsPerUnit() : 100.0f;
    // With a reference of 100, a sprite of 200 pixels per unit and a multiplier of 1, a sprite
    // pixel covers 0.5 units. A density of zero or less gives 1 instead of a division by zero.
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
    // The rectangle is too wide for the sprite, so the height stays and the pivot shares out the
    // spare width: a square sprite in 200 x 100 becomes 100 wide, moved right by 50 at pivot 0.5.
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
        Vector4 b = sprite_->border();  // left, bottom, right, top, in sprite pixels
        // A sliced image whose sprite has no border falls through to the single quad below.
        if (type_ == Type::Sliced && (b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0)) {
            Rect r = rectTransform()->rect();
            float k = SpriteUnitsPerPixel();
            // Borders wider than the rectangle shrink together, as far as they must.
            float fx = b.x + b.z > 0 ? std::min(1.0f, r.width / ((b.x + b.z) * k)) : 1.0f;
            // Borders of 20 and 20 units in a height of 30 give 0.75: each becomes 15 and the
            // middle row vanishes.
            float fy = b.y + b.w > 0 ? std::min(1.0f, r.height / ((b.y + b.w) * k)) : 1.0f;
            const float xs[4] = {r.x, r.x + b.x * k * fx, r.xMax() - b.z * k * fx, r.xMax()};
            const float ys[4] = {r.y, r.y + b.y * k * fy, r.yMax() - b.w * k * fy, r.yMax()};
            // Texture cuts ignore the shrinking, so a narrowed border shows its whole artwork
            // squeezed, not cropped.
            const float us[4] = {s.x / tw, (s.x + b.x) / tw, (s.xMax() - b.z) / tw, s.xMax() / tw};
            const float vs[4] = {s.y / th, (s.y + b.y) / th, (s.yMax() - b.w) / th, s.yMax() / th};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    // Cells without area are left out, such as the side columns of a sprite with
                    // only top and bottom borders.
                    if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
                    geometry.AddRect(tex, {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]},
                                     {us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]}, DrawColor());
                }
            return;
        }
    }
    geometry.AddRect(tex, DrawRect(), uv, DrawColor());
}

void RawImage::SetNativeSize() {
    if (!texture_) return;
    // Only the part shown counts: a 256 x 128 texture with a uvRect 0.5 wide and 1 high gives 128
    // x 128.
    rectTransform()->SetSizeDelta({static_cast<float>(texture_->width()) * uvRect_.width,
                                   static_cast<float>(texture_->height()) * uvRect_.height});
}

void RawImage::Populate(UIGeometry& geometry, const GraphicContext&) const {
    // A destroyed texture is treated like none, though the pointer is still held.
    geometry.AddRect(texture_ && !texture_->IsDestroyed() ? texture_ : nullptr, rectTransform()->rect(), uvRect_, DrawColor());
}

}  // namespace platform::ui
