/*
 * Makes groups from their descriptions and hands the child descriptions to the scene. CreateNode
 * makes and places only the group; GetChildDescriptions supplies what belongs under it.
 */
#include "scene/nodes/TransformNode.h"

namespace player {

void TransformNode::Description::AddChild(std::shared_ptr<NodeDescription> child) {
    // The list comes into being with the first child, so a description that never got one keeps it
    // absent, not empty.
    if (!children) children.emplace();
    children->push_back(std::move(child));
}

PLAYER_DEFINE_RECORD(TransformNode::Description, PLAYER_SCENE_RECORD("TransformNode+Description"), NodeDescription) {
    r.field("x", &TransformNode::Description::x)
        .field("y", &TransformNode::Description::y)
        .field("scale", &TransformNode::Description::scale)
        .field("children", &TransformNode::Description::children);
}

std::optional<DescriptionList> TransformNode::GetChildDescriptions(const std::shared_ptr<NodeDescription>& description,
                                                                   const NodeVariables&) {
    auto* d = dynamic_cast<Description*>(description.get());
    if (!d) return std::nullopt;
    // Passed on as it is: an absent list comes out as none, an empty one as an empty list. The
    // variables play no part.
    return d->children;
}

std::shared_ptr<SceneNode> TransformNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    auto* d = dynamic_cast<Description*>(description.get());
    // A description of another kind, or a null one, gives no node and no exception.
    if (!d) return nullptr;
    auto group = MakeNode<TransformNodeInstance>(parent, d->id);
    group->SetPosition(d->x, d->y);
    group->SetScale(d->scale);
    return group;
}

}  // namespace player
