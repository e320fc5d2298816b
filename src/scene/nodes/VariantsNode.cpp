/*
 * Picks one child description by the value of an object variable. The choice is made anew at each
 * GetChildDescriptions call, while the node from CreateNode is a plain group that knows nothing of
 * it.
 */
#include "scene/nodes/VariantsNode.h"

namespace player {

PLAYER_DEFINE_RECORD(VariantsNode::Description, PLAYER_SCENE_RECORD("VariantsNode+Description"), NodeDescription) {
    r.field("name", &VariantsNode::Description::name).field("values", &VariantsNode::Description::values);
}

std::optional<DescriptionList> VariantsNode::GetChildDescriptions(const std::shared_ptr<NodeDescription>& description,
                                                                  const NodeVariables& variables) {
    auto* d = dynamic_cast<Description*>(description.get());
    if (!d || !d->values) return std::nullopt;
    auto value = variables.find(d->name);
    // An empty value counts as no choice, even if `values` has an entry under the empty key.
    if (value == variables.end() || value->second.empty()) return std::nullopt;
    auto entry = d->values->find(value->second);
    if (entry == d->values->end()) return std::nullopt;
    // With the value "red", the result is a list holding just the entry under "red".
    return DescriptionList{entry->second};
}

std::shared_ptr<SceneNode> VariantsNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                    const std::shared_ptr<TransformNodeInstance>& parent) {
    if (!dynamic_cast<Description*>(description.get())) return nullptr;
    return MakeNode<TransformNodeInstance>(parent, description->id);
}

}  // namespace player
