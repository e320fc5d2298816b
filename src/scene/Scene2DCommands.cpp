// The scene commands: Apply schedules each one's callbacks on the batch's timeline; the scene changes only
// when playback reaches them. Callbacks look their object up when they run and read the command's fields
// then, so a missing object makes them do nothing.

#include <algorithm>

#include "engine/Engine.h"
#include "scene/Imposter.h"
#include "scene/Scene2D.h"
#include "storage/resources/ResourceSet.h"

namespace player {

namespace {

TimelineId IdOf(const Command& command) { return command.id.empty() ? TimelineId() : TimelineId(command.id); }

// A timed command at most a millisecond long acts at once.
bool Instant(float time) { return time <= 0.001f; }

// The batch's resources, held shared by the callbacks that build from them.
std::shared_ptr<ResourceLookup> Shared(ResourceLookup& resources) {
    // Ownership is recovered from the bare reference, first by matching the engine's current set
    // by address, then through the set's own weak pointer. When neither works the result is null,
    // and BuildNodes falls back to its empty set.
    if (Engine* engine = Engine::instance())
        if (static_cast<ResourceLookup*>(engine->currentResources().get()) == &resources) return engine->currentResources();
    if (auto* set = dynamic_cast<ResourceSet*>(&resources))
        if (auto shared = set->weak_from_this().lock()) return shared;
    return nullptr;
}

// Does not clamp, so t above 1 would run past b; the colour callbacks pass t through Clamp01
// first.
platform::Color Lerp(platform::Color a, platform::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

}  // namespace

// What every callback of one command holds: the scene through a handle that reads null once it is gone,
// the command and its batch's resources.
struct Scene2D::ApplyContext {
    platform::Ref<Scene2D> scene;
    // The context is copied into the callbacks, which keeps the resources alive for as long as the
    // callbacks exist.
    std::shared_ptr<ResourceLookup> resources;

