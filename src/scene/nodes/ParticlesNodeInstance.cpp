/*
 * Passes the scene's calls for depth, visibility, tint, time and teardown on to the one simulation
 * the node owns, each doing nothing when the node was made without one.
 */
#include "scene/nodes/ParticlesNodeInstance.h"

namespace player {

ParticlesNodeInstance::ParticlesNodeInstance(const std::shared_ptr<TransformNodeInstance>&, const std::string& id,
                                             std::unique_ptr<ParticleSimulation> emitter, std::string layer)
    : SceneNode(id), emitter_(std::move(emitter)), layer_(std::move(layer)) {}

ParticlesNodeInstance::~ParticlesNodeInstance() = default;  // the simulation destroys its object with itself

void ParticlesNodeInstance::SetDepth(float z) {
    if (emitter_) emitter_->setZ(z);
}

void ParticlesNodeInstance::SetVisible(bool visible) {
    if (emitter_) emitter_->running = visible;
}

void ParticlesNodeInstance::SetLayerTint(const std::string& layer, platform::Color color, float saturation) {
    // A tint meant for another layer is ignored; the name must match the description's layer
    // exactly.
    if (emitter_ && layer == layer_) emitter_->setTint(color, saturation);
}

void ParticlesNodeInstance::Update(float dt) {
    if (emitter_) emitter_->Update(dt);
}

void ParticlesNodeInstance::Destroy() {
    // The pointer is kept, so emitter() stays non-null until the node itself goes.
    if (emitter_) emitter_->destroy();
}

}  // namespace player
