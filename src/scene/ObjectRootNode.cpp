/*
 * Adds a transition's offset and scale on top of an object's own transform. They are stored apart,
 * so a transition can animate them without touching the object's position or scale.
 */
#include "scene/ObjectRootNode.h"

namespace player {

ObjectRootNode::ObjectRootNode(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id)
    : TransformNodeInstance(parent, id) {}

void ObjectRootNode::SetTransitionOffset(float x, float y) {
    // Zero z leaves the object's depth unchanged.
    transitionOffset = {x, y, 0};
    ApplyPosition();
}

void ObjectRootNode::SetTransitionScale(float x, float y) {
    transitionScale = {x, y};
    ApplyScale();
}

void ObjectRootNode::ResetTransform() {
    TransformNodeInstance::ResetTransform();
    transitionOffset = {};
    transitionScale = {1, 1};
}

void ObjectRootNode::ApplyPosition() {
    TransformNodeInstance::ApplyPosition();
    // Written after the base call, so the sum is what remains.
    for (auto& [layer, object] : layerObjects_)
        if (auto* o = object.get()) o->transform().SetLocalPosition(position_ + transitionOffset);
}

void ObjectRootNode::ApplyScale() {
    TransformNodeInstance::ApplyScale();
    // The factors multiply: scale 2 with transition scale 0.5 shows at 1.
    for (auto& [layer, object] : layerObjects_)
        if (auto* o = object.get()) o->transform().SetLocalScale({scale_.x * transitionScale.x, scale_.y * transitionScale.y, scale_.z});
}

}  // namespace player