    // The scene and the object, or nothing to do.
    std::shared_ptr<SceneObject> Object(const std::string& objectId) const {
        // A non-null object also proves that the scene handle is live, which is why callbacks use
        // context.scene unchecked after this lookup succeeds.
        Scene2D* s = scene.get();
        return s ? s->GetObject(objectId) : nullptr;
    }
};

// Sends a command to the group that schedules it and returns false when the scene has no
// descriptions or no group takes it. The resources are remembered before these checks, so even a
// declined command changes what SetObjectVariable and live updates build from.
bool Scene2D::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) {
    lastResources_ = Shared(resources);
    if (!layerDescriptions_ || !descriptions_ || !command) return false;
    const Command* c = command.get();
    // This list has to agree with the branches of ApplyObjectCommand: a type named here without a
    // branch there would be reported as applied with nothing scheduled. Casting to MoveObject
    // covers both its XY and ID forms.
    if (dynamic_cast<const AddObject*>(c) || dynamic_cast<const SetObjectVars*>(c) || dynamic_cast<const RemoveObject*>(c) ||
        dynamic_cast<const MoveObject*>(c) || dynamic_cast<const FollowObject*>(c) || dynamic_cast<const FlipObject*>(c) ||
        dynamic_cast<const PushObjectFront*>(c) || dynamic_cast<const SetObjectColor*>(c) ||
        dynamic_cast<const AnimateObject*>(c) || dynamic_cast<const SetObjectClickable*>(c)) {
        ApplyObjectCommand(animator, command, lastResources_);
        return true;
    }
    if (dynamic_cast<const ObjectTransition*>(c) || dynamic_cast<const Particles*>(c) || dynamic_cast<const Video*>(c))
        return ApplyTransitionCommand(animator, command, lastResources_);
    return ApplyCameraCommand(animator, command);
}

// Runs when an AddObject event plays and puts the object into its starting state: default
// placement, frontmost, no variables, white tint and no click target. It relies on StartCommands
// having created the object.
void Scene2D::ShowObject(const std::string& objectId, const AddObject& command, ResourceLookup* resources) {
    auto object = GetObject(objectId);
    if (!object) return;
    auto description = FindDescription(command.descriptionID);
    if (!description) description = std::make_shared<MissingDescription>(command.descriptionID);
    // Pointers are compared, not ids. An unchanged description keeps its nodes for BuildNodes to
    // reuse, while a MissingDescription is newly made on each call and so always causes a rebuild.
    if (description != object->description) {
        object->Destroy();
        object->description = description;
    }
    object->rootNode->SetVisible(true);
    object->rootNode->ResetTransform();
    object->placement = std::make_shared<MoveObjectXY>();
    // The object count serves as the order for coming to the front, as in PushObjectFront: with
    // three objects it is 3.
    object->drawOrder = static_cast<int32_t>(objects_->size());
    UpdateDrawOrder();
    // Cleared before building so that the children chosen are those for no variables; later
    // SetObjectVars events fill them in again.
    object->variables.clear();
    BuildNodes(resources, description, object->rootNode, object->variables);
    UpdateZORder(*object->rootNode, _objectZSpacing);
    object->color = object->baseColor = platform::Color::White();
    object->saturation = object->baseSaturation = 1.0f;
    ApplyTint(*object);
    object->rootNode->SetVariables(object->variables);
    object->clickNextID.reset();
}

// Matches the command to one type, schedules it and returns. Callbacks capture the command by
// shared pointer, so it outlives the batch list. Timed changes to placement or colour come in two
// parts: a lerp that shows values between the stored start and the target, and a closing event
// that stores the target as the next start.
void Scene2D::ApplyObjectCommand(TimelineAnimator& animator, const std::shared_ptr<Command>& command,
                                 const std::shared_ptr<ResourceLookup>& resources) {
    ApplyContext context{platform::Ref<Scene2D>(this), resources};
    const TimelineId id = IdOf(*command);
    const float start = command->startTime;

    if (auto add = std::dynamic_pointer_cast<AddObject>(command)) {
        // The command's condition is handed to the timeline together with the callback, so it is
        // not evaluated here.
        animator.AddEvent(id, add->condition, start, [context, add](float) {
            if (Scene2D* s = context.scene.get()) s->ShowObject(add->objectID, *add, context.resources.get());
        });
        return;
    }
    if (auto vars = std::dynamic_pointer_cast<SetObjectVars>(command)) {
        animator.AddEvent(id, start, [context, vars](float) {
            auto object = context.Object(vars->objectID);
            if (!object) return;
            Scene2D* s = context.scene.get();
            // New values are merged over the old, so variables this command does not name keep
            // theirs. Existing nodes are told first, then children newly selected are built, and
            // only then are depth and tint applied, so that they cover the new nodes too.
            for (auto& [name, value] : vars->variables) object->variables.insert_or_assign(name, value);
            object->rootNode->SetVariables(object->variables);
            BuildNodes(context.resources.get(), object->description, object->rootNode, object->variables);
            UpdateZORder(*object->rootNode, s->_objectZSpacing);
            s->ApplyTint(*object);
        });
        return;
    }
    if (auto remove = std::dynamic_pointer_cast<RemoveObject>(command)) {
        animator.AddEvent(id, start, [context, remove](float) {
            // The object is only hidden. Its nodes and variables remain, and a later AddObject
            // with the same description can reuse them; StartCommands destroys the object if the
            // next batch does not add it.
            if (auto object = context.Object(remove->objectID)) object->rootNode->SetVisible(false);
        });
        return;
    }
    if (auto move = std::dynamic_pointer_cast<MoveObject>(command)) {
        auto place = [](SceneObject& object, const MoveObjectXY& p) {
            object.rootNode->SetPosition(p.x, p.y);
            object.rootNode->SetScale(p.scale);
        };
        if (Instant(move->time)) {
            animator.AddEvent(id, start, [context, move, place](float) {
                auto object = context.Object(move->objectID);
                if (!object) return;
                // Resolved at playback, not while scheduling, because the target object may have
                // moved by then.
                auto p = context.scene->ResolveObjectTarget(move.get());
                place(*object, *p);
                // The next timed move of this object starts from here.
                object->placement = p;
            });
            return;
        }
        animator.AddLerp(id, start, move->time, move->easing, [context, move, place](float t) {
            auto object = context.Object(move->objectID);
            if (!object) return;
            auto p = context.scene->ResolveObjectTarget(move.get());
            // The start is the stored placement, which this lerp must leave alone. Going from x
            // 100 to 300, t = 0.25 shows 150 and t = 0.5 shows 200; if 150 had been stored as the
            // placement, the second step would give 225.
            auto from = object->placement ? object->placement : std::make_shared<MoveObjectXY>();
            MoveObjectXY shown;
            // Here t is not clamped, so an easing value beyond 1 carries the object past its
            // target.
            shown.x = from->x + (p->x - from->x) * t;
            shown.y = from->y + (p->y - from->y) * t;
            shown.scale = from->scale + (p->scale - from->scale) * t;
            place(*object, shown);
        }, 0);
        // Stores the target once the move's time is up, resolving it again in case the target
        // object moved during the lerp.
        animator.AddEvent(std::nullopt, start + move->time, [context, move](float) {
            if (auto object = context.Object(move->objectID)) object->placement = context.scene->ResolveObjectTarget(move.get());
        });
        return;
    }
    if (auto follow = std::dynamic_pointer_cast<FollowObject>(command)) {
        // One target record serves all steps of this lerp. It is refilled from the command on each
        // step, so the command's present fields are what count.
        auto target = std::make_shared<MoveObjectID>();
        animator.AddLerp(id, start, follow->time, [context, follow, target](float) {
            auto object = context.Object(follow->objectID);
            if (!object) return;
            target->targetID = follow->targetID;
            target->anchor = follow->anchor;
            auto p = context.scene->ResolveObjectTarget(target.get());
            object->rootNode->SetPosition(p->x, p->y);
            object->rootNode->SetScale(p->scale);
            // Unlike a timed move, following stores the placement at each step: no start point is
            // needed, and a later move continues from wherever the following ended.
            object->placement = p;
        }, 1);
        return;
    }
    if (auto flip = std::dynamic_pointer_cast<FlipObject>(command)) {
        animator.AddEvent(id, start, [context, flip](float) {
            // Toggles the state found at playback, so two flips in a row cancel out.
            if (auto object = context.Object(flip->objectID)) object->rootNode->SetFlip(!object->rootNode->flipped());
        });
        return;
    }
    if (auto push = std::dynamic_pointer_cast<PushObjectFront>(command)) {
        animator.AddEvent(id, start, [context, push](float) {
            auto object = context.Object(push->objectID);
            if (!object) return;
            object->drawOrder = static_cast<int32_t>(context.scene->objects_->size());
            context.scene->UpdateDrawOrder();
        });
        return;
    }
    if (auto color = std::dynamic_pointer_cast<SetObjectColor>(command)) {
        if (Instant(color->time)) {
            animator.AddEvent(id, start, [context, color](float) {
                auto object = context.Object(color->objectID);
                if (!object) return;
                // Alpha is fixed at 1, so this command cannot fade an object. Base and current are
                // set together so that a later blend starts from this colour.
                object->color = object->baseColor = {color->r, color->g, color->b, 1};
                object->saturation = object->baseSaturation = color->saturation;
                context.scene->ApplyTint(*object);
            });
            return;
        }
        animator.AddLerp(id, start, color->time, [context, color](float t) {
            auto object = context.Object(color->objectID);
            if (!object) return;
            t = Clamp01(t);
            // Blends from the base and not from the colour shown, for the same reason as timed
            // moves: with base saturation 1 and target 0, t = 0.25 gives 0.75 however many steps
            // came before.
            object->color = Lerp(object->baseColor, {color->r, color->g, color->b, 1}, t);
            object->saturation = object->baseSaturation + t * (color->saturation - object->baseSaturation);
            context.scene->ApplyTint(*object);
        }, 0);
        // Only the base moves on here; the visible colour stays as the lerp last wrote it.
        animator.AddEvent(std::nullopt, start + color->time, [context, color](float) {
            auto object = context.Object(color->objectID);
            if (!object) return;
            object->baseColor = {color->r, color->g, color->b, 1};
            object->baseSaturation = color->saturation;
        });
        return;
    }
    if (auto animate = std::dynamic_pointer_cast<AnimateObject>(command)) {
        if (Instant(animate->time)) {
            animator.AddEvent(id, start, [context, animate](float) {
                // Passes -1 where the timed form passes the lerp's progress.
                if (auto object = context.Object(animate->objectID)) object->rootNode->Animate(animate->animation, -1);
            });
            return;
        }
        animator.AddLerp(id, start, animate->time, [context, animate](float t) {
            if (auto object = context.Object(animate->objectID)) object->rootNode->Animate(animate->animation, t);
        }, 0);
        return;
    }
    if (auto clickable = std::dynamic_pointer_cast<SetObjectClickable>(command)) {
        // ShowObject clears the click target, so this takes effect only when it plays after the
        // object's AddObject.
        animator.AddEvent(id, start, [context, clickable](float) {
            auto object = context.Object(clickable->objectID);
            if (!object) return;
            // Stored ids read empty and absent alike: an empty one arms nothing.
            if (clickable->nextID.empty())
                object->clickNextID.reset();
            else
                object->clickNextID = clickable->nextID;
        });
    }
}

// Schedules camera moves, following, shaking and layer colours, and returns false for other types,
// which Apply hands back to its caller. The context carries no resources because these callbacks
// build no nodes.
bool Scene2D::ApplyCameraCommand(TimelineAnimator& animator, const std::shared_ptr<Command>& command) {
    ApplyContext context{platform::Ref<Scene2D>(this), nullptr};
    const TimelineId id = IdOf(*command);
    const float start = command->startTime;

    if (auto move = std::dynamic_pointer_cast<MoveCamera>(command)) {
        if (Instant(move->time)) {
            animator.AddEvent(id, start, [context, move](float) {
                Scene2D* s = context.scene.get();
                if (!s) return;
                auto c = s->ResolveCameraTarget(move.get());
                s->SetCamera({c->x, c->y}, c->scale);
                // Stored as the start of the next timed camera move, since the camera node itself
                // is not read back.
                s->cameraPlacement_ = c;
            });
            return true;
        }
        // A move toward an object gets order 16, above the 0 and 1 of the object lerps, because
        // its target is read from positions those lerps set.
        int32_t order = dynamic_cast<const MoveCameraID*>(move.get()) ? 16 : 0;
        animator.AddLerp(id, start, move->time, move->easing, [context, move](float t) {
            Scene2D* s = context.scene.get();
            if (!s) return;
            auto c = s->ResolveCameraTarget(move.get());
            // As with objects, the start stays fixed while the lerp runs and the event below
            // replaces it afterwards.
            auto from = s->cameraPlacement_ ? s->cameraPlacement_ : std::make_shared<MoveCameraXY>();
            s->LerpCamera({from->x, from->y}, from->scale, {c->x, c->y}, c->scale, t);
        }, order);
        animator.AddEvent(std::nullopt, start + move->time, [context, move](float) {
            if (Scene2D* s = context.scene.get()) s->cameraPlacement_ = s->ResolveCameraTarget(move.get());
        });
        return true;
    }
    if (auto follow = std::dynamic_pointer_cast<CameraFollow>(command)) {
        auto target = std::make_shared<MoveCameraID>();
        animator.AddLerp(id, start, follow->time, [context, follow, target](float) {
            Scene2D* s = context.scene.get();
            if (!s) return;
            target->targetID = follow->targetID;
            target->anchor = follow->anchor;
            auto c = s->ResolveCameraTarget(target.get());
            s->SetCamera({c->x, c->y}, c->scale);
            // Kept current at each step so that a camera move after the following starts without a
            // jump.
            s->cameraPlacement_ = c;
        }, 16);
        return true;
    }
    if (auto shake = std::dynamic_pointer_cast<ShakeCamera>(command)) {
        animator.AddLerp(id, start, shake->time, [context, shake](float t) {
            Scene2D* s = context.scene.get();
            if (!s || !s->cameraNode_) return;
            // A new random offset is drawn at each step and fades with time: an amount of 10 at t
            // = 0.75 gives at most 2.5 either way, and t = 1 gives zero. The stored camera
            // placement is not touched, so shaking does not alter where later moves start.
            float dx = s->random().RangeFloat(-shake->amountX, shake->amountX);
            float dy = s->random().RangeFloat(-shake->amountY, shake->amountY);
            s->cameraNode_->Shake(shake->layers, (1 - t) * dx, (1 - t) * dy);
        }, 17);
        return true;
    }
    if (auto color = std::dynamic_pointer_cast<CameraColor>(command)) {
        // Calls fn for each layer whose Name the command lists. Names without a layer are passed
        // over, and without layers nothing happens.
        auto matching = [](Scene2D& s, const CameraColor& c, auto&& fn) {
            if (!s.layers_) return;
            for (auto& layer : *s.layers_)
                if (std::find(c.layers.begin(), c.layers.end(), layer->Name) != c.layers.end()) fn(*layer);
        };
        if (Instant(color->time)) {
            animator.AddEvent(id, start, [context, color, matching](float) {
                Scene2D* s = context.scene.get();
                if (!s) return;
                matching(*s, *color, [&](Layer& layer) {
                    // Both values are set, as for objects, so a later blend of this layer starts
                    // from the new colour.
                    layer.color = layer.baseColor = {color->r, color->g, color->b, 1};
                    layer.saturation = layer.baseSaturation = color->saturation;
                    s->ApplyTint(layer);
                });
            });
            return true;
        }
        // Each layer blends from its own base, so layers with different tints reach the common
        // target together.
        animator.AddLerp(id, start, color->time, [context, color, matching](float t) {
            Scene2D* s = context.scene.get();
            if (!s) return;
            t = Clamp01(t);
            matching(*s, *color, [&](Layer& layer) {
                layer.color = Lerp(layer.baseColor, {color->r, color->g, color->b, 1}, t);
                layer.saturation = layer.baseSaturation + t * (color->saturation - layer.baseSaturation);
                s->ApplyTint(layer);
            });
        }, 0);
        // Becomes the starting colour for the next blend, with no change to what is shown.
        animator.AddEvent(std::nullopt, start + color->time, [context, color, matching](float) {
            Scene2D* s = context.scene.get();
            if (!s) return;
            matching(*s, *color, [&](Layer& layer) {
                layer.baseColor = {color->r, color->g, color->b, 1};
                layer.baseSaturation = color->saturation;
            });
        });
        return true;
    }
    return false;
}

}  // namespace player
