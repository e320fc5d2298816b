#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "particles/Particle.h"
#include "particles/ParticleRenderer.h"
#include "particles/SimEffect.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Random.h"

namespace player {

// One running instance of a particle effect in the scene: an object named "particles" under a parent
// transform, carrying the renderer, and the effects (emitters, sequences) and particles of the effect in
// that object's space. Its owner places, scales, turns and tints it, advances it once per frame and
// destroys it; it never ends by itself.
//
// Every random draw comes from one generator (by default the engine's global one, looked up at each draw),
// in a fixed order, so a seeded generator fixes a whole run. Content cannot run it out of memory or
// stack: it holds at most kMaxParticles live particles and kMaxEffects live effects, and effects started
// from inside the start of another nest at most kMaxSpawnDepth deep; what lies beyond is dropped and said
// once in the log. Main thread only.
class ParticleSimulation : private ParticleSpawner {
public:
    // Adds the renderer to the display object (set up with the atlas texture); none draws nothing.
    using RendererFactory =
        std::function<ParticleRenderer*(platform::Object& displayObject, const std::shared_ptr<platform::Texture2D>& texture)>;

    static constexpr size_t kMaxParticles = 100000;
    static constexpr size_t kMaxEffects = 10000;
    static constexpr int kMaxSpawnDepth = 32;

    // Starts the emitter `emitterId` of the bundle (none of that id leaves the simulation empty). The
    // display object goes under `parent` (none: a root object) on the parent's render layer.
    ParticleSimulation(int32_t emitterId, std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                       std::shared_ptr<platform::Texture2D> texture, platform::Transform* parent,
                       const RendererFactory& makeRenderer = {}, std::shared_ptr<platform::Random> random = nullptr);
    ~ParticleSimulation() override;
    ParticleSimulation(const ParticleSimulation&) = delete;
    ParticleSimulation& operator=(const ParticleSimulation&) = delete;

    // One frame: effects, then particles, then the finished and dead are dropped and the rest drawn.
    // Nothing while not running.
    void Update(float dt);

    bool running = true;

    // The display object's local position, one axis at a time: the other two keep what was last set here.
    void setX(float x);
    void setY(float y);
    void setZ(float z);
    void setScale(float s);
    void setRotation(float radians);  // about the view axis
    void setName(const std::string& name);
    void setTint(platform::Color color, float saturation);
    // Releases the renderer and destroys the display object.
    void destroy();

    // Starts an effect of the bundle: type 0 an emitter, 1 a sequence; none for an unknown type or id.
    std::shared_ptr<SimEffect> Spawn(const BundleData::Spawn& request) override;

    const ParticleList& particles() const { return particles_; }
    const std::vector<std::shared_ptr<SimEffect>>& effects() const { return effects_; }
    platform::Object* displayObject() const { return displayObject_.get(); }
    ParticleRenderer* renderer() const { return renderer_.get(); }
    platform::Vector3 localPosition() const { return localPosition_; }
    const std::shared_ptr<const BundleData>& bundle() const { return bundle_; }
    const std::shared_ptr<const AtlasData>& atlas() const { return atlas_; }

private:
    bool RoomForParticle(const ParticleList& particles) override;
    platform::Random& random() override;

    std::shared_ptr<SimEffect> SpawnEmitter(int32_t id);
    std::shared_ptr<SimEffect> SpawnSequence(int32_t id);
    std::shared_ptr<const ParticleSprite> MakeSprite(const BundleData::Settings* settings);
    bool RoomForEffect();

    platform::Vector3 localPosition_;
    platform::Ref<platform::Object> displayObject_;
    platform::Ref<ParticleRenderer> renderer_;
    std::vector<std::shared_ptr<SimEffect>> effects_;
    ParticleList particles_;
    std::shared_ptr<const BundleData> bundle_;
    std::shared_ptr<const AtlasData> atlas_;
    std::shared_ptr<platform::Random> random_;
    int spawnDepth_ = 0;
    bool saidParticleLimit_ = false, saidEffectLimit_ = false, saidDepthLimit_ = false;
};

}  // namespace player
