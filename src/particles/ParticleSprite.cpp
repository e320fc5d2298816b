/*
 * Turns atlas frames into quads around an anchor and matching atlas corners. StillSprite computes
 * its geometry once, copying what it needs from the frame; AnimatedSprite holds one StillSprite
 * per frame, picks by age for atlas lookups and uses the first for size and placement.
 */
#include "particles/ParticleSprite.h"

#include "util/Numbers.h"

namespace player {

using platform::Vector2;
using platform::Vector4;

StillSprite::StillSprite(const AtlasData::Frame& frame, float anchorX, float anchorY) : rotated_(frame.rotated) {
    if (frame.spriteSourceSize) size_ = {frame.spriteSourceSize->w, frame.spriteSourceSize->h};
    Vector2 pivot = frame.pivot ? Vector2{frame.pivot->x, frame.pivot->y} : Vector2{};
    // Distance from the quad's bottom-left corner to the anchor. A pivot of 0.5 leaves the anchor
    // unmoved: size 40 by 20 with anchor 0.5 gives (20, 10), so Corners spans -20..20 and -10..10.
    offset_ = {size_.x * (anchorX + pivot.x - 0.5f), size_.y * (anchorY + pivot.y - 0.5f)};
    if (frame.frame) rect_ = {frame.frame->w, frame.frame->h, frame.frame->x, frame.frame->y};
}

ParticleSprite::Quad StillSprite::Corners() const {
    const Vector2 s = size_, o = offset_;
    return {Vector2{-o.x, s.y - o.y}, Vector2{s.x - o.x, s.y - o.y}, Vector2{s.x - o.x, -o.y}, Vector2{-o.x, -o.y}};
}

ParticleSprite::Quad StillSprite::AtlasCorners(float) const {
    const float w = rect_.x, h = rect_.y, x = rect_.z, y = rect_.w;
    // The quad's top edge runs down the right side of the atlas rectangle: x 10, y 20, w 8, h 16
    // maps top-left to (18, 36) and top-right to (18, 20). The order must match Corners.
    if (rotated_) return {Vector2{x + w, y + h}, Vector2{x + w, y}, Vector2{x, y}, Vector2{x, y + h}};
    return {Vector2{x, y + h}, Vector2{x + w, y + h}, Vector2{x + w, y}, Vector2{x, y}};
}

Vector4 StillSprite::Bounds() const {
    return {size_.x / 2, size_.y / 2, size_.x / 2 - offset_.x, size_.y / 2 - offset_.y};
}

Vector4 StillSprite::AtlasRect(float, bool& rotated) const {
    rotated = rotated_;
    return rect_;
}

AnimatedSprite::AnimatedSprite(const std::vector<const AtlasData::Frame*>& frames, float anchorX, float anchorY,
                               float frameTime, bool loop)
    : rate_(frameTime > 0 ? 1.0f / frameTime : 0.0f), loop_(loop) {
    frames_.reserve(frames.size());
    for (const AtlasData::Frame* f : frames)
        if (f) frames_.emplace_back(*f, anchorX, anchorY);
}

size_t AnimatedSprite::FrameIndex(float age) const {
    if (frames_.empty()) return 0;
    // Through the checked conversion: a long-lived particle on a fast animation outgrows an int.
    int32_t i = ToInt32Saturated(static_cast<double>(rate_ * age));
    if (i < 0) i = 0;
    const size_t n = frames_.size(), index = static_cast<size_t>(i);
    if (index < n) return index;
    // At rate 2 and age 3.5 the index is 7; with five frames a loop shows frame 2, otherwise the
    // last, 4, is held.
    return loop_ ? index % n : n - 1;
}

ParticleSprite::Quad AnimatedSprite::Corners() const { return frames_.empty() ? Quad{} : frames_.front().Corners(); }

ParticleSprite::Quad AnimatedSprite::AtlasCorners(float age) const {
    return frames_.empty() ? Quad{} : frames_[FrameIndex(age)].AtlasCorners(age);
}

Vector4 AnimatedSprite::Bounds() const { return frames_.empty() ? Vector4{} : frames_.front().Bounds(); }

Vector4 AnimatedSprite::AtlasRect(float age, bool& rotated) const {
    // Set first so that the caller's flag is defined even when there are no frames.
    rotated = false;
    return frames_.empty() ? Vector4{} : frames_[FrameIndex(age)].AtlasRect(age, rotated);
}

}  // namespace player
