/*
 * Builds a sprite from a checked texture rectangle and derives its quad on request. Corners and
 * texture coordinates share one order, bottom-left, bottom-right, top-left, top-right, which
 * bounds also relies on.
 */
#include "platform/graphics/Sprite.h"

namespace platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                                       uint32_t extrude, SpriteMeshType meshType, Vector4 border) {
    if (!texture || !(pixelsPerUnit > 0.0f)) return nullptr;
    // Written as a negated conjunction so that NaN fails too. A zero-sized rectangle passes.
    if (!(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
          rect.xMax() <= static_cast<float>(texture->width()) && rect.yMax() <= static_cast<float>(texture->height())))
        return nullptr;
    std::shared_ptr<Sprite> s(new Sprite());
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit;
    s->extrude_ = extrude;
    s->meshType_ = meshType;
    s->border_ = border;
    return s;
}

std::array<Vector3, 4> Sprite::vertices() const {
    // The pivot is a fraction of the rectangle and lands on the origin: 100 pixels wide at 100 per
    // unit with pivot 0.5 spans -0.5 to 0.5.
    float x0 = -pivot_.x * rect_.width / pixelsPerUnit_, y0 = -pivot_.y * rect_.height / pixelsPerUnit_;
    float x1 = x0 + rect_.width / pixelsPerUnit_, y1 = y0 + rect_.height / pixelsPerUnit_;
    return {Vector3{x0, y0, 0}, Vector3{x1, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}};
}

std::array<Vector2, 4> Sprite::uv() const {
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    float u0 = rect_.x / w, v0 = rect_.y / h, u1 = rect_.xMax() / w, v1 = rect_.yMax() / h;
    return {Vector2{u0, v0}, Vector2{u1, v0}, Vector2{u0, v1}, Vector2{u1, v1}};
}

Bounds Sprite::bounds() const {
    auto v = vertices();
    return Bounds::FromMinMax(v[0], v[3]);
}

}  // namespace platform
