/*
 * Requests a Spine skeleton and builds a scene node that draws it on a layer. Preloading sets up
 * the loader and asks for the skeleton; creation looks it up by the same two paths, makes the
 * animation object, gives it its own materials and attaches it to the layer. The object, the
 * description and the material copies then go to the node instance, through which the skin and the
 * first animation are set.
 */
#include "scene/nodes/SpineNode.h"

#include <exception>

#include "platform/services/Log.h"
#include "platform/spine/SkeletonAnimation.h"
#include "scene/nodes/SpineNodeInstance.h"
#include "scene/nodes/SpineSkeletonLoader.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "util/Error.h"

namespace player {

namespace sp = platform::spine;

int32_t SpineNode::KeepRecentCount = 3;

PLAYER_DEFINE_RECORD(SpineNode::Description, PLAYER_SCENE_RECORD("SpineNode+Description"), NodeDescription) {
    using D = SpineNode::Description;
    r.field("path", &D::path)
        .field("atlasPath", &D::atlasPath)
        .field("layer", &D::layer)
        .field("skin", &D::skin)
        .field("animation", &D::animation);
}

void SpineNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    // Retention and shader are set before the description is checked, so they take effect even
    // when nothing is requested.
    preloader.SetRetention<SpineSkeletonLoader>(KeepRecentCount);
    // A static shared by all loaders, set before Add so that the request finds it; the latest
    // preload decides its value.
    SpineSkeletonLoader::shader = _shader;
    auto* d = dynamic_cast<Description*>(description.get());
    if (!d) return;
    preloader.Add<SpineSkeletonLoader>(d->path.value_or(""), {d->atlasPath.value_or("")});
}

std::shared_ptr<SceneNode> SpineNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) throw Error("SpineNode: the description is not a Spine node");
    if (!parent) throw Error("SpineNode: no parent node");
    platform::Object* layer = d->layer ? parent->GetOrAdd(*d->layer) : nullptr;
    if (!layer) return nullptr;
    // Absent paths become empty strings as in PreloadNode, so both ask for the same resource.
    auto data = resources.Get<sp::SkeletonData>(d->path.value_or(""), {d->atlasPath.value_or("")});
    if (!data) {
        // The loader has said why in the log; this says what it costs.
        platform::Log::Warning("Spine node \"" + d->id + "\" stays empty: its skeleton " + d->path.value_or(std::string()) +
                               " did not load");
        return nullptr;
    }

    sp::SkeletonAnimation* animation = nullptr;
    try {
        // A failure to make the skeleton costs only this node; the exception is logged and goes no
        // further.
        animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data, d->id);
    } catch (const std::exception& e) {
        platform::Log::Warning("Spine node \"" + d->id + "\" stays empty: " + e.what());
        return nullptr;
    }
    // The node draws with copies of the page materials (same textures, shader and keywords), so a tint on
    // it leaves other nodes of the same skeleton as they are.
    std::vector<std::shared_ptr<platform::Material>> own;
    for (const auto& atlas : data->atlases) {
        if (!atlas) continue;
        for (const auto& page : atlas->materials()) {
            auto copy = std::make_shared<platform::Material>(*page);
            // The override is looked up by the shared page material, while the copy is also kept
            // in own so the node can tint it later.
            animation->SetMaterialOverride(page.get(), copy);
            own.push_back(std::move(copy));
        }
    }
    // Comes after all overrides are in, so the rebuilt mesh can take up the copies.
    animation->RebuildMesh();
    platform::Object* object = animation->object();
    object->transform().SetParent(&layer->transform(), false);
    object->SetLayer(layer->layer());

    // The node has to exist before the next two steps, which work through its methods. d is copied
    // here, not moved, because they still read it.
    auto node = MakeNode<SpineNodeInstance>(parent, animation, d, std::move(own));
    if (d->skin && !d->skin->empty()) node->SetSkin(*d->skin);
    // A negative time selects looping playback in Animate instead of a held position.
    if (d->animation && !d->animation->empty()) node->Animate(*d->animation, -1);
    return node;
}

}  // namespace player
