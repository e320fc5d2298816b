/*
 * Keeps the scene's layers, objects and camera node together and feeds them frames, clicks and
 * drags. RebuildLayers tears the content down and makes new layers and a new camera node, which
 * MakeObject then passes to each object it makes. UpdateModule refits the layers if the screen
 * size changed, updates the objects and then handles dragging; SetRenderTarget runs it with zero
 * time before drawing. The objects' drawOrder decides both their depth and which one a drag picks
 * up. The canvas size is static, so all scenes share it.
 */
#include "scene/Scene2D.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "scene/Imposter.h"
#include "util/Numbers.h"

namespace player {

platform::Ref<Scene2D> Scene2D::instance_;
int32_t Scene2D::canvasWidth_ = 0;
int32_t Scene2D::canvasHeight_ = 0;

Scene2D::Scene2D() {
    // The first scene claims the handle, so a copy made by CreateInstance while that scene lives
    // does not take over the static calls.
    if (!instance_) instance_ = platform::Ref<Scene2D>(this);
}

Scene2D::~Scene2D() = default;

void Scene2D::OnDestroy() {
    // Nodes hold engine objects; they go with the module rather than stay in the world.
    if (objects_)
        for (auto& [id, object] : *objects_) object->Destroy();
    // Goes after the objects, whose root nodes were made under it.
    if (cameraNode_) cameraNode_->Destroy();
    // An update still loading paused playback; it will not finish now.
    if (pendingUpdates_ > 0 && updatePaused_ && Engine::instance()) Engine::SetPaused(false);
    // Waiting callbacks are discarded here without being called.
    pendingUpdates_ = 0;
    waitingUpdates_.clear();
}

Scene2D* Scene2D::instance() { return instance_.get(); }
int32_t Scene2D::canvasWidth() { return canvasWidth_; }
int32_t Scene2D::canvasHeight() { return canvasHeight_; }

void Scene2D::ResetForTests() {
    instance_.Reset();
    canvasWidth_ = canvasHeight_ = 0;
}

void Scene2D::OnEnable() { Engine::RegisterModule(this, false, 0); }
void Scene2D::OnDisable() { Engine::UnregisterModule(this); }

// ---- content ------------------------------------------------------------------------------------------------

void Scene2D::SetCanvasSize(int32_t width, int32_t height) {
    // Stored even when there is no scene yet; a scene built later reads it when RebuildLayers
    // refits its layers.
    canvasWidth_ = width;
    canvasHeight_ = height;
    if (Scene2D* scene = instance()) scene->RefitLayers();
}

void Scene2D::SetLayerDescriptions(std::optional<std::vector<std::shared_ptr<LayerDescription>>> layers) {
    if (Scene2D* scene = instance()) scene->RebuildLayers(std::move(layers));
}

std::shared_ptr<SceneObject> Scene2D::GetObject(const std::string& objectId) const {
    if (!objects_) return nullptr;
    auto found = objects_->find(objectId);
    return found == objects_->end() ? nullptr : found->second;
}

std::shared_ptr<NodeDescription> Scene2D::FindDescription(const std::string& descriptionId) const {
    if (!descriptions_) return nullptr;
    auto found = descriptions_->find(descriptionId);
    return found == descriptions_->end() ? nullptr : found->second;
}

// Needs objects_ to hold a map already. An object under the same id is replaced in the map,
// without a call to its Destroy.
std::shared_ptr<SceneObject> Scene2D::MakeObject(const std::string& objectId) {
    auto object = std::make_shared<SceneObject>(objectId, cameraNode_);
    objects_->insert_or_assign(objectId, object);
    return object;
}

void Scene2D::DropObject(const std::string& objectId) {
    // This handle keeps the object alive past the erase below, so that its root node can still be
    // reached and detached.
    auto object = GetObject(objectId);
    if (!object) return;
    objects_->erase(objectId);
    // The root would otherwise stay, empty, among the camera node's children.
    if (auto parent = object->rootNode->parent()) parent->RemoveChild(object->rootNode.get());
}

// ---- layers, draw order, tints ------------------------------------------------------------------------------

void Scene2D::RebuildLayers(std::optional<std::vector<std::shared_ptr<LayerDescription>>> list) {
    // Old objects go first, then the layers, then the camera node. Each Destroy has its own try,
    // so one failure does not leave the rest standing. The map is emptied but still exists
    // afterwards.
    if (objects_ && !objects_->empty()) {
        for (auto& [id, object] : *objects_) {
            try {
                object->Destroy();
            } catch (...) {
            }
        }
        objects_->clear();
    }
    if (layers_) {
        for (auto& layer : *layers_) {
            try {
                if (layer) layer->Destroy();
            } catch (...) {
            }
        }
    }
    // The new list must exist before the camera node is made, since the node receives it by shared
    // pointer. Layers pushed below therefore land in the list the node was given.
    layers_ = std::make_shared<LayerList>();
    layerDescriptions_ = list;
    if (cameraNode_) cameraNode_->Destroy();
    cameraNode_ = MakeNode<CameraNode>(nullptr, layers_);
    // Without a list the scene still ends up with an empty layer list and a working camera node.
    if (!list) return;
    platform::Transform* root = _root.get();
    for (auto& description : *list) {
        if (!description || description->name.empty()) continue;
        layers_->push_back(std::make_shared<Layer>(description->name, _mainCamera.get(), root));
        // An influence within 0.01 of 1 is not passed on: 1.005 is skipped, 0.98 is set.
        if (std::fabs(description->influence - 1.0f) > 0.01f)
            cameraNode_->SetInfluence(description->name, description->influence);
    }
    RefitLayers();
}

void Scene2D::RefitLayers() {
    // With no canvas height there is nothing to fit to; SetCanvasSize calls this again once a size
    // is known.
    if (canvasHeight_ == 0 || !layers_) return;
    for (auto& layer : *layers_)
        if (layer) layer->Fit();
}

// Spaces the layers so that each has one depth slot per object. With 2 layers, 3 objects and a
// spacing of 1, the layers get depths 6 and 3, and the objects 0, -1 and -2, which stays within
// the gap of 3. The depths depend on both counts, so they hold only until a layer or object is
// added or removed.
void Scene2D::UpdateDrawOrder() {
    if (!objects_) return;
    const int64_t layerCount = layers_ ? static_cast<int64_t>(layers_->size()) : 0;
    const int64_t objectCount = static_cast<int64_t>(objects_->size());
    if (layers_)
        for (size_t i = 0; i < layers_->size(); ++i)
            (*layers_)[i]->SetDepth(_objectZSpacing *
                                    static_cast<float>(objectCount * (layerCount - static_cast<int64_t>(i))));
    std::vector<std::shared_ptr<SceneObject>> ordered;
    for (auto& [id, object] : *objects_) ordered.push_back(object);
    // Stable, so objects with equal draw orders keep their map order. The next line renumbers them
    // without gaps: 5, 5, 9 becomes 0, 1, 2.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a->drawOrder < b->drawOrder; });
    for (size_t i = 0; i < ordered.size(); ++i) ordered[i]->drawOrder = static_cast<int32_t>(i);
    for (auto& object : ordered) object->SetDepth(_objectZSpacing * -static_cast<float>(object->drawOrder));
}

namespace {
// Walks depth first in child order. Groups are entered but not listed themselves, so an empty
// group takes no share of the depth.
void CollectLeaves(TransformNodeInstance& node, std::vector<std::shared_ptr<SceneNode>>& leaves) {
    for (auto& child : node.Children()) {
        if (!child) continue;
        if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get()))
            CollectLeaves(*group, leaves);
        else
            leaves.push_back(child);
    }
}
}  // namespace

