#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"
#include "util/OrderedMap.h"

namespace player {

class DragonbonesNodeInstance;

// The node kind that lets an object's variables choose what a DragonBones node of the same object shows:
// per slot the first display whose conditions hold, and the first animation whose conditions hold, in the
// order the data lists them. Its node draws nothing and loads nothing; it acts when the variables are set.
class DragonbonesVariantsNode : public NodeKind<DragonbonesVariantsNode> {
public:
    // A test of one variable: whether its value is one of `values` (or, negative, is not). A variable the
    // object lacks matches nothing.
    class Condition : public Record {
    public:
        bool negative = false;
        std::optional<std::string> name;
        std::optional<std::vector<std::string>> values;  // a set: order and repeats do not matter

        bool Check(const NodeVariables& variables) const;
        PLAYER_RECORD(Condition)
    };

    // Holds when every condition holds (none, or no list, always holds).
    class Conditions : public Record {
    public:
        std::optional<std::vector<std::shared_ptr<Condition>>> conditions;

        bool Check(const NodeVariables& variables) const;
        PLAYER_RECORD(Conditions)
    };

    using DisplayOptions = OrderedMap<std::string, std::shared_ptr<Conditions>>;

    class Description : public NodeDescription {
    public:
        std::optional<std::string> dragonbonesID;
        std::optional<OrderedMap<std::string, DisplayOptions>> slots;  // slot → display → conditions
        std::optional<OrderedMap<std::string, std::shared_ptr<Conditions>>> animations;
        PLAYER_RECORD(Description)
    };

    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class DragonbonesVariantsNodeInstance : public SceneNode {
public:
    DragonbonesVariantsNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                    std::shared_ptr<DragonbonesVariantsNode::Description> description);

    const std::shared_ptr<DragonbonesVariantsNode::Description> description;
    const std::weak_ptr<TransformNodeInstance> topNode;

    // Requests every listed slot's display (hidden when no option holds) and starts the first animation
    // whose conditions hold.
    void SetVariables(const NodeVariables& variables) override;
    // The DragonBones node of the description's id, remembered once found.
    std::shared_ptr<DragonbonesNodeInstance> GetTarget();

private:
    std::weak_ptr<DragonbonesNodeInstance> target_;
};

}  // namespace player
