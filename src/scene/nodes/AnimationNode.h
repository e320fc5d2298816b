#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scene/INodeFactory.h"
#include "scene/SceneNode.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// A node that draws nothing: whenever it is shown it starts an animation on a Spine node of the same
// object (PlayTrack). Inside a group or variant it starts it again each time the group is rebuilt.
class AnimationNode : public NodeKind<AnimationNode> {
public:
    class Description : public NodeDescription {
    public:
        std::string targetID;  // the Spine node's id, anywhere in the object
        std::string animation;
        int32_t track = 0;
        float weight = 1.0f;  // handed on; tracks play at full weight
        float speed = 1.0f;   // time scale
        float mix = 0.0f;     // cross-fade from the track's previous animation, in seconds
        bool loop = true;
        PLAYER_RECORD(Description)
    };

    // Throws Error for a description of another kind or no parent.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class AnimationNodeInstance : public SceneNode {
public:
    AnimationNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                          std::shared_ptr<AnimationNode::Description> description);

    std::shared_ptr<AnimationNode::Description> description;
    // The object's root node, taken once when made.
    std::weak_ptr<TransformNodeInstance> topNode;
    bool shown = false;

    // Showing it (when hidden) starts the animation; hiding it leaves the animation running.
    void SetVisible(bool visible) override;

protected:
    void OnAttached() override { SetVisible(true); }
};

}  // namespace player