void Scene2D::UpdateZORder(TransformNodeInstance& node, float spacing) {
    std::vector<std::shared_ptr<SceneNode>> leaves;
    CollectLeaves(node, leaves);
    if (leaves.empty()) return;
    // Four leaves with a spacing of 1 get 0, -0.25, -0.5 and -0.75. Dividing by the count keeps
    // the last one short of -1, where the next object's slot begins.
    const float step = -spacing / static_cast<float>(leaves.size());
    for (size_t i = 0; i < leaves.size(); ++i) leaves[i]->SetDepth(step * static_cast<float>(i));
}

platform::Color Scene2D::ApplySaturation(platform::Color c, float s) {
    // The weights add up to 1, so a grey keeps its value. With s = 1 the colour comes back
    // unchanged; with s = 0 it is the plain luma with alpha 1. Opaque red at s = 0.5 has luma
    // 0.299 and becomes about (0.65, 0.15, 0.15).
    float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {luma + (c.r - luma) * s, luma + (c.g - luma) * s, luma + (c.b - luma) * s, (c.a - 1) * s + 1};
}

void Scene2D::ApplyTint(Layer& layer, SceneObject& object) {
    // Layer and object each contribute a colour and a saturation, and both pairs are multiplied.
    // The other two overloads repeat this over all layers or all objects.
    object.rootNode->SetLayerTint(layer.Name, layer.color * object.color, object.saturation * layer.saturation);
}

