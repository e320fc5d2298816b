#pragma once

#include <memory>
#include <string_view>

#include "particles/BundleData.h"
#include "platform/services/Random.h"

namespace player {

class Particle;
class ParticleEmitter;

// Where an emitter puts each particle of a batch, and which way it points it, from the `params` of the
// emitter's core. The base places nothing.
class EmitterShape {
public:
    explicit EmitterShape(std::shared_ptr<const BundleData::Params> params);
    virtual ~EmitterShape() = default;

    virtual void prepare(int32_t batchSize);
    virtual void place(const ParticleEmitter& emitter, Particle& particle, platform::Random& random);

    // The shape a core type names ("box", "circle", "ring"); none for any other.
    static std::unique_ptr<EmitterShape> ForType(std::string_view type, std::shared_ptr<const BundleData::Params> params);

protected:
    const BundleData::Params& params() const;

private:
    std::shared_ptr<const BundleData::Params> params_;
};

// Anywhere in a width × height box centred on the emitter and turned with it; with `radial`, pointing away
// from the centre.
class BoxShape : public EmitterShape {
public:
    using EmitterShape::EmitterShape;
    void place(const ParticleEmitter& emitter, Particle& particle, platform::Random& random) override;
};

// At a random angle (within `angle`, or all round when it is about 0), at a distance uniform in 0..radius
// (which crowds the centre).
class CircleShape : public EmitterShape {
public:
    using EmitterShape::EmitterShape;
    void place(const ParticleEmitter& emitter, Particle& particle, platform::Random& random) override;
};

// On the circle of `radius`, within the arc `angle` centred on the emitter's direction; with `uniform`, the
// batch evenly spread over the arc (both ends taken) or the full circle.
class RingShape : public EmitterShape {
public:
    using EmitterShape::EmitterShape;
    void prepare(int32_t batchSize) override;
    void place(const ParticleEmitter& emitter, Particle& particle, platform::Random& random) override;

    float currentAngle = 0.0f;
    float angleStep = 0.0f;
};

}  // namespace player
