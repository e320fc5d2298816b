// The Particles command: an effect started at the command's time in a scene object of its own, which no
// other command can name and the next batch removes.

#include "animation/Command.h"
#include "scene/Scene2D.h"
#include "scene/nodes/ParticleEffect.h"
#include "scene/nodes/ParticlesNodeInstance.h"
#include "storage/resources/ResourceLookup.h"

namespace player {

namespace {

constexpr float kDegToRad = 0.017453292f;

}  // namespace

void Scene2D::ApplyParticles(TimelineAnimator& animator, const std::shared_ptr<Particles>& command,
                             const std::shared_ptr<ResourceLookup>& resources) {
    // One id per Apply: a second run of the event (a replay, a jump back) finds its object and stops.
    const std::string objectId = "particle_" + Command::NewId();
    platform::Ref<Scene2D> scene(this);
    const TimelineId id = command->id.empty() ? TimelineId() : TimelineId(command->id);
    animator.AddEvent(id, command->startTime, [scene, command, resources, objectId](float) {
        Scene2D* s = scene.get();
        if (!s || !s->objects_ || s->GetObject(objectId)) return;
        auto effect = resources ? resources->Get<ParticleEffect>(command->path, {command->atlasPath}) : nullptr;
        if (!effect) return;
        auto object = s->MakeObject(objectId);
        // From here on a failure leaves the empty object registered, so the event does not try again.
        platform::Object* layer = object->rootNode->GetOrAdd(command->layer);
        if (!layer) return;
        std::unique_ptr<ParticleSimulation> emitter = effect->Spawn(command->emitter, &layer->transform());
        if (!emitter) return;
        emitter->setX(command->x);
        emitter->setY(command->y);
        emitter->setScale(command->scale);
        emitter->setRotation(command->rotation * kDegToRad);  // the command in degrees, the emitter in radians
        MakeNode<ParticlesNodeInstance>(object->rootNode, objectId, std::move(emitter), command->layer);
        object->drawOrder = static_cast<int32_t>(s->objects_->size());
        s->UpdateDrawOrder();
        if (s->layers_)
            for (auto& sceneLayer : *s->layers_) s->ApplyTint(*sceneLayer);
    });
}

}  // namespace player
