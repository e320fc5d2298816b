/*
 * Carries one particle from birth to death. The constructor takes the emitter's values, a shape
 * then sets position and rotation, and Init draws the random values from these and the settings.
 * Update recomputes the visible state from age and ends in Death when the lifetime is over or a
 * bounce stops the particle. Effects tied to events go through SpawnEvent and are let go, while
 * those in children are kept, moved along and finished with the particle.
 */
#include "particles/Particle.h"

#include <algorithm>
#include <cmath>

namespace player {

using platform::Color;
using platform::Vector2;

namespace {

constexpr float kPi = 3.1415927f;
// One frame of the 60 frames per second the effects are authored at (the authored constant, a little
// less than 1/60).
constexpr float kFrame = 0.0166666f;

// Static, so the raw settings_ pointer of a particle whose emitter has no settings stays valid.
const BundleData::Settings& NoSettings() {
    static const BundleData::Settings settings;
    return settings;
}

// The curve a name gives, or `fallback` for an empty name.
EasingCurve CurveOr(const std::string& name, const char* fallback) {
    // The fallback covers only an empty name; an unknown one gets the linear curve from ByName.
    return ParticleEasing::ByName(name.empty() ? std::string_view(fallback) : std::string_view(name));
}

}  // namespace

// 0xFF8000 gives red 1, green 128/255 (about 0.502) and blue 0; the top eight bits are ignored.
Color Particle::ColourOf(uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

Particle::Particle(const BundleData::Emitter& emitter, std::shared_ptr<const ParticleSprite> sprite)
    : visual(std::move(sprite)),
      gravity(emitter.gravity),
      useGravity(emitter.useGravity),
      floorY(emitter.useFloor ? emitter.floorY : -1.0f),
      settings_(emitter.particleSettings ? emitter.particleSettings.get() : &NoSettings()) {}

// The draws share the spawner's generator, so adding, removing or moving one changes the values
// all later draws receive.
void Particle::Init(ParticleSpawner& spawner) {
    const BundleData::Settings& s = *settings_;
    platform::Random& random = spawner.random();
    auto R = [&random](float a, float b) { return random.RangeFloat(a, b); };

    lifetime = R(s.durationMin, s.durationMax);
    startPosition = position;

    // The direction of travel is the rotation the shape gave, before any random start rotation.
    const Vector2 direction{std::cos(rotation), std::sin(rotation)};
    if (useGravity) {
        bounceFactor = R(s.bounceFacMin, s.bounceFacMax);
        // Stored as the share of horizontal speed kept at a bounce: a draw of 0.2 keeps 0.8.
        friction = 1 - R(s.frictionMin, s.frictionMax);
        if (s.useMotion) motion = direction * R(s.moveSpeedMin, s.moveSpeedMax);
    } else if (s.useMotion) {
        // The drawn distance is scaled by 0.8 twice, as the effects were authored.
        float distance = R(s.distanceMin, s.distanceMax) * 0.8f;
        // A draw of 100 ends as a vector of length 64, which Update scales by travelCurve to get
        // the offset from startPosition.
        motion = direction * distance * 0.8f;
        travelCurve = ParticleEasing::ByName(s.distanceEase);
    }

    if (s.useTint) {
        tintStart = ColourOf(s.tintStart);
        tintEnd = ColourOf(s.tintEnd);
        tintCurve = ParticleEasing::ByName(s.tintEase);
        colour = tintStart;
    } else {
        colour = Color::White();
    }

    if (s.useAlpha) {
        alphaStart = R(s.alphaStartMin, s.alphaStartMax);
        // The curves take a start and a change, not an end: from 1 to 0.25 the change is -0.75.
        alphaChange = R(s.alphaEndMin, s.alphaEndMax) - alphaStart;
        alphaCurve = ParticleEasing::ByName(s.alphaEase);
        if (s.fadeIn) {
            // A lifetime of 2 with a factor of 0.25 fades in for 0.5 s and leaves 1.5 s to the
            // main curve.
            fadeInDuration = lifetime * s.fadeInDurationFac;
            alphaMainDuration = lifetime * (1 - s.fadeInDurationFac);
            fadeInCurve = CurveOr(s.fadeInEase, "easeInSine");
        }
    }

    if (s.useRotation) {
        // Replaces the shape's angle only now that the direction of travel has been taken; effects
        // started below that adopt the rotation get the new angle.
        if (s.randomStartRotation && !s.align) rotation = R(-kPi, kPi);
        rotationSpeed = R(s.rotationSpeedMin, s.rotationSpeedMax);
        if (s.randomRotationDirection && R(-1, 1) > 0) rotationSpeed = -rotationSpeed;
    }

    // Defaults for a particle that does not scale in: Update subtracts scaleInDuration in either
    // case, so 0 lets the main curve span the whole life.
    scaleInDuration = 0;
    scaleMainDuration = lifetime;
    if (s.useScale) {
        if (s.uniformScale) {
            scaleXCurve = scaleYCurve = ParticleEasing::ByName(s.scaleEase);
            float start = R(s.scaleStartMin, s.scaleStartMax);
            float change = R(s.scaleEndMin, s.scaleEndMax) - start;
            scaleStart = {start, start};
            scaleChange = {change, change};
        } else {
            scaleXCurve = ParticleEasing::ByName(s.scaleXEase);
            scaleYCurve = ParticleEasing::ByName(s.scaleYEase);
            float x = R(s.scaleXStartMin, s.scaleXStartMax);
            float y = R(s.scaleYStartMin, s.scaleYStartMax);
            float dx = R(s.scaleXEndMin, s.scaleXEndMax) - x;
            float dy = R(s.scaleYEndMin, s.scaleYEndMax) - y;
            scaleStart = {x, y};
            scaleChange = {dx, dy};
        }
        if (s.scaleIn) {
            scaleInDuration = lifetime * s.scaleInDurationFac;
            scaleMainDuration = lifetime * (1 - s.scaleInDurationFac);
            scaleInCurve = CurveOr(s.scaleInEase, "easeInSine");
        }
    }
    // The scale until the first Update; one that scales in begins at nothing, where scaleInCurve
    // also begins.
    scale = !s.useScale ? Vector2{1, 1} : s.scaleIn ? Vector2{0, 0} : scaleStart;

    if (s.useSpawns && s.spawn) {
        // Comes after the rotation has been settled, since SpawnEvent passes on the current
        // position and rotation.
        SpawnEvent(&s.spawn->onStart, spawner);
        halfwayPending = !s.spawn->onHalfway.empty();
    }

    if (s.useChilds) {
        children.clear();
        for (const auto& request : s.childs) {
            if (!request) continue;
            // A null request or a refused spawn leaves no slot, so children holds no null pointers
            // and the later loops need no check.
            auto effect = spawner.Spawn(*request);
            if (!effect) continue;
            effect->position = position;
            if (request->adoptRotation) effect->rotation += rotation;
            children.push_back(std::move(effect));
        }
    }
}

// Must not be called again once dead is set: the age would still be past the lifetime and Death
// would start the onComplete effects a second time.
void Particle::Update(float dt, ParticleSpawner& spawner) {
    const BundleData::Settings& s = *settings_;
    age += dt;
    // Tested before anything moves, so the onComplete effects appear where the previous frame left
    // the particle.
    if (age > lifetime) {
        Death(spawner);
        return;
    }
    // The number of authored frames in dt, because speeds and gravity are per frame: a dt of
    // 0.0333332 gives 2.
    const float k = dt / kFrame;

    if (useGravity) {
        position += motion * k;  // the velocity from before this frame
        // With k = 2, gravity 0.5 and motion.y 1, the position gains 2 above and motion.y then
        // becomes 2.
        motion.y += gravity * k;
        if (s.align) rotation = std::atan2(motion.y, motion.x);
        // A floor at 0 or below counts as none, which is how the constructor's -1 switches it off.
        if (floorY > 0 && position.y > floorY) {
            position.y = floorY;
            // A motion.y of 6 with a bounceFactor of 0.5 becomes -3.
            motion.y = -(motion.y * bounceFactor);
            motion.x *= friction;
            SpawnEvent(s.spawn ? &s.spawn->onBounce : nullptr, spawner);
            if (s.stopOnBounce) {
                // The onBounce effects have already started, so a stopping bounce starts both
                // lists, onBounce first, at the floor.
                Death(spawner);
                return;
            }
        }
    } else if (s.useMotion) {
        // Computed from the start and the age, not added up, so frame length causes no drift and a
        // position set from outside is overwritten.
        position = startPosition + motion * travelCurve(age, 0, 1, lifetime);
    }

    if (s.useTint) {
        // Back and elastic curves leave 0..1 on their way; the clamp keeps the colour between its
        // two ends.
        float v = std::clamp(tintCurve(age, 0, 1, lifetime), 0.0f, 1.0f);
        colour = {tintStart.r + (tintEnd.r - tintStart.r) * v, tintStart.g + (tintEnd.g - tintStart.g) * v,
                  tintStart.b + (tintEnd.b - tintStart.b) * v, tintStart.a + (tintEnd.a - tintStart.a) * v};
    }

    // Has to follow the tint, which writes all four channels and would reset the alpha to 1.
    if (s.useAlpha) {
        if (s.fadeIn && age < fadeInDuration) colour.a = fadeInCurve(age, 0, alphaStart, fadeInDuration);
        else if (s.fadeIn) colour.a = alphaCurve(age - fadeInDuration, alphaStart, alphaChange, alphaMainDuration);
        else colour.a = alphaCurve(age, alphaStart, alphaChange, lifetime);
    }

    if (s.useRotation) rotation += k * rotationSpeed;

    if (s.useScale) {
        const bool scalingIn = s.scaleIn && age < scaleInDuration;
        float x = scalingIn ? scaleInCurve(age, 0, scaleStart.x, scaleInDuration)
                            : scaleXCurve(age - scaleInDuration, scaleStart.x, scaleChange.x, scaleMainDuration);
        // With uniformScale both axes share one curve and one set of draws, so x serves for y as
        // well.
        float y = x;
        if (!s.uniformScale)
            y = scalingIn ? scaleInCurve(age, 0, scaleStart.y, scaleInDuration)
                          : scaleYCurve(age - scaleInDuration, scaleStart.y, scaleChange.y, scaleMainDuration);
        scale = {x, y};
    }

    // An age in seconds, not a share of the lifetime: a particle that lives 0.4 s dies without
    // starting these effects. Clearing the flag makes them start once.
    if (halfwayPending && age > 0.5f) {
        halfwayPending = false;
        SpawnEvent(s.spawn ? &s.spawn->onHalfway : nullptr, spawner);
    }

    // Placed last so that children receive this frame's final position and rotation.
    if (s.useChilds)
        for (const auto& child : children) {
            child->position = position;
            if (child->adoptRotation) child->rotation = rotation;
        }
}

// Accepts null for a particle without spawn lists. The position is assigned, whereas an adopted
// rotation is added to the one the effect already has.
void Particle::SpawnEvent(const BundleData::SpawnList* spawns, ParticleSpawner& spawner) {
    if (!settings_->useSpawns || !spawns) return;
    for (const auto& request : *spawns) {
        if (!request) continue;
        auto effect = spawner.Spawn(*request);
        if (!effect) continue;
        effect->position = position;
        if (request->adoptRotation) effect->rotation += rotation;
    }
}

void Particle::Death(ParticleSpawner& spawner) {
    SpawnEvent(settings_->spawn ? &settings_->spawn->onComplete : nullptr, spawner);
    dead = true;
    // Children are only marked finished here; the particle keeps its references to them.
    if (settings_->useChilds)
        for (const auto& child : children) child->finished = true;
}

}  // namespace player
