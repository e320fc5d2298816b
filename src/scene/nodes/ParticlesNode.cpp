/*
 * Requests a particle effect from a node's description and later turns the loaded effect into a
 * running emitter on a scene layer. Both steps name the effect by the same path and atlas path, so
 * preloading has to come first for creation to find it. Creation sets the emitter's place from the
 * description and then gives the simulation to the node instance, which owns it from there.
 */
#include "scene/nodes/ParticlesNode.h"

#include "scene/nodes/ParticleEffect.h"
#include "scene/nodes/ParticlesLoader.h"
#include "scene/nodes/ParticlesNodeInstance.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "util/Error.h"

namespace player {

PLAYER_DEFINE_RECORD(ParticlesNode::Description, PLAYER_SCENE_RECORD("ParticlesNode+Description"), NodeDescription) {
    using D = ParticlesNode::Description;
    r.field("path", &D::path)
        .field("atlasPath", &D::atlasPath)
        .field("emitter", &D::emitter)
        .field("layer", &D::layer)
        .field("x", &D::x)
        .field("y", &D::y)
        .field("scale", &D::scale)
        .field("rotation", &D::rotation);
}

void ParticlesNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    auto* d = dynamic_cast<Description*>(description.get());
    // A description of another kind is passed over quietly here, while CreateNode throws for it.
    if (!d || !d->path || d->path->empty()) return;
    preloader.Add<ParticlesLoader>(*d->path, {d->atlasPath.value_or("")});
}

std::shared_ptr<SceneNode> ParticlesNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) throw Error("ParticlesNode: the description is not a particles node");
    if (!parent) throw Error("ParticlesNode: no parent node");
    platform::Object* layer = d->layer ? parent->GetOrAdd(*d->layer) : nullptr;
    if (!layer) return nullptr;
    // An absent atlas path becomes an empty string, just as in PreloadNode, so request and lookup
    // agree.
    auto effect = resources.Get<ParticleEffect>(d->path.value_or(""), {d->atlasPath.value_or("")});
    if (!effect) return nullptr;
    // The layer's transform is the parent, so the values set below are relative to the layer.
    std::unique_ptr<ParticleSimulation> simulation = effect->Spawn(d->emitter.value_or(""), &layer->transform());
    if (!simulation) return nullptr;
    simulation->setName(d->id);
    simulation->setX(d->x);
    simulation->setY(d->y);
    simulation->setScale(d->scale);
    simulation->setRotation(d->rotation);
    return MakeNode<ParticlesNodeInstance>(parent, d->id, std::move(simulation), d->layer.value_or(""));
}

}  // namespace player