void Scene2D::ApplyTint(SceneObject& object) {
    if (!layers_) return;
    for (auto& layer : *layers_) ApplyTint(*layer, object);
}

void Scene2D::ApplyTint(Layer& layer) {
    if (!objects_) return;
    for (auto& [id, object] : *objects_) ApplyTint(layer, *object);
}

// ---- per frame and input ------------------------------------------------------------------------------------

std::vector<std::shared_ptr<SceneObject>> Scene2D::ObjectsFrontFirst() const {
    std::vector<std::shared_ptr<SceneObject>> ordered;
    if (!objects_) return ordered;
    for (auto& [id, object] : *objects_) ordered.push_back(object);
    // The reverse of the order in UpdateDrawOrder, so a pick meets the front object first.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a->drawOrder > b->drawOrder; });
    return ordered;
}

void Scene2D::UpdateModule(TimelineAnimator&, float dt) {
    int width = platform::Screen::width(), height = platform::Screen::height();
    // SetRenderTarget also writes these two sizes, and puts the screen's size back so that no
    // further refit happens here.
    if (width != lastScreenWidth_ || height != lastScreenHeight_) {
        lastScreenWidth_ = width;
        lastScreenHeight_ = height;
        RefitLayers();
    }
    if (objects_) {
        try {
            // Over a snapshot: an update may add or drop objects.
            std::vector<std::shared_ptr<SceneObject>> all;
            for (auto& [id, object] : *objects_) all.push_back(object);
            for (auto& object : all) object->Update(dt);
        } catch (...) {
        }
    }
    if (!dragEnabled_) return;

    platform::Vector2 pointer = platform::Input::pointerPosition();
    // Release is handled before press, so a frame with both ends the old drag and can still start
    // a new one.
    if (platform::Input::PointerReleased(0)) {
        draggedObjectId_.reset();
    } else if (draggedObjectId_) {
        // Looked up by id every frame, because the updates above may have dropped the object.
        auto object = GetObject(*draggedObjectId_);
        if (!object) {
            draggedObjectId_.reset();
        } else {
            // grabOffset_ keeps the grabbed point under the pointer. Grabbing at (120, 80) an
            // object placed at (100, 50) stores (20, 30); moving the pointer to (130, 80) then
            // puts the object at (110, 50).
            platform::Vector2 p = ScreenToCanvas(pointer) - grabOffset_;
            object->rootNode->SetPosition(p.x, p.y);
            if (onObjectDragged_) onObjectDragged_(*draggedObjectId_, object->rootNode->GetPosition());
        }
    }
    if (!platform::Input::PointerPressed(0)) return;
    if (pointer.x < 0 || pointer.y < 0 || pointer.x > static_cast<float>(width) || pointer.y > static_cast<float>(height))
        return;
    platform::Camera* camera = _mainCamera.get();
    if (!camera) return;
    platform::Vector2 w = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0}).xy();
    try {
        auto ordered = ObjectsFrontFirst();
        for (auto& object : ordered) {
            if (!object->rootNode->HitTest(w)) continue;
            // The sorted list carries no ids, so the map is searched for the same object.
            for (auto& [id, o] : *objects_)
                if (o == object) draggedObjectId_ = id;
            grabOffset_ = ScreenToCanvas(pointer) - object->rootNode->GetPosition();
            break;
        }
    } catch (...) {
    }
}

