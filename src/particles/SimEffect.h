#pragma once

#include <memory>
#include <vector>

#include "particles/BundleData.h"
#include "platform/math/Vector.h"
#include "platform/services/Random.h"

namespace player {

class Particle;
class SimEffect;
using ParticleList = std::vector<Particle>;

// What effects and particles of one simulation start further effects with, and draw their random numbers
// from. The simulation is the one spawner of its effects and particles.
class ParticleSpawner {
public:
    virtual ~ParticleSpawner() = default;
    // The started effect of a request (already in the simulation's list), or none: an unknown type or id,
    // or the simulation at its limits.
    virtual std::shared_ptr<SimEffect> Spawn(const BundleData::Spawn& request) = 0;
    // Whether one more particle may be born into `particles`; at the limit the birth is dropped.
    virtual bool RoomForParticle(const ParticleList& particles) = 0;
    // Every random draw of the simulation, in the order the effects and particles make them.
    virtual platform::Random& random() = 0;
};

// The base of the effects a simulation runs (emitters and sequences): where it is in the simulation's
// space, how it is turned, and whether it is done.
class SimEffect {
public:
    virtual ~SimEffect() = default;

    platform::Vector2 position;
    float rotation = 0.0f;      // radians
    float baseRotation = 0.0f;  // the rotation it had when it was spawned
    bool finished = false;      // the simulation drops it at the end of the frame
    bool adoptRotation = false;  // turns with the particle or emitter that carries it

    virtual void Init(ParticleSpawner& spawner) = 0;
    // One frame of dt seconds; emitters add their new particles to `particles`.
    virtual void Update(float dt, ParticleList& particles, ParticleSpawner& spawner) = 0;
};

}  // namespace player
