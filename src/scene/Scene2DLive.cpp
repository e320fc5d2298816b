// Replacing the descriptions while objects are on screen: cheap changes in place, the rest rebuilt once the
// resources they need have loaded, with playback paused meanwhile.

#include "engine/Engine.h"
#include "scene/Scene2D.h"
#include "scene/nodes/AnchorNode.h"
#include "scene/nodes/TransformNode.h"
#include "scene/nodes/VariantsNode.h"
#include "storage/resources/ResourceSet.h"

namespace player {

// Replaces the scene's descriptions and brings objects already on screen up to date. An absent
// list leaves the scene without descriptions, so Apply declines commands. With no scene or no
// objects onDone runs before this returns; otherwise it may wait for a load.
void Scene2D::SetDescriptions(std::optional<std::vector<std::shared_ptr<NodeDescription>>> list,
                              std::function<void()> onDone) {
    Scene2D* scene = instance();
    if (!scene) {
        if (onDone) onDone();
        return;
    }
    if (list) {
        auto map = std::make_shared<DescriptionMap>();
        // Null entries are skipped, and of two descriptions with the same id the later one wins.
        for (auto& d : *list)
            if (d) map->insert_or_assign(d->id, d);
        scene->descriptions_ = std::move(map);
    } else {
        scene->descriptions_ = nullptr;
    }
    // The new map has to be in place by now, because the update finds its replacements through
    // FindDescription.
    if (scene->objects_ && !scene->objects_->empty()) {
        scene->LiveUpdateDescriptions(std::move(onDone));
        return;
    }
    ClearNodeKeys();
    if (onDone) onDone();
}

// Overlapping updates share one pause: the first decides whether playback was running, the last resumes it.
void Scene2D::BeginUpdate() {
    if (pendingUpdates_++ > 0) return;
    Engine* engine = Engine::instance();
    // Playback that was already stopped is not marked, so EndUpdate will not start it. With two
    // overlapping updates the count goes 1, 2, 1, 0, and only the last step resumes.
    updatePaused_ = engine && Engine::IsPlaying();
    if (updatePaused_) Engine::SetPaused(true);
}

void Scene2D::EndUpdate() {
    // The zero check keeps an unmatched call from taking the count below zero.
    if (pendingUpdates_ == 0 || --pendingUpdates_ > 0) return;
    if (updatePaused_ && Engine::instance()) Engine::SetPaused(false);
    updatePaused_ = false;
}

void Scene2D::RebuildObject(SceneObject& object, const std::shared_ptr<NodeDescription>& description,
                            ResourceLookup* resources) {
    object.description = description;
    // Visibility is read before Destroy and set again after it, so a hidden object stays hidden.
    // The variables are kept too, so the same children are selected in the new tree.
    bool visible = object.rootNode->IsVisible();
    object.rootNode->Destroy();
    object.rootNode->SetVisible(visible);
    BuildNodes(resources, description, object.rootNode, object.variables);
    UpdateZORder(*object.rootNode, _objectZSpacing);
    ApplyTint(object);
}

// Tries each object in place first and collects those that need rebuilding. For these it pauses
// playback, requests their resources, and rebuilds them when the load reports back.
void Scene2D::LiveUpdateDescriptions(std::function<void()> onFinish) {
    using Pair = std::pair<std::shared_ptr<SceneObject>, std::shared_ptr<NodeDescription>>;
    std::vector<Pair> updates;
    if (objects_) {
        for (auto& [id, object] : *objects_) {
            auto old = object->description;
            auto next = old ? FindDescription(old->id) : nullptr;
            // An object whose description id is not in the new list keeps its old description and
            // nodes.
            if (!next) continue;
            auto node = object->rootNode->FindChild(next->id);
            // A failed attempt may already have moved some nodes; that does not matter, because
            // the object is then rebuilt from next as a whole.
            if (PartialUpdate(node, old, next))
                object->description = next;
            else
                updates.emplace_back(object, next);
        }
    }
    if (updates.empty()) {
        if (onFinish) onFinish();
        return;
    }
    BeginUpdate();
    platform::Ref<Scene2D> self(this);
    // Each path through run has to end here, or the pause taken above would never be lifted. It
    // also works when the scene is gone, so the caller still hears back.
    auto finish = [self, onFinish] {
        if (Scene2D* scene = self.get()) scene->EndUpdate();
        if (onFinish) onFinish();
    };
    auto resources = std::dynamic_pointer_cast<ResourceSet>(lastResources_);
    auto run = [self, updates, resources, finish] {
        Scene2D* scene = self.get();
        if (!scene) return finish();
        try {
            for (auto& [object, next] : updates) {
                NodeVariables vars;
                PreloadNodes(resources.get(), nullptr, next, vars);
                // Replays the batch's variable commands one by one, as PrepareObjects does, so
                // children that later commands will select are loaded as well as those showing
                // now.
                for (auto& command : object->variableCommands) {
                    if (!command) continue;
                    for (auto& [name, value] : command->variables) vars.insert_or_assign(name, value);
                    PreloadNodes(resources.get(), nullptr, next, vars);
                }
            }
            // The catch below takes this, so the pause ends and the caller is told, with no object
            // rebuilt.
            if (!resources) throw Error("Scene2D: no resource set to load the updated descriptions with");
            resources->Load([self, updates, resources, finish] {
                if (Scene2D* scene = self.get()) {
                    try {
                        for (auto& [object, next] : updates) {
                            // An object a batch start or a layer rebuild has dropped meanwhile stays dropped.
                            bool held = false;
                            if (scene->objects_)
                                for (auto& [id, o] : *scene->objects_)
                                    if (o == object) held = true;
                            if (held) scene->RebuildObject(*object, next, resources.get());
                        }
                    } catch (...) {
                    }
                }
                finish();
                // The handle is read again because onFinish, called within finish, may have ended
                // the scene. Waiting updates hold their own count from BeginUpdate, so playback
                // stays paused between the two.
                if (Scene2D* scene = self.get()) scene->RunWaitingUpdates();
            });
        } catch (...) {
            finish();
        }
    };
    // A set that is loading takes no new requests: an update started meanwhile waits for that load, so its
    // own resources are asked for and loaded before its objects are rebuilt.
    if (resources && resources->loading())
        waitingUpdates_.push_back(std::move(run));
    else
        run();
}

// Runs waiting updates in arrival order until one starts a load; when that load completes, its
// callback calls this again for the rest.
void Scene2D::RunWaitingUpdates() {
    auto resources = std::dynamic_pointer_cast<ResourceSet>(lastResources_);
    while (!waitingUpdates_.empty() && !(resources && resources->loading())) {
        // Taken off the list before it runs, because the update can re-enter this function or add
        // to the list.
        auto next = std::move(waitingUpdates_.front());
        waitingUpdates_.erase(waitingUpdates_.begin());
        next();
    }
}

// Applies the differences between old and next to the live node and returns true, or returns false
// when a rebuild is needed. Changes are written while comparing and are not undone on failure. The
// node may be null, for example for a variant never built; then only the descriptions are
// compared.
bool Scene2D::PartialUpdate(const std::shared_ptr<SceneNode>& node, const std::shared_ptr<NodeDescription>& old,
                            const std::shared_ptr<NodeDescription>& next) {
    if (!next) return false;
    if (!old || old->id != next->id) return false;
    auto* group = dynamic_cast<TransformNodeInstance*>(node.get());

    auto* oldGroup = dynamic_cast<TransformNode::Description*>(old.get());
    auto* newGroup = dynamic_cast<TransformNode::Description*>(next.get());
    if (oldGroup && newGroup) {
        // Children are paired by position, so an added or removed child fails here and a reordered
        // one fails the id check in the recursion.
        if (oldGroup->children.has_value() != newGroup->children.has_value()) return false;
        if (oldGroup->children && oldGroup->children->size() != newGroup->children->size()) return false;
        if (group) {
            // Only fields that differ between the descriptions are written, so a position set
            // since by other means survives an unrelated edit.
            if (newGroup->x != oldGroup->x) group->SetX(newGroup->x);
            if (newGroup->y != oldGroup->y) group->SetY(newGroup->y);
            if (newGroup->scale != oldGroup->scale) group->SetScale(newGroup->scale);
        }
        if (newGroup->children) {
            for (size_t i = 0; i < newGroup->children->size(); ++i) {
                auto& newChild = (*newGroup->children)[i];
                auto childNode = group && newChild ? group->FindChild(newChild->id) : nullptr;
                if (!PartialUpdate(childNode, (*oldGroup->children)[i], newChild)) return false;
            }
        }
        return true;
    }

    auto* oldVariants = dynamic_cast<VariantsNode::Description*>(old.get());
    auto* newVariants = dynamic_cast<VariantsNode::Description*>(next.get());
    if (oldVariants && newVariants) {
        if (oldVariants->name != newVariants->name) return false;
        if (oldVariants->values.has_value() != newVariants->values.has_value()) return false;
        if (oldVariants->values && oldVariants->values->size() != newVariants->values->size()) return false;
        if (newVariants->values) {
            // With equal sizes, finding each new key among the old ones proves that the key sets
            // match.
            for (auto& [key, newChild] : *newVariants->values) {
                auto oldEntry = oldVariants->values->find(key);
                if (oldEntry == oldVariants->values->end()) return false;
                auto childNode = group && newChild ? group->FindChild(newChild->id) : nullptr;
                if (!PartialUpdate(childNode, oldEntry->second, newChild)) return false;
            }
        }
        return true;
    }

    auto* oldAnchor = dynamic_cast<AnchorNode::Description*>(old.get());
    auto* newAnchor = dynamic_cast<AnchorNode::Description*>(next.get());
    if (oldAnchor && newAnchor) {
        // A change of layer cannot be made in place, while position and scale can.
        if (oldAnchor->layer != newAnchor->layer) return false;
        if (auto* anchor = dynamic_cast<AnchorNodeInstance*>(node.get())) {
            if (newAnchor->x != oldAnchor->x) anchor->SetX(newAnchor->x);
            if (newAnchor->y != oldAnchor->y) anchor->SetY(newAnchor->y);
            if (newAnchor->scale != oldAnchor->scale) anchor->SetScale(newAnchor->scale);
        }
        return true;
    }
    // Other node types, and pairs whose type changed, pass only if nothing differs.
    return IsEqual(old, next);
}

}  // namespace player
