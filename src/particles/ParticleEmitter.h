#pragma once

#include <memory>
#include <vector>

#include "particles/BundleData.h"
#include "particles/EmitterShape.h"
#include "particles/ParticleSprite.h"
#include "particles/SimEffect.h"

namespace player {

// The effect that makes particles: following one emitter record of the bundle it emits batches at random
// intervals for its duration (or for ever), places each new particle with its shape, turns at a constant
// rate and carries child effects that follow it. Without a sprite it emits nothing but still turns and
// moves its children.
class ParticleEmitter : public SimEffect {
public:
    ParticleEmitter(std::shared_ptr<const BundleData::Emitter> data, std::shared_ptr<const ParticleSprite> visual);

    void Init(ParticleSpawner& spawner) override;
    void Update(float dt, ParticleList& particles, ParticleSpawner& spawner) override;
    // One batch, its particles already advanced by `lateness` seconds, appended to `particles`.
    void EmitBatch(float lateness, ParticleList& particles, ParticleSpawner& spawner);

    // A drawn interval below a millisecond (or not a number) counts as one, so a frame always ends.
    static constexpr float kMinSpawnInterval = 0.001f;

    const BundleData::Emitter& data() const { return *data_; }
    const std::shared_ptr<const ParticleSprite>& visual() const { return visual_; }
    EmitterShape* shape() const { return shape_.get(); }
    float elapsed() const { return elapsed_; }
    float nextSpawnTime() const { return nextSpawnTime_; }
    const std::vector<std::shared_ptr<SimEffect>>& children() const { return children_; }

private:
    std::shared_ptr<const BundleData::Emitter> data_;
    std::unique_ptr<EmitterShape> shape_;
    std::shared_ptr<const ParticleSprite> visual_;
    float elapsed_ = 0.0f;
    float nextSpawnTime_ = 0.0f;
    std::vector<std::shared_ptr<SimEffect>> children_;
};

}  // namespace player
