#pragma once

#include <array>
#include <vector>

#include "particles/AtlasData.h"
#include "platform/math/Vector.h"

namespace player {

// What a particle draws: a quad cut from the effect's atlas, placed around the particle's anchor. Shared
// by an emitter and every particle it emits; read-only once made.
class ParticleSprite {
public:
    using Quad = std::array<platform::Vector2, 4>;

    virtual ~ParticleSprite() = default;
    // The quad's corners around the anchor (y up): top-left, top-right, bottom-right, bottom-left.
    virtual Quad Corners() const = 0;
    // The matching corners in the atlas, in atlas pixels, for a particle of that age.
    virtual Quad AtlasCorners(float age) const = 0;
    // Half width, half height, and the quad's centre relative to the anchor.
    virtual platform::Vector4 Bounds() const = 0;
    // The frame's width, height, x and y in the atlas for a particle of that age; `rotated` tells whether
    // the atlas holds it turned by a quarter turn.
    virtual platform::Vector4 AtlasRect(float age, bool& rotated) const = 0;
};

// One atlas frame, the same at every age. The quad has the frame's trimmed size, and its anchor is the
// emitter's anchor moved by the frame's pivot.
class StillSprite : public ParticleSprite {
public:
    StillSprite(const AtlasData::Frame& frame, float anchorX, float anchorY);

    Quad Corners() const override;
    Quad AtlasCorners(float age) const override;
    platform::Vector4 Bounds() const override;
    platform::Vector4 AtlasRect(float age, bool& rotated) const override;

private:
    platform::Vector2 size_, offset_;
    platform::Vector4 rect_;  // w, h, x, y
    bool rotated_;
};

// Atlas frames shown in turn by the particle's age, at one frame per `frameTime` seconds, then held on the
// last frame or started over. The quad is the first frame's.
class AnimatedSprite : public ParticleSprite {
public:
    AnimatedSprite(const std::vector<const AtlasData::Frame*>& frames, float anchorX, float anchorY, float frameTime,
                   bool loop);

    Quad Corners() const override;
    Quad AtlasCorners(float age) const override;
    platform::Vector4 Bounds() const override;
    platform::Vector4 AtlasRect(float age, bool& rotated) const override;

    // The index of the frame shown at that age.
    size_t FrameIndex(float age) const;
    size_t frameCount() const { return frames_.size(); }
    float rate() const { return rate_; }

private:
    std::vector<StillSprite> frames_;
    float rate_;  // frames per second; 0 shows the first frame throughout
    bool loop_;
};

}  // namespace player
