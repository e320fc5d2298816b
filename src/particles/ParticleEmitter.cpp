#include "particles/ParticleEmitter.h"

#include "particles/Particle.h"

namespace player {

ParticleEmitter::ParticleEmitter(std::shared_ptr<const BundleData::Emitter> data, std::shared_ptr<const ParticleSprite> visual)
    : data_(std::move(data)), visual_(std::move(visual)) {
    rotation = data_->rotation;
    if (data_->core) shape_ = EmitterShape::ForType(data_->core->type, data_->core->params);
}

void ParticleEmitter::Init(ParticleSpawner& spawner) {
    for (const auto& request : data_->childs) {
        if (!request) continue;
        auto effect = spawner.Spawn(*request);
        if (!effect) continue;
        effect->position = position;
        if (request->adoptRotation) effect->rotation += rotation;
        children_.push_back(std::move(effect));
    }
}

void ParticleEmitter::Update(float dt, ParticleList& particles, ParticleSpawner& spawner) {
    elapsed_ += dt;
    if (!data_->infinite) {
        if (data_->duration < 0.001f && !finished) EmitBatch(0, particles, spawner);
        if (elapsed_ > data_->duration) {
            finished = true;
            return;
        }
    }
    rotation += dt * 60 * data_->autoRotation;
    while (elapsed_ > nextSpawnTime_) {
        EmitBatch(elapsed_ - nextSpawnTime_, particles, spawner);
        float interval = spawner.random().RangeFloat(data_->spawnFrequencyMin, data_->spawnFrequencyMax);
        // Content with a zero, negative or NaN interval would never end this loop.
        if (!(interval >= kMinSpawnInterval)) interval = kMinSpawnInterval;
        const float next = nextSpawnTime_ + interval;
        // Hours into an emitter's life an interval can fall below the float step of the time: the batches
        // it cannot tell apart any more are skipped rather than looped over for ever.
        nextSpawnTime_ = next > nextSpawnTime_ ? next : elapsed_;
    }
    for (const auto& child : children_) {
        child->position = position;
        if (child->adoptRotation) child->rotation = child->baseRotation + rotation;
    }
}

void ParticleEmitter::EmitBatch(float lateness, ParticleList& particles, ParticleSpawner& spawner) {
    if (!visual_) return;
    const int32_t n = spawner.random().RangeInt(data_->spawnCountMin, data_->spawnCountMax);
    if (shape_) shape_->prepare(n);
    for (int32_t i = 0; i < n; ++i) {
        if (!spawner.RoomForParticle(particles)) return;
        Particle particle(*data_, visual_);
        if (shape_) {
            shape_->place(*this, particle, spawner.random());
        } else {
            // A core the emitter does not know: a point at the emitter, pointing its way.
            particle.position = position;
            particle.rotation = rotation;
        }
        particle.Init(spawner);
        particle.Update(lateness, spawner);
        particles.push_back(std::move(particle));
    }
}

}  // namespace player
