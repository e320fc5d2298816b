/*
 * Creates a group node that holds one layer object and answers scale and point queries from that
 * object's world transform. The getters only look the container up and never make it, so
 * CreateNode stores the layer name and calls GetOrAdd first.
 */
#include "scene/nodes/AnchorNode.h"

#include <cmath>

namespace player {

AnchorNodeInstance::AnchorNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id)
    : TransformNodeInstance(parent, id) {}

float AnchorNodeInstance::GetAnchorScale() {
    platform::Object* container = FindLayerObject(layerName);
    if (!container) return 1.0f;
    // World scale includes the parents' factors: an anchor scaled 0.5 under a mirrored group
    // scaled 2 has x = -1 and reports 1.
    return std::fabs(container->transform().lossyScale().x);
}

std::string AnchorNodeInstance::GetAnchorLayer() { return layerName; }

platform::Vector2 AnchorNodeInstance::GetAnchorPoint() {
    platform::Object* container = FindLayerObject(layerName);
    if (!container) return {0, 0};
    return container->transform().position().xy();
}

PLAYER_DEFINE_RECORD(AnchorNode::Description, PLAYER_SCENE_RECORD("AnchorNode+Description"), NodeDescription) {
    r.field("layer", &AnchorNode::Description::layer)
        .field("x", &AnchorNode::Description::x)
        .field("y", &AnchorNode::Description::y)
        .field("scale", &AnchorNode::Description::scale);
}

std::shared_ptr<SceneNode> AnchorNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                  const std::shared_ptr<TransformNodeInstance>& parent) {
    auto* d = dynamic_cast<Description*>(description.get());
    if (!d) return nullptr;
    auto anchor = MakeNode<AnchorNodeInstance>(parent, d->id);
    anchor->layerName = d->layer;
    // An empty layer name gives no container, and the node then keeps its default position and
    // scale.
    if (!anchor->GetOrAdd(anchor->layerName)) return nullptr;
    anchor->SetX(d->x);
    anchor->SetY(d->y);
    anchor->SetScale(d->scale);
    return anchor;
}

}  // namespace player
