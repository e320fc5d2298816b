#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"
#include "scene/nodes/ImageNodeInstance.h"

namespace player {

// Legacy: fades image nodes of its object with the camera's zoom, from `scaleAlphaFrom` at zoom `scaleFrom`
// to `scaleAlphaTo` at zoom `scaleTo`. Draws nothing itself.
class CameraAlphaNode : public NodeKind<CameraAlphaNode> {
public:
    class Description : public NodeDescription {
    public:
        // Image nodes faded themselves, groups have their direct image children faded.
        std::optional<std::vector<std::string>> targets;
        float scaleFrom = 0.0f;
        float scaleAlphaFrom = 0.0f;
        float scaleTo = 0.0f;
        float scaleAlphaTo = 0.0f;
        PLAYER_RECORD(Description)
    };

    // Throws Error for a description of another kind.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class CameraAlphaNodeInstance : public SceneNode {
public:
    CameraAlphaNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                            std::shared_ptr<CameraAlphaNode::Description> description);

    const std::shared_ptr<CameraAlphaNode::Description> description;

    // Both drop the resolved targets and apply the alpha at once; nothing is hidden.
    void SetVisible(bool visible) override;
    void SetVariables(const NodeVariables& variables) override;
    // The alpha for the camera node's zoom, written to every material of every target still alive. With
    // equal zooms the alpha jumps to `scaleAlphaTo` at that zoom.
    void Update(float dt) override;

    // The alpha for a zoom.
    float AlphaAt(float zoom) const;

protected:
    void OnAttached() override { SetVisible(true); }

private:
    void ResolveTargets();

    std::weak_ptr<TransformNodeInstance> root_;
    // Held weakly: a target destroyed since is skipped.
    std::optional<std::vector<std::weak_ptr<ImageNodeInstance>>> targets_;
};

}  // namespace player