platform::Vector2 Scene2D::ScreenToCanvas(platform::Vector2 screen) const {
    if (layers_ && canvasHeight_ != 0)
        for (auto& layer : *layers_) {
            // The first layer that has a camera decides the result. Without one, or without a
            // canvas height, the screen point is returned as it came.
            platform::Camera* camera = layer->camera.get();
            if (!camera) continue;
            platform::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
            // World units per canvas unit. For a 200 × 100 canvas and an orthographic size of 5, s
            // is 0.1; the world origin maps to the canvas centre (100, 50) and (-10, -5) to (0,
            // 0).
            float s = 2.0f * camera->orthographicSize() / static_cast<float>(canvasHeight_);
            return {(world.x + 0.5f * s * static_cast<float>(canvasWidth_)) / s,
                    (world.y + 0.5f * s * static_cast<float>(canvasHeight_)) / s};
        }
    return screen;
}

platform::Vector2 Scene2D::ScreenToWorld(platform::Vector2 screen) {
    Scene2D* scene = instance();
    platform::Camera* camera = scene ? scene->_mainCamera.get() : nullptr;
    if (!camera) return screen;
    return camera->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
}

bool Scene2D::GetObjectPlacement(const std::string& objectId, platform::Vector2& position, float& scale, bool normalized) {
    Scene2D* scene = instance();
    auto object = scene ? scene->GetObject(objectId) : nullptr;
    if (!object) {
        // Both outputs are set even on failure, so callers get a neutral placement.
        position = {0, 0};
        scale = 1;
        return false;
    }
    position = object->rootNode->GetPosition();
    scale = object->rootNode->GetScale();
    // On a canvas 1920 wide, x = 480 becomes 0.25. If either canvas side is zero, the position
    // stays in canvas units.
    if (normalized && canvasWidth_ != 0 && canvasHeight_ != 0) {
        position.x /= static_cast<float>(canvasWidth_);
        position.y /= static_cast<float>(canvasHeight_);
    }
    return true;
}

bool Scene2D::OnInput(int x, int y, int, int) {
    if (!objects_) return false;
    platform::Camera* camera = _mainCamera.get();
    // A copy, so the loop does not depend on the live map. Objects are tried in map order and the
    // first hit takes the click.
    std::vector<std::pair<std::string, std::shared_ptr<SceneObject>>> all(objects_->begin(), objects_->end());
    for (auto& [id, object] : all) {
        if (!object->IsVisible() || !object->clickNextID) continue;
        try {
            platform::Vector2 w = camera ? camera->ScreenToWorldPoint({static_cast<float>(x), static_cast<float>(y), 0}).xy()
                                         : platform::Vector2{static_cast<float>(x), static_cast<float>(y)};
            if (!object->rootNode->HitTest(w)) continue;
        } catch (...) {
            continue;
        }
        // Copied out before the reset destroys the string. The target is cleared before the jump,
        // so one click cannot trigger it twice.
        std::string next = *object->clickNextID;
        object->clickNextID.reset();
        Engine::Jump(next, true, nullptr);
        return true;
    }
    return false;
}

