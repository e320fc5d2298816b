/*
 * Moves and zooms the scene by writing local positions and scales to one container per layer.
 * SetInfluence rebuilds a flat list of containers with their factors, and the two Apply methods
 * run the base version first, then overwrite the containers on that list. Shake builds on
 * ApplyPosition and adds its offset on top.
 */
#include "scene/CameraNode.h"

#include <algorithm>

namespace player {

CameraNode::CameraNode(const std::shared_ptr<TransformNodeInstance>& parent, std::shared_ptr<LayerList> layers)
    : TransformNodeInstance(parent, "Camera"), layers(std::move(layers)) {}

platform::Object* CameraNode::GetOrAdd(const std::string& layer) {
    if (!layers) return nullptr;
    auto found = std::find_if(layers->begin(), layers->end(), [&](auto& l) { return l && l->Name == layer; });
    if (found == layers->end()) return nullptr;
    platform::Object* container = TransformNodeInstance::GetOrAdd(layer);
    platform::Object* root = (*found)->root.get();
    if (!container) return nullptr;
    // Done once per container: after the move its parent is the layer's root, so later calls skip
    // this block. Passing false keeps the local values, so the container takes on the root's
    // canvas scale.
    if (root && container->parent() != root) {
        container->transform().SetParent(&root->transform(), false);
        container->SetLayer(root->layer());
        container->SetName("camera");
    }
    return container;
}

void CameraNode::SetInfluence(const std::string& layer, float influence) {
    if (!GetOrAdd(layer)) return;
    if (!influences) influences.emplace();
    (*influences)[layer] = influence;
    influenceList.clear();
    // Takes in every container, not just the named one; layers without an entry get factor 1.
    for (auto& [name, object] : layerObjects_) influenceList.push_back({object, GetInfluence(name)});
    ApplyPosition();
    ApplyScale();
}

float CameraNode::GetInfluence(const std::string& layer) const {
    if (!influences || layer.empty()) return 1.0f;
    auto found = influences->find(layer);
    return found == influences->end() ? 1.0f : found->second;
}

void CameraNode::ApplyPosition() {
    TransformNodeInstance::ApplyPosition();
    for (auto& entry : influenceList)
        if (auto* o = entry.root.get())
            o->transform().SetLocalPosition({entry.influence * position_.x, entry.influence * position_.y, position_.z});
}

void CameraNode::ApplyScale() {
    TransformNodeInstance::ApplyScale();
    for (auto& entry : influenceList) {
        auto* o = entry.root.get();
        if (!o) continue;
        float k = std::clamp(entry.influence, 0.0f, 1.0f);
        // Blends from 1 towards the camera's scale: at scale 2, influence 0.5 gives 1.5 and
        // influence 0 stays at 1. Clamping makes influence 3 zoom to 2, not 4.
        o->transform().SetLocalScale({1 + (scale_.x - 1) * k, 1 + (scale_.y - 1) * k, 1});
    }
}

void CameraNode::Shake(const std::vector<std::string>& layerNames, float x, float y) {
    // Returns the containers to their unshaken place first, so offsets of successive calls do not
    // add up.
    ApplyPosition();
    for (auto& name : layerNames) {
        platform::Object* container = FindLayerObject(name);
        if (!container) continue;
        float k = GetInfluence(name);
        auto& t = container->transform();
        t.SetLocalPosition(t.localPosition() + platform::Vector3{x * k, y * k, 0});
    }
}

void CameraNode::Destroy() {
    TransformNodeInstance::Destroy();
    influenceList.clear();
}

}  // namespace player
