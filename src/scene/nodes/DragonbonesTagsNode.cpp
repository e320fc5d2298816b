/*
 * Chooses slot displays of a DragonBones node by matching tags against display names. Each showing
 * finds the target, parses the tag list into groups and goes through the slots of the target's
 * default skin. The choices are handed over with SetSlotDisplay, so they become visible at the
 * target's next Update.
 */
#include "scene/nodes/DragonbonesTagsNode.h"

#include <algorithm>

#include "scene/nodes/DragonbonesNodeInstance.h"

namespace player {

PLAYER_DEFINE_RECORD(DragonbonesTagsNode::Description, PLAYER_SCENE_RECORD("DragonbonesTagsNode+Description"), NodeDescription) {
    using D = DragonbonesTagsNode::Description;
    r.field("dragonbonesID", &D::dragonbonesID).field("tags", &D::tags).field("ignoreSlots", &D::ignoreSlots);
}

// Parsing "a,hair:red,blue,:x,hat:" gives tag with a, hair with red and blue, and hat without
// values; ":x" is dropped for its empty group name. Only the first colon splits, spaces are kept,
// and no empty value is ever stored.
DragonbonesTagsNode::TagGroups DragonbonesTagsNode::ParseTags(const std::string& tags) {
    TagGroups groups;
    // Searches in order instead of using a map, since the order of first appearance decides which
    // group wins. The reference holds only until the next group is added.
    auto groupNamed = [&](const std::string& name) -> std::vector<std::string>& {
        for (auto& [group, values] : groups)
            if (group == name) return values;
        return groups.emplace_back(name, std::vector<std::string>{}).second;
    };
    std::string current = "tag";
    size_t start = 0;
    while (start <= tags.size()) {
        size_t comma = tags.find(',', start);
        const std::string part = tags.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // One past the size ends the loop; after a trailing comma start equals the size, which
        // substr still accepts and turns into an empty part.
        start = comma == std::string::npos ? tags.size() + 1 : comma + 1;
        if (part.empty() || part.front() == ':') continue;
        size_t colon = part.find(':');
        std::string value = part;
        if (colon != std::string::npos) {
            current = part.substr(0, colon);
            value = part.substr(colon + 1);
            groupNamed(current);  // a group without values still counts
        }
        if (!value.empty()) groupNamed(current).push_back(value);
    }
    return groups;
}

std::shared_ptr<SceneNode> DragonbonesTagsNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                           const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    // The id is taken from the base description, so a node made from another type still carries
    // it.
    return MakeNode<DragonbonesTagsNodeInstance>(parent, d, description ? description->id : std::string());
}

DragonbonesTagsNodeInstance::DragonbonesTagsNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                                         std::shared_ptr<DragonbonesTagsNode::Description> d,
                                                         const std::string& id)
    : SceneNode(id), description(std::move(d)), root(parent ? parent->Root() : nullptr) {}

namespace {

// Searches depth first in child order: a match inside an earlier group comes before a later
// sibling.
std::shared_ptr<DragonbonesNodeInstance> FirstDragonbones(const TransformNodeInstance& group) {
    for (const auto& child : group.Children()) {
        if (auto found = std::dynamic_pointer_cast<DragonbonesNodeInstance>(child)) return found;
        if (auto inner = std::dynamic_pointer_cast<TransformNodeInstance>(child))
            if (auto found = FirstDragonbones(*inner)) return found;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<DragonbonesNodeInstance> DragonbonesTagsNodeInstance::FindTarget() {
    // Only a target found by id is kept, and weakly; the search for the first node runs again on
    // each call.
    if (auto kept = target_.lock()) return kept;
    auto top = root.lock();
    if (!top || !description) return nullptr;
    if (description->dragonbonesID) {
        auto found = std::dynamic_pointer_cast<DragonbonesNodeInstance>(top->FindNode(*description->dragonbonesID));
        if (found) target_ = found;
        return found;
    }
    return FirstDragonbones(*top);
}

void DragonbonesTagsNodeInstance::SetVisible(bool visible) {
    if (!visible || !description) return;
    auto target = FindTarget();
    if (!target) return;
    const auto groups = DragonbonesTagsNode::ParseTags(description->tags);
    const DragonbonesNodeInstance::SlotDisplayMap* slots = target->GetSlotDisplayNames();
    if (!slots) return;
    const auto& ignored = description->ignoreSlots;
    // The map can be walked while displays are requested, because SetSlotDisplay writes only to
    // pendingDisplays.
    for (const auto& [slot, displays] : *slots) {
        if (ignored && std::find(ignored->begin(), ignored->end(), slot) != ignored->end()) continue;
        const std::vector<std::string>* values = nullptr;
        for (const auto& [group, groupValues] : groups) {
            // For the slot hair_front both hair and h match; a slot name shorter than the group
            // never does. A slot no group matches gets no request and keeps its display.
            if (slot.compare(0, group.size(), group) != 0) continue;
            // Emptied first, so the slot shows nothing if no display fits. A group without values
            // does only this, and the search goes on to later groups.
            target->SetSlotDisplay(slot, std::nullopt);
            if (!groupValues.empty()) {
                values = &groupValues;
                break;
            }
        }
        if (!values) continue;
        // The first display in the skin's order that contains any of the values wins, whatever the
        // order of the tags; its request replaces the empty one.
        for (const std::string& display : displays)
            if (std::any_of(values->begin(), values->end(),
                            [&](const std::string& v) { return display.find(v) != std::string::npos; })) {
                target->SetSlotDisplay(slot, display);
                break;
            }
    }
}

}  // namespace player
