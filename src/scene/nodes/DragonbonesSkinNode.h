#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"
#include "scene/nodes/DragonbonesNode.h"

namespace player {

class DragonbonesNodeInstance;

// The node kind that dresses a DragonBones node of the same object in the default skin of another
// DragonBones resource's first armature. Its node draws nothing; it puts the skin on whenever it is shown.
class DragonbonesSkinNode : public NodeKind<DragonbonesSkinNode> {
public:
    class Description : public NodeDescription {
    public:
        std::optional<std::string> dragonbonesID;  // the DragonBones node dressed
        std::optional<std::string> path;           // the skin's skeleton JSON
        std::optional<std::vector<std::string>> atlasPaths;
        PLAYER_RECORD(Description)
    };

    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // None when the skin's resource did not load.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class DragonbonesSkinNodeInstance : public SceneNode {
public:
    DragonbonesSkinNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                std::shared_ptr<DragonbonesSkinNode::Description> description,
                                std::shared_ptr<DragonbonesNode::DragonBonesData> skinData);

    const std::shared_ptr<DragonbonesSkinNode::Description> description;
    const std::shared_ptr<DragonbonesNode::DragonBonesData> skinData;
    const std::weak_ptr<TransformNodeInstance> topNode;
    bool visible = false;

    // Becoming visible puts the skin on the target, when there is one; hiding leaves it on.
    void SetVisible(bool visible) override;
    // The DragonBones node of the description's id in the object, looked up anew each time.
    std::shared_ptr<DragonbonesNodeInstance> GetTarget();

protected:
    void OnAttached() override { SetVisible(true); }
};

}  // namespace player
