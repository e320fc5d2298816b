#pragma once

#include <memory>
#include <optional>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// The grouping node kind: a group at (`x`, `y`) with a uniform `scale`, whose children the scene builds from
// `children` (absent and empty are different shapes for a live update).
class TransformNode : public NodeKind<TransformNode> {
public:
    class Description : public NodeDescription {
    public:
        float x = 0.0f;
        float y = 0.0f;
        float scale = 1.0f;
        std::optional<DescriptionList> children;

        void AddChild(std::shared_ptr<NodeDescription> child);
        PLAYER_RECORD(Description)
    };

    std::optional<DescriptionList> GetChildDescriptions(const std::shared_ptr<NodeDescription>& description,
                                                        const NodeVariables& variables) override;
    // Only the group itself: its children are built by the scene, their layer objects on demand.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

}  // namespace player
