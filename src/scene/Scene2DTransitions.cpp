// Object transitions, particles and video: the scene commands that show an object through an animated
// effect or make an object of their own. As with every scene command, Apply only schedules; the callbacks
// look the object up when they run, so a missing object makes them do nothing.

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/services/Guid.h"
#include "scene/Imposter.h"
#include "scene/Scene2D.h"
#include "scene/nodes/VideoNode.h"
#include "scene/shaders/ObjectTransitionShaders.h"

namespace player {

namespace {

TimelineId IdOf(const Command& command) { return command.id.empty() ? TimelineId() : TimelineId(command.id); }

// Moves or scales an object's root node for a progress p (0 hidden, 1 at rest).
using TransformFunction = std::function<void(Scene2D& scene, SceneObject& object, float p)>;

TransformFunction TransformFor(ObjectTransition::Type type) {
    using T = ObjectTransition::Type;
    switch (type) {
        case T::Flip:
            return [](Scene2D&, SceneObject& o, float p) {
                o.rootNode->SetTransitionScale(std::sin(std::abs(p) * std::numbers::pi_v<float> / 2), o.rootNode->transitionScale.y);
            };
        case T::PopBottom: return [](Scene2D& s, SceneObject& o, float p) { s.PopObject(o, 0, p - 1, 0, 0); };
        case T::PopLeft:
            return [](Scene2D& s, SceneObject& o, float p) { s.PopObject(o, p - 1, 0, o.rootNode->position().x, 0); };
        case T::PopRight:
            return [](Scene2D& s, SceneObject& o, float p) {
                s.PopObject(o, 1 - p, 0, static_cast<float>(Scene2D::canvasWidth()) - o.rootNode->position().x, 0);
            };
        default: return nullptr;
    }
}

// The wipes' directions; none for other types.
std::optional<platform::Vector4> WipeDirection(ObjectTransition::Type type) {
    using T = ObjectTransition::Type;
    switch (type) {
        case T::WipeBottom: return platform::Vector4{0, 1, 0, 0};
        case T::WipeLeft: return platform::Vector4{1, 0, 0, 0};
        case T::WipeRight: return platform::Vector4{-1, 0, 0, 0};
        default: return std::nullopt;
    }
}

void EndImposter(SceneObject& object) {
    object.imposter->Destroy();
    object.imposter.reset();
}

}  // namespace

std::shared_ptr<platform::Material> Scene2D::CreateMaterial(const std::string& shaderName) {
    if (!shaderCache) shaderCache.emplace();
    auto found = shaderCache->find(shaderName);
    if (found == shaderCache->end()) found = shaderCache->emplace(shaderName, platform::Shader::Find(shaderName)).first;
    if (!found->second) return nullptr;
    auto material = platform::Material::Create(found->second);
    material->SetName(shaderName);
    return material;
}

void Scene2D::PopObject(SceneObject& object, float dx, float dy, float ox, float oy) {
    platform::Bounds bounds;
    object.rootNode->GetBounds(bounds);  // an object without bounds pops by its offset alone
    platform::Vector3 size = bounds.size();
    float pixelScale = 1.0f;
    if (platform::Camera* camera = _mainCamera.get())
        pixelScale = static_cast<float>(canvasHeight()) / (2.0f * camera->orthographicSize());
    object.rootNode->SetTransitionOffset(dx * (ox + pixelScale * size.x), dy * (oy + pixelScale * size.y));
}

bool Scene2D::ApplyTransitionCommand(TimelineAnimator& animator, const std::shared_ptr<Command>& command,
                                     const std::shared_ptr<ResourceLookup>& resources) {
    platform::Ref<Scene2D> scene(this);
    const TimelineId id = IdOf(*command);
    const float start = command->startTime;
    auto objectOf = [scene](const std::string& objectId) -> std::shared_ptr<SceneObject> {
        Scene2D* s = scene.get();
        return s ? s->GetObject(objectId) : nullptr;
    };

    if (auto particles = std::dynamic_pointer_cast<Particles>(command)) {
        ApplyParticles(animator, particles, resources);
        return true;
    }
    if (auto video = std::dynamic_pointer_cast<Video>(command)) {
        std::string objectId = "video_" + platform::Guid::NewGuid().ToString();
        animator.AddEvent(id, start, [scene, video, objectId, resources](float) {
            Scene2D* s = scene.get();
            if (!s || s->GetObject(objectId)) return;
            s->ShowVideo(*video, objectId, resources.get());
        });
        return true;
    }

    auto transition = std::dynamic_pointer_cast<ObjectTransition>(command);
    if (!transition) return false;
    const bool out = transition->outTransition;
    const std::string objectId = transition->objectID;

    if (transition->time < 0.001f) {
        animator.AddEvent(id, start, [objectOf, objectId, out](float) {
            if (auto object = objectOf(objectId)) object->rootNode->SetVisible(!out);
        });
        return true;
    }

    TransformFunction transform = TransformFor(transition->type);
    std::shared_ptr<platform::Material> material;
    if (!transform) {
        using T = ObjectTransition::Type;
        if (transition->type == T::Blur) {
            material = CreateMaterial(ObjectTransitionShaders::kBlur);
        } else if (auto direction = WipeDirection(transition->type)) {
            material = CreateMaterial(ObjectTransitionShaders::kWipe);
            if (material) material->SetVector("_direction", *direction);
        }
        // Fade, the values outside the table and a shader that is not there all fade.
        if (!material) material = platform::Material::Create(_objectFadeShader);
    }
    const float time = transition->time;

    if (transform) {
        animator.AddEvent(id, start, [objectOf, objectId](float) {
            if (auto object = objectOf(objectId)) object->rootNode->SetVisible(true);
        });
        animator.AddLerp(id, start, time, [scene, objectOf, objectId, out, transform](float t) {
            auto object = objectOf(objectId);
            if (object) transform(*scene.get(), *object, out ? 1 - t : t);
        }, 0);
        // The lerp's last step can fall a millisecond short of its end (times are whole milliseconds and
        // the timeline stops at a segment's end): the closing step puts the object exactly at rest (or at
        // its hidden value), then hides it after a transition out.
        animator.AddEvent(id, start + time, [scene, objectOf, objectId, out, transform](float) {
            auto object = objectOf(objectId);
            if (!object) return;
            transform(*scene.get(), *object, out ? 0.0f : 1.0f);
            if (out) object->rootNode->SetVisible(false);
        });
        return true;
    }

    animator.AddEvent(id, start, [scene, objectOf, objectId, material](float) {
        auto object = objectOf(objectId);
        if (!object) return;
        // A transition that is still running hands over to this one.
        if (object->imposter) EndImposter(*object);
        object->rootNode->SetVisible(true);
        object->imposter = std::make_unique<Imposter>(objectId, *object, material, scene->_imposterRenderCamera.get());
        object->rootNode->SetVisible(false);
    });
    animator.AddLerp(id, start, time, [objectOf, objectId, out](float t) {
        auto object = objectOf(objectId);
        if (object && object->imposter) object->imposter->SetProgress(out ? 1 - t : t);
    }, 0);
    animator.AddEvent(id, start + time, [objectOf, objectId, out](float) {
        auto object = objectOf(objectId);
        if (!object || !object->imposter) return;
        EndImposter(*object);
        if (!out) object->rootNode->SetVisible(true);
    });
    return true;
}

void Scene2D::ShowVideo(const Video& command, const std::string& objectId, ResourceLookup* resources) {
    if (!objects_ || !cameraNode_) return;
    auto object = MakeObject(objectId);
    if (!object->rootNode->GetOrAdd(command.layer)) return;  // the empty object stays, so this runs once
    auto description = std::make_shared<VideoNode::Description>();
    description->path = command.path;
    description->layer = command.layer;
    description->loop = false;
    description->x = static_cast<float>(canvasWidth() / 2);
    description->y = 0;
    description->w = 0;
    description->h = static_cast<float>(canvasHeight());
    BuildNodes(resources, description, object->rootNode, NodeVariables());
    UpdateZORder(*object->rootNode, _objectZSpacing);
    object->drawOrder = static_cast<int32_t>(objects_->size());
    UpdateDrawOrder();
    if (layers_)
        for (auto& layer : *layers_) ApplyTint(*layer);
}

}  // namespace player
