#pragma once

#include <memory>
#include <string>

#include "particles/ParticleSimulation.h"
#include "scene/SceneNode.h"

namespace player {

class TransformNodeInstance;

// The node of one running particle emitter, which it owns. Hiding it pauses the emitter where it is (a
// paused emitter neither advances nor draws) and showing it lets it go on; the scene's tints of its layer
// reach the emitter's renderer, alpha included.
class ParticlesNodeInstance : public SceneNode {
public:
    ParticlesNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id,
                          std::unique_ptr<ParticleSimulation> emitter, std::string layer);
    ~ParticlesNodeInstance() override;

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    void SetLayerTint(const std::string& layer, platform::Color color, float saturation) override;
    void Update(float dt) override;
    // Releases the emitter's renderer and destroys its object.
    void Destroy() override;

    ParticleSimulation* emitter() const { return emitter_.get(); }
    const std::string& layer() const { return layer_; }

private:
    std::unique_ptr<ParticleSimulation> emitter_;
    std::string layer_;
};

}  // namespace player
