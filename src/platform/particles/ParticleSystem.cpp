/*
 * Keeps at most one playing alive: Play makes a fresh runner, and each Update steps it and drops
 * it once it reports its end.
 */
#include "platform/particles/ParticleSystem.h"

#include "platform/core/Time.h"

namespace platform {

// The runner is not copied, so a copy starts idle even while its source plays.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other), factory_(other.factory_), stopAction_(other.stopAction_), playOnAwake_(other.playOnAwake_) {}

void ParticleSystem::Play() {
    runner_.reset();
    if (!factory_ || !isActiveAndEnabled()) return;
    runner_ = factory_(transform());
}

void ParticleSystem::Stop() { runner_.reset(); }

void ParticleSystem::OnEnable() {
    if (playOnAwake_) Play();
}

void ParticleSystem::Update() {
    if (!runner_) return;
    runner_->Step(Time::deltaTime());
    if (runner_->alive()) return;
    runner_.reset();
    if (stopAction_ == StopAction::Destroy) platform::Destroy(object());
}

}  // namespace platform
