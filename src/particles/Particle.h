#pragma once

#include <memory>
#include <vector>

#include "particles/BundleData.h"
#include "particles/ParticleEasing.h"
#include "particles/ParticleSprite.h"
#include "particles/SimEffect.h"
#include "platform/math/GraphicsMath.h"
#include "platform/math/Vector.h"

namespace player {

// One sprite of a running effect. It draws its lifetime, motion, tint, alpha, rotation and scale from its
// emitter's settings once at birth (Init), then advances every frame until its lifetime is over, starting
// effects as it is born, reaches half a second of age, bounces and dies, and carrying child effects that
// follow it. Positions are in the simulation's space (y up); angles in radians.
class Particle {
public:
    // Settings, gravity and floor from the emitter record, which must outlive the particle (its simulation
    // holds the bundle). The emitter's shape then places it, before Init.
    Particle(const BundleData::Emitter& emitter, std::shared_ptr<const ParticleSprite> visual);

    void Init(ParticleSpawner& spawner);
    void Update(float dt, ParticleSpawner& spawner);

    // 1 for the normal blend mode, 0 for additive; and the opposite.
    float blendFactor() const { return settings_->blendMode == 0 ? 1.0f : 0.0f; }
    float additiveFactor() const { return settings_->blendMode == 0 ? 0.0f : 1.0f; }
    const BundleData::Settings& settings() const { return *settings_; }

    platform::Vector2 position;
    platform::Vector2 scale{1, 1};
    float rotation = 0.0f;
    platform::Color colour{1, 1, 1, 1};
    bool dead = false;
    float age = 0.0f;
    std::shared_ptr<const ParticleSprite> visual;

    float lifetime = 0.0f;
    platform::Vector2 motion;  // with gravity a velocity per 1/60 s, else the whole travel
    platform::Vector2 startPosition;
    EasingCurve travelCurve = ParticleEasing::Linear;
    platform::Color tintStart{1, 1, 1, 1}, tintEnd{1, 1, 1, 1};
    EasingCurve tintCurve = ParticleEasing::Linear;
    float alphaStart = 0.0f, alphaChange = 0.0f;
    EasingCurve alphaCurve = ParticleEasing::Linear;
    float alphaMainDuration = 0.0f;
    float fadeInDuration = 0.0f;
    EasingCurve fadeInCurve = ParticleEasing::Linear;
    float rotationSpeed = 0.0f;  // radians per 1/60 s
    platform::Vector2 scaleStart, scaleChange;
    EasingCurve scaleXCurve = ParticleEasing::Linear, scaleYCurve = ParticleEasing::Linear;
    float scaleMainDuration = 0.0f;
    float scaleInDuration = 0.0f;
    EasingCurve scaleInCurve = ParticleEasing::Linear;
    float gravity = 0.0f;
    bool useGravity = false;
    float floorY = -1.0f;  // -1: no floor
    float bounceFactor = 0.0f;
    float friction = 0.0f;
    bool halfwayPending = false;
    std::vector<std::shared_ptr<SimEffect>> children;

    // 0xRRGGBB as an opaque colour.
    static platform::Color ColourOf(uint32_t rgb);

private:
    void SpawnEvent(const BundleData::SpawnList* spawns, ParticleSpawner& spawner);
    void Death(ParticleSpawner& spawner);

    const BundleData::Settings* settings_;
};

}  // namespace player
