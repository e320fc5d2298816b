/*
 * Builds DragonBones nodes from their descriptions and defines the static state they share.
 * PreloadNode requests a resource with the same path list that CreateNode later looks it up by, so
 * both have to use ResourcePaths. CreateNode registers the atlases and the skeleton with the
 * runtime's factory, builds the armature, drops the registrations again and hands the component
 * and its materials to a new instance. The JSON caches defined here are filled by
 * DragonBonesLoader.
 */
#include "scene/nodes/DragonbonesNode.h"

#include "platform/core/Object.h"
#include "platform/dragonbones/DragonBonesShader.h"
#include "platform/dragonbones/Factory.h"
#include "platform/services/Log.h"
#include "scene/nodes/DragonBonesLoader.h"
#include "scene/nodes/DragonbonesNodeInstance.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"

namespace player {

namespace db = platform::dragonbones;

int32_t DragonbonesNode::KeepRecentCount = 3;
platform::Ref<platform::Camera> DragonbonesNode::hitTestCamera;
KeyedValueList<std::shared_ptr<const DragonbonesNode::Json>> DragonbonesNode::skeletonJsonCache(kSkeletonCacheCapacity);
KeyedValueList<std::shared_ptr<const DragonbonesNode::Json>> DragonbonesNode::atlasJsonCache(kAtlasCacheCapacity);
std::weak_ptr<ResourceProvider> DragonbonesNode::cacheProvider;

PLAYER_DEFINE_RECORD(DragonbonesNode::Description::Interaction::Area,
                     PLAYER_SCENE_RECORD("DragonbonesNode+Description+Interaction+Area"), Record) {
    using A = DragonbonesNode::Description::Interaction::Area;
    r.field("x", &A::x).field("y", &A::y).field("w", &A::w).field("h", &A::h);
}

PLAYER_DEFINE_RECORD(DragonbonesNode::Description::Interaction, PLAYER_SCENE_RECORD("DragonbonesNode+Description+Interaction"),
                     Record) {
    using I = DragonbonesNode::Description::Interaction;
    r.field("bone", &I::bone)
        .field("limitX", &I::limitX)
        .field("limitY", &I::limitY)
        .field("limitR", &I::limitR)
        .field("wobbleFactor", &I::wobbleFactor)
        .field("wobbleSpeed", &I::wobbleSpeed)
        .field("weight", &I::weight)
        .field("interactRadius", &I::interactRadius)
        .field("interactArea", &I::interactArea)
        .field("drawBorder", &I::drawBorder);
}

PLAYER_DEFINE_RECORD(DragonbonesNode::Description, PLAYER_SCENE_RECORD("DragonbonesNode+Description"), NodeDescription) {
    using D = DragonbonesNode::Description;
    r.field("path", &D::path)
        .field("atlasPaths", &D::atlasPaths)
        .field("armature", &D::armature)
        .field("layer", &D::layer)
        .field("animation", &D::animation)
        .field("interactions", &D::interactions);
}

// Statics outlive every node, so each is put back by hand here. The count has to match its initial
// value above.
void DragonbonesNode::ResetForTests() {
    KeepRecentCount = 3;
    hitTestCamera = nullptr;
    skeletonJsonCache.Clear();
    atlasJsonCache.Clear();
    cacheProvider.reset();
}

namespace {

// The resource's paths: the skeleton, then the atlases as the description lists them.
std::vector<std::string> ResourcePaths(const std::optional<std::string>& path,
                                       const std::optional<std::vector<std::string>>& atlasPaths) {
    // An absent path still takes the first place, as an empty string; otherwise the first atlas
    // would move up and be loaded as the skeleton. The loader answers an empty first entry with no
    // data.
    std::vector<std::string> paths{path.value_or(std::string())};
    if (atlasPaths) paths.insert(paths.end(), atlasPaths->begin(), atlasPaths->end());
    return paths;
}

}  // namespace

void DragonbonesNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    // Set before the description is checked and again on each call, so a changed KeepRecentCount
    // reaches the preloader with the next node.
    preloader.SetRetention<DragonBonesLoader>(KeepRecentCount);
    auto* d = dynamic_cast<Description*>(description.get());
    if (!d) return;
    preloader.Add<DragonBonesLoader>(ResourcePaths(d->path, d->atlasPaths));
}

