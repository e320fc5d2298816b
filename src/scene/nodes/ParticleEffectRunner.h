#pragma once

#include <memory>
#include <string>

#include "platform/particles/ParticleSystem.h"
#include "scene/nodes/ParticleEffect.h"

namespace player {

// Plays an emitter of a loaded particle effect as an engine particle effect: each Play runs a new
// simulation of that emitter under the effect's object, and the playing has ended once the simulation
// holds neither effects nor particles (a finite emitter whose last particle died). The effect is shared
// by every copy of the component and must outlive them. The simulations draw from `random` when one is given
// (an effect whose draws must not change the story's), else from the global generator.
platform::ParticleSystem::RunnerFactory ParticleRunnerFactory(std::shared_ptr<const ParticleEffect> effect,
                                                              std::string emitter,
                                                              std::shared_ptr<platform::Random> random = nullptr);

}  // namespace player
