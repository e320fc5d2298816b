#pragma once

#include <memory>
#include <optional>
#include <string>

#include "scene/INodeFactory.h"
#include "scene/SceneNode.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// A node that draws nothing: whenever it is shown it switches a Spine node of the same object to its skin.
// Under a variants node, the object's variables choose the skeleton's skin.
class SpineSkinNode : public NodeKind<SpineSkinNode> {
public:
    class Description : public NodeDescription {
    public:
        std::optional<std::string> spineID;  // the Spine node's id
        std::optional<std::string> skin;
        PLAYER_RECORD(Description)
    };

    // Throws Error for a description of another kind or no parent.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class SpineSkinNodeInstance : public SceneNode {
public:
    SpineSkinNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                          std::shared_ptr<SpineSkinNode::Description> description);

    std::shared_ptr<SpineSkinNode::Description> description;
    // Where the Spine node is looked for: the object's root node.
    std::weak_ptr<TransformNodeInstance> root;
    bool visible = false;

    // Showing it (when hidden) applies the skin; hiding it leaves the skeleton's skin as it is.
    void SetVisible(bool visible) override;

protected:
    // Shown once it is in its parent's list, which applies the skin when the Spine node exists already.
    void OnAttached() override { SetVisible(true); }
};

}  // namespace player