std::shared_ptr<DragonbonesNode::MaterialList> DragonbonesNode::CreateMaterials(
    const std::string& registration, const std::shared_ptr<platform::Shader>& shader,
    const std::vector<std::pair<std::shared_ptr<const Json>, std::shared_ptr<platform::Texture2D>>>& atlases,
    const std::shared_ptr<MaterialList>& reuse) {
    auto list = std::make_shared<MaterialList>();
    db::Factory& factory = db::Factory::instance();
    for (size_t i = 0; i < atlases.size(); ++i) {
        const auto& [json, texture] = atlases[i];
        if (!json) continue;
        auto atlas = factory.ParseTextureAtlasData(*json, nullptr, registration, 1);
        std::shared_ptr<platform::Material> material;
        if (reuse && i < reuse->size()) {
            // A reused material keeps the name and main texture it already has; the atlas's
            // texture then serves only to fill in a missing size.
            material = (*reuse)[i];
        } else {
            material = platform::Material::Create(shader);
            material->SetName((texture ? texture->name() : std::string()) + "_UI_Mat");
            material->SetMainTexture(texture);
        }
        if (texture) {
            // Each side is judged on its own: an atlas with width 1024 and height 0 on a 1024 ×
            // 512 texture keeps its width and takes 512 as its height.
            if (atlas->width < 2) atlas->width = texture->width();
            if (atlas->height < 2) atlas->height = texture->height();
        }
        // The node owns the material: the runtime must not free it with the atlas data.
        atlas->disposeEnabled = false;
        atlas->texture = material;
        list->push_back(std::move(material));
    }
    return list;
}

// The texture is taken out of each material first, since other holders may keep a material alive
// after the list lets go of it. The list itself is shared too, so it becomes empty for whoever
// holds it, and a second call finds nothing to do.
void DragonbonesNode::DestroyMaterials(const std::shared_ptr<MaterialList>& materials) {
    if (!materials) return;
    // Nothing draws with them afterwards: the armature that did is gone or no longer shows them.
    for (auto& material : *materials) material->SetMainTexture(nullptr);
    materials->clear();
}

std::shared_ptr<SceneNode> DragonbonesNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                       const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d || !parent) return nullptr;
    // A description without a layer asks for the container with the empty name.
    platform::Object* container = parent->GetOrAdd(d->layer.value_or(std::string()));
    if (!container) return nullptr;
    auto data = resources.Get<DragonBonesData>(ResourcePaths(d->path, d->atlasPaths));
    if (!data) return nullptr;

    // One registration name for every build: it holds one resource at a time, and is forgotten at once.
    static const std::string kRegistration = "_tmpID";
    db::Factory& factory = db::Factory::instance();
    std::shared_ptr<MaterialList> materials;
    // Stays null on every path that fails; the clean-up after the try block goes by that alone.
    db::ArmatureComponent* component = nullptr;
    // Whatever fails here leaves no node and no registration behind; the parser has said why in the log.
    try {
        // Atlases and skeleton are registered under the same name before the build, which is given
        // only that name to find them by.
        materials = CreateMaterials(kRegistration, _shader ? _shader : db::DragonBonesShader(), data->atlases);
        auto parsed = data->armature ? factory.ParseDragonBonesData(*data->armature, kRegistration) : nullptr;
        if (parsed) {
            // Only an absent name falls back to the file's first armature: with "hero" and
            // "shadow" in the file it gives "hero". A name that is present but empty stays empty,
            // and then nothing is built.
            std::string name = d->armature.value_or(parsed->armatureNames.empty() ? std::string() : parsed->armatureNames.front());
            if (!name.empty()) component = factory.BuildArmatureComponent(name, kRegistration, "", "", nullptr, false);
        } else if (data->armature) {
            // The runtime's warning names the registration; this one names the file.
            platform::Log::Warning("DragonBones node \"" + d->id + "\" shows nothing: its skeleton " +
                                   d->path.value_or(std::string()) + " was refused");
        }
    } catch (const db::DragonBonesError&) {
        component = nullptr;  // no armature of that name
    } catch (const std::exception& e) {
        platform::Log::Warning("DragonBones node \"" + d->id + "\" could not be built: " + e.what());
        component = nullptr;
    }
    // Runs after success and failure alike, so the next build finds the name free. Passing false
    // only unregisters the data without disposing of it, as a built armature goes on using it.
    factory.RemoveTextureAtlasData(kRegistration, false);
    factory.RemoveDragonBonesData(kRegistration, false);
    if (!component) {
        // The list is still null if CreateMaterials itself threw, which DestroyMaterials accepts.
        DestroyMaterials(materials);
        return nullptr;
    }

    platform::Object* object = component->object();
    object->SetName(d->id);
    object->transform().SetParent(&container->transform(), false);
    // The node gets the same material list that the atlases draw with, so from here on it must
    // outlive this call.
    auto node = MakeNode<DragonbonesNodeInstance>(parent, component, materials, d);
    node->SetLayer(container->layer());
    if (d->animation && !d->animation->empty()) node->Animate(*d->animation, -1);
    // Without an animation of its own the node plays what the armature's default actions started.
    if (!node->animationState && component->armature()) {
        // Advancing by zero poses the armature without moving its animations on, before the state
        // they left is read.
        component->armature()->AdvanceTime(0);
        node->animationState = component->armature()->animation().lastAnimationState();
    }
    return node;
}

// Copies the camera configured in the scene to the static one that all nodes share; a node kind
// started later replaces it.
void DragonbonesNode::Start() { hitTestCamera = _hitTestCamera; }

}  // namespace player