void Scene2D::SetObjectDragging(bool enabled, DragCallback onDragged) {
    onObjectDragged_ = std::move(onDragged);
    dragEnabled_ = enabled;
    // Switching the mode either way ends a drag in progress.
    draggedObjectId_.reset();
}

void Scene2D::EnableObjectDragging(DragCallback onDragged) {
    if (Scene2D* scene = instance()) scene->SetObjectDragging(true, std::move(onDragged));
}

// ---- engine module ------------------------------------------------------------------------------------------

void Scene2D::SetModuleActive(bool active) { object()->SetActive(active); }
void Scene2D::SetVisible(bool visible) { object()->SetActive(visible); }

int Scene2D::GetRenderDepth() {
    platform::Camera* camera = _mainCamera.get();
    if (!camera) return 0;
    float depth = camera->depth();
    // Positive infinity is mapped to the lowest depth; a missing main camera gives 0 above.
    if (depth == INFINITY) return INT32_MIN;
    return ToInt32Saturated(depth);
}

void Scene2D::SetRenderTarget(platform::RenderTexture* target) {
    if (!target) return;
    static TimelineAnimator none;
    // Zero time brings objects and layers up to date without advancing them. UpdateModule does not
    // use its animator, so an empty one will do.
    UpdateModule(none, 0);
    platform::Camera* camera = _sceneRenderCamera.get();
    if (!camera) return;
    // The caller keeps the texture; the camera holds it only while it draws.
    camera->SetTargetTexture(std::shared_ptr<platform::RenderTexture>(target, [](platform::RenderTexture*) {}));
    bool refitted = false;
    // The layers are fitted to the texture for this one render only, then back to the screen after
    // the texture is detached.
    if (target->width() != lastScreenWidth_ || target->height() != lastScreenHeight_) {
        lastScreenWidth_ = target->width();
        lastScreenHeight_ = target->height();
        RefitLayers();
        refitted = true;
    }
    camera->Render();
    camera->SetTargetTexture(nullptr);
    if (refitted) {
        lastScreenWidth_ = platform::Screen::width();
        lastScreenHeight_ = platform::Screen::height();
        RefitLayers();
    }
}

IEngineModule* Scene2D::CreateInstance(platform::Transform* parent) {
    platform::Object* copyObject = platform::Object::Create(object()->name(), parent);
    auto* copy = copyObject->AddComponent<Scene2D>();
    copy->_objectZSpacing = _objectZSpacing;
    copy->_objectFadeShader = _objectFadeShader;
    copy->_mainCamera = _mainCamera;
    copy->_imposterRenderCamera = _imposterRenderCamera;
    copy->_sceneRenderCamera = _sceneRenderCamera;
    // The generator is shared, so both scenes draw from one sequence.
    copy->random_ = random_;
    std::string rootName = _root ? _root->object()->name() : "Root";
    platform::Object* root = platform::Object::Create(rootName, copyObject);
    if (_root) root->SetLayer(_root->object()->layer());
    copy->_root = platform::Ref<platform::Transform>(&root->transform());
    copy->objects_.reset();
    copy->cameraNode_.reset();
    copy->layers_.reset();
    // Comes last because it reads the copy's _root and _mainCamera. Node descriptions are not
    // copied here; passing SaveState's result to the copy's RestoreState shares them.
    copy->RebuildLayers(layerDescriptions_);
    return copy;
}

std::shared_ptr<ModuleState> Scene2D::SaveState() {
    auto state = std::make_shared<SceneState>();
    state->descriptions = descriptions_;
    return state;
}

void Scene2D::RestoreState(const std::shared_ptr<ModuleState>& state) {
    // A null state or one of another kind leaves the descriptions as they are. Objects already on
    // screen are not rebuilt.
    if (auto* scene = dynamic_cast<SceneState*>(state.get())) descriptions_ = scene->descriptions;
}

platform::Random& Scene2D::random() { return random_ ? *random_ : platform::Random::Global(); }

}  // namespace player
