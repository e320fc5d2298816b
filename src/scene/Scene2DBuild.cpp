// Growing node trees from descriptions, and the scene's part in preparing and starting command batches.

#include "scene/Scene2D.h"

#include "scene/Imposter.h"
#include "scene/nodes/ParticlesLoader.h"
#include "scene/nodes/VideoBytesLoader.h"
#include "storage/resources/ResourceSet.h"

namespace player {

namespace {

// What nodes build from when there is no batch yet: nothing.
ResourceLookup& NoResources() {
    // One empty set, made on first use and shared by later calls, so CreateNode has a real object
    // to refer to when the caller passes no resources.
    static ResourceSet none;
    return none;
}

}  // namespace

// Brings the nodes under parent in line with the description, reusing a child already built under
// the same id and creating it otherwise. Children are hidden first and the recursion shows those
// the variables now select. If a group holds a and b and the variables now choose b, both are
// hidden, b is shown again, and a stays built but invisible for a later switch. Nothing is thrown
// to the caller.
void Scene2D::BuildNodes(ResourceLookup* resources, const std::shared_ptr<NodeDescription>& description,
                         const std::shared_ptr<TransformNodeInstance>& parent, const NodeVariables& variables) {
    if (!description || !parent) return;
    INodeFactory* factory = FindNodeFactory(description.get());
    if (!factory) return;
    try {
        std::shared_ptr<SceneNode> node = parent->FindChild(description->id);
        if (node) {
            node->SetVisible(true);
        } else {
            // A node that cannot be created ends this branch only; the caller's loop goes on with
            // its siblings.
            try {
                node = factory->CreateNode(resources ? *resources : NoResources(), description, parent);
            } catch (...) {
                return;
            }
            if (!node) return;
        }
        auto group = std::dynamic_pointer_cast<TransformNodeInstance>(node);
        if (!group) return;
        std::vector<std::shared_ptr<SceneNode>> children = group->Children();
        // This must come before the recursion, which turns the wanted children visible again; an
        // absent description list therefore leaves the whole group hidden.
        for (auto& child : children)
            if (child) child->SetVisible(false);
        auto childDescriptions = factory->GetChildDescriptions(description, variables);
        if (!childDescriptions) return;
        for (auto& child : *childDescriptions) BuildNodes(resources, child, group, variables);
    } catch (...) {
    }
}

// Walks the same description tree as BuildNodes but creates nothing: it gathers node keys,
// resource requests or both, and either pointer may be null. Only branches chosen by the given
// variables are visited, so callers repeat the walk after each variable change. Exceptions pass
// through to the caller.
void Scene2D::PreloadNodes(ResourceRequests* preloader, std::set<int32_t>* keys,
                           const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables) {
    if (!description) return;
    INodeFactory* factory = FindNodeFactory(description.get());
    if (!factory) return;
    if (keys) keys->insert(GetNodeKey(description->id, true));
    if (preloader) factory->PreloadNode(*preloader, description);
    auto children = factory->GetChildDescriptions(description, variables);
    if (!children) return;
    for (auto& child : *children) PreloadNodes(preloader, keys, child, variables);
}

// Plays AddObject and SetObjectVars through in list order without touching the scene, to learn
// which objects, nodes and resources the batch will need. The result is absent only when an
// AddObject meets a scene without descriptions.
std::optional<std::map<std::string, PreparedObject>> Scene2D::PrepareObjects(const CommandList& commands,
                                                                             ResourceRequests* preloader) {
    std::map<std::string, PreparedObject> prepared;
    for (auto& command : commands) {
        if (!command) continue;
        if (auto* add = dynamic_cast<AddObject*>(command.get())) {
            if (!layerDescriptions_ || !descriptions_) return std::nullopt;
            if (add->objectID.empty()) continue;
            PreparedObject record;
            record.description = FindDescription(add->descriptionID);
            // An unknown description still yields a record, so StartCommands counts the object as
            // wanted instead of destroying it.
            if (record.description)
                PreloadNodes(preloader, &record.nodeKeys, record.description, record.variables);
            else
                record.description = std::make_shared<MissingDescription>(add->descriptionID);
            // A repeated AddObject replaces the record, and its variables start empty again, as
            // they do in ShowObject.
            prepared[add->objectID] = std::move(record);
        } else if (auto vars = std::dynamic_pointer_cast<SetObjectVars>(command)) {
            auto found = prepared.find(vars->objectID);
            // Variables set before the object's AddObject are ignored.
            if (found == prepared.end()) continue;
            PreparedObject& record = found->second;
            for (auto& [name, value] : vars->variables) record.variables.insert_or_assign(name, value);
            record.variableCommands.push_back(vars);
            // Keys accumulate over the walks: if a variable goes from x to y, the nodes for both
            // values are kept.
            PreloadNodes(preloader, &record.nodeKeys, record.description, record.variables);
        }
    }
    return prepared;
}

void Scene2D::PreloadCommands(const CommandList& commands, ResourceRequests& requests) {
    PrepareObjects(commands, &requests);
    // Each Particles command's effect, under [path, atlasPath] as its event looks it up.
    for (const auto& command : commands)
        if (auto* particles = dynamic_cast<const Particles*>(command.get()))
            requests.Add<ParticlesLoader>(particles->path, {particles->atlasPath});
    // A video command's clip never loops, so it is asked for as a place to open where there is one.
    for (const auto& command : commands)
        if (auto* video = dynamic_cast<const Video*>(command.get())) requests.Add<VideoFileLoader>(video->path, {});
}

// Reconciles the objects on screen with those the new batch adds. Objects the batch does not add
// are destroyed, shared ones are hidden and keep reusable nodes, and new ones are created hidden.
void Scene2D::StartCommands(TimelineAnimator&, const CommandList& commands, ResourceLookup&) {
    if (!layerDescriptions_ || !descriptions_) return;
    if (!objects_) objects_.emplace();
    for (auto& layer : *layers_) {
        // Current and base values are reset together, because later colour blends start from the
        // base.
        layer->color = layer->baseColor = platform::Color::White();
        layer->saturation = layer->baseSaturation = 1.0f;
        ApplyTint(*layer);
    }
    auto prepared = PrepareObjects(commands, nullptr);
    if (!prepared) return;
    // The ids are copied so that dropping objects cannot disturb a walk over objects_.
    std::vector<std::string> ids;
    for (auto& [id, object] : *objects_) ids.push_back(id);
    for (auto& id : ids) {
        auto object = GetObject(id);
        auto record = prepared->find(id);
        if (record == prepared->end()) {
            object->Destroy();
            DropObject(id);
            continue;
        }
        object->SetVisible(false);
        object->rootNode->KeepOnly(record->second.nodeKeys);
        if (object->imposter) {
            object->imposter->Destroy();
            object->imposter.reset();
        }
    }
    for (auto& [id, record] : *prepared) {
        auto object = GetObject(id);
        // ShowObject does nothing for an id it cannot find, so the object has to exist before its
        // AddObject event plays.
        if (!object) {
            object = MakeObject(id);
            object->SetVisible(false);
        }
        // Kept so that LiveUpdateDescriptions can replay the variable states when it requests
        // resources.
        object->variableCommands = record.variableCommands;
    }
    UpdateDrawOrder();
    // The next timed camera move starts from this placement, so it is reset along with the camera
    // itself.
    cameraPlacement_ = std::make_shared<MoveCameraXY>();
    SetCamera({0, 0}, 1);
}

// Sets one variable outside the timeline, building from the resources of the last applied command.
// Returns false without a scene or such an object. The value lasts until ShowObject clears the
// variables.
bool Scene2D::SetObjectVariable(const std::string& objectId, const std::string& name, const std::string& value) {
    Scene2D* scene = instance();
    auto object = scene ? scene->GetObject(objectId) : nullptr;
    if (!object) return false;
    object->variables.insert_or_assign(name, value);
    object->rootNode->SetVariables(object->variables);
    // A variable can select children not built yet, so building comes first, and depth and tint
    // are then applied to the enlarged tree.
    BuildNodes(scene->lastResources_.get(), object->description, object->rootNode, object->variables);
    UpdateZORder(*object->rootNode, scene->_objectZSpacing);
    scene->ApplyTint(*object);
    return true;
}

}  // namespace player
