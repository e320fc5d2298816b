/*
 * Lets the engine's particle system drive a ParticleSimulation: the returned factory builds a
 * runner around a newly spawned simulation, and the runner forwards each time step to it.
 */
#include "scene/nodes/ParticleEffectRunner.h"

namespace player {

namespace {

class SimulationRunner : public platform::ParticleSystem::Runner {
public:
    explicit SimulationRunner(std::unique_ptr<ParticleSimulation> simulation) : simulation_(std::move(simulation)) {}
    void Step(float dt) override {
        if (simulation_) simulation_->Update(dt);
    }
    // Effects count too, so a moment without particles does not end the playing while an effect
    // remains. An unknown emitter leaves no simulation, and the runner is then never alive.
    bool alive() const override {
        return simulation_ && (!simulation_->effects().empty() || !simulation_->particles().empty());
    }

private:
    std::unique_ptr<ParticleSimulation> simulation_;  // its display object goes with it
};

}  // namespace

platform::ParticleSystem::RunnerFactory ParticleRunnerFactory(std::shared_ptr<const ParticleEffect> effect,
                                                              std::string emitter,
                                                              std::shared_ptr<platform::Random> random) {
    // The captured generator is shared, so all simulations from one factory draw from the same
    // sequence.
    return [effect = std::move(effect), emitter = std::move(emitter), random = std::move(random)](
               platform::Transform& where) -> std::unique_ptr<platform::ParticleSystem::Runner> {
        if (!effect) return nullptr;
        return std::make_unique<SimulationRunner>(effect->Spawn(emitter, &where, random));
    };
}

}  // namespace player
