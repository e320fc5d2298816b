#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"

namespace player {

class DragonbonesNodeInstance;

// The older way of dressing a DragonBones character by tags: for each slot, among its displays in the
// default skin, the one whose name contains a tag of the slot's group. Loads nothing.
//
// Tags are a comma-separated list of "group:value" or bare values, which belong to the group named last
// ("tag" at first). A group applies to the slots whose names start with it.
class DragonbonesTagsNode : public NodeKind<DragonbonesTagsNode> {
public:
    class Description : public NodeDescription {
    public:
        std::optional<std::string> dragonbonesID;  // absent: the object's first DragonBones node
        std::string tags;
        std::optional<std::vector<std::string>> ignoreSlots;  // a set of slot names left alone
        PLAYER_RECORD(Description)
    };

    using TagGroups = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // The groups of a tag list in order of first appearance, each with its values.
    static TagGroups ParseTags(const std::string& tags);

    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class DragonbonesTagsNodeInstance : public SceneNode {
public:
    // A description of another type gives a node that does nothing.
    DragonbonesTagsNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                std::shared_ptr<DragonbonesTagsNode::Description> description, const std::string& id);

    const std::shared_ptr<DragonbonesTagsNode::Description> description;
    const std::weak_ptr<TransformNodeInstance> root;

    // Showing dresses the target; hiding does nothing.
    void SetVisible(bool visible) override;
    // The node of `dragonbonesID` (kept once found), or without one the first DragonBones node of the
    // object, depth first.
    std::shared_ptr<DragonbonesNodeInstance> FindTarget();

protected:
    void OnAttached() override { SetVisible(true); }

private:
    std::weak_ptr<DragonbonesNodeInstance> target_;
};

}  // namespace player
