/*
 * Turns the parameters of an emitter core into a position and rotation for each new particle.
 * ForType picks the shape; for a batch, prepare has to come first and place then runs once per
 * particle. Only the ring keeps state between these calls, a running angle, so batches sharing one
 * ring must not be interleaved.
 */
#include "particles/EmitterShape.h"

#include <cmath>

#include "particles/Particle.h"
#include "particles/ParticleEmitter.h"

namespace player {

using platform::Vector2;

namespace {

constexpr float kPi = 3.1415927f;

const BundleData::Params& NoParams() {
    static const BundleData::Params params;
    return params;
}

}  // namespace

EmitterShape::EmitterShape(std::shared_ptr<const BundleData::Params> params) : params_(std::move(params)) {}

// Lets the shapes read parameters without a null check: a missing record reads as a
// default-constructed one.
const BundleData::Params& EmitterShape::params() const { return params_ ? *params_ : NoParams(); }

void EmitterShape::prepare(int32_t) {}

void EmitterShape::place(const ParticleEmitter&, Particle&, platform::Random&) {}

std::unique_ptr<EmitterShape> EmitterShape::ForType(std::string_view type, std::shared_ptr<const BundleData::Params> params) {
    if (type == "box") return std::make_unique<BoxShape>(std::move(params));
    if (type == "circle") return std::make_unique<CircleShape>(std::move(params));
    if (type == "ring") return std::make_unique<RingShape>(std::move(params));
    return nullptr;
}

void BoxShape::place(const ParticleEmitter& emitter, Particle& particle, platform::Random& random) {
    const BundleData::Params& p = params();
    // Full extents: the draw spans twice the size, halved.
    float x = random.RangeFloat(-p.width, p.width) * 0.5f;
    float y = random.RangeFloat(-p.height, p.height) * 0.5f;
    const float theta = emitter.rotation, c = std::cos(theta), s = std::sin(theta);
    particle.position = emitter.position + Vector2{x * c - y * s, x * s + y * c};
    // The offset's angle is taken before turning, so adding theta gives the outward direction in
    // the simulation's space.
    particle.rotation = p.radial ? theta + std::atan2(y, x) : theta;
}

void CircleShape::place(const ParticleEmitter& emitter, Particle& particle, platform::Random& random) {
    const BundleData::Params& p = params();
    // An angle of 1 gives -0.5 to 0.5 around the emitter's direction.
    float a = std::fabs(p.angle) < 0.001f ? random.RangeFloat(-kPi, kPi) : random.RangeFloat(-p.angle, p.angle) * 0.5f;
    const float theta = emitter.rotation;
    particle.position = emitter.position;
    if (p.radius > 0.001f)
        particle.position += Vector2{std::cos(theta + a), std::sin(theta + a)} * random.RangeFloat(0, p.radius);
    particle.rotation = p.radial ? theta + a : theta;
}

// Restarts the even spread for a new batch; without it the angles would run on from the last one.
// The results matter only with `uniform`.
void RingShape::prepare(int32_t batchSize) {
    const BundleData::Params& p = params();
    const float n = static_cast<float>(batchSize);
    if (2 * kPi - p.angle < 0.1f) {  // a full circle: n places, the first at `angle`
        currentAngle = p.angle;
        // Dividing by n leaves the last place one step short of the first, so none is taken twice:
        // four particles over a full turn stand a quarter turn apart.
        angleStep = p.angle / n;
    } else {  // an arc: both ends taken
        currentAngle = -p.angle / 2;
        // Three particles over an angle of 1 stand at -0.5, 0 and 0.5, two steps for three places.
        angleStep = p.angle / (n - 1);
    }
}

void RingShape::place(const ParticleEmitter& emitter, Particle& particle, platform::Random& random) {
    const BundleData::Params& p = params();
    float a;
    if (p.uniform) {
        a = currentAngle;
        currentAngle += angleStep;
    } else {
        a = random.RangeFloat(-p.angle, p.angle) * 0.5f;
    }
    const float theta = emitter.rotation;
    particle.position = emitter.position + Vector2{std::cos(theta + a), std::sin(theta + a)} * p.radius;
    particle.rotation = p.radial ? theta + a : theta;
}

}  // namespace player
