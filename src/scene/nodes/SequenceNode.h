#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// A flip-book: frames, each a node description shown for its delay, one at a time as the node's clock runs.
// The scene builds the frames' nodes as the group's children; the sequence only picks the visible one.
class SequenceNode : public NodeKind<SequenceNode> {
public:
    class Frame : public Record {
    public:
        std::shared_ptr<NodeDescription> node;
        float delay = 0.0f;
        PLAYER_RECORD(Frame)
    };

    class Description : public NodeDescription {
    public:
        std::vector<std::shared_ptr<Frame>> frames;
        bool loop = true;

        void AddFrame(std::shared_ptr<NodeDescription> node, float delay);
        PLAYER_RECORD(Description)
    };

    // Every frame's node in order (a frame without one gives an absent entry, which the scene passes over).
    std::optional<DescriptionList> GetChildDescriptions(const std::shared_ptr<NodeDescription>& description,
                                                        const NodeVariables& variables) override;
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class SequenceNodeInstance : public TransformNodeInstance {
public:
    // The frames are the description's own list, read as it is; their total length is taken now.
    SequenceNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                         std::shared_ptr<SequenceNode::Description> description);

    const std::shared_ptr<SequenceNode::Description> description;
    float elapsed = 0.0f;
    const float total;

    // Every frame node starts hidden.
    void AddChild(const std::shared_ptr<SceneNode>& node) override;
    // A sequence that does not loop starts again from its first frame whenever it is shown or hidden.
    void SetVisible(bool visible) override;
    // Moves the clock and shows the frame whose window [start, start + delay) holds it; a looping clock wraps.
    // The frames' own nodes are not stepped.
    void Update(float dt) override;
};

}  // namespace player
