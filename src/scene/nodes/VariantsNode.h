#pragma once

#include <memory>
#include <optional>
#include <string>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"
#include "util/OrderedMap.h"

namespace player {

// A group that shows at most one of several subtrees, chosen by the object variable `name`: the entry of
// `values` under the variable's value. Variants built earlier stay as hidden children until a batch prunes
// them. The live node is a plain group at rest.
class VariantsNode : public NodeKind<VariantsNode> {
public:
    using ValueMap = OrderedMap<std::string, std::shared_ptr<NodeDescription>>;

    class Description : public NodeDescription {
    public:
        std::string name;
        // Absent differs from empty for a live update.
        std::optional<ValueMap> values = ValueMap{};
        PLAYER_RECORD(Description)
    };

    // The one description under the variable's value; none when the variable is missing or empty or has no
    // entry.
    std::optional<DescriptionList> GetChildDescriptions(const std::shared_ptr<NodeDescription>& description,
                                                        const NodeVariables& variables) override;
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

}  // namespace player
