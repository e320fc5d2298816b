#pragma once

#include <memory>
#include <string>

#include "scene/IDragonbonesBoneSource.h"
#include "scene/nodes/AnchorNode.h"

namespace player {

// An anchor that follows one bone of a DragonBones skeleton node of the same object. It has no container of
// its own, so its scale as an anchor is always 1; its node scale is the description's.
class DragonbonesAnchorNodeInstance : public AnchorNodeInstance {
public:
    DragonbonesAnchorNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id,
                                  std::string dragonbonesID, std::string boneName);

    const std::string dragonbonesID;
    const std::string boneName;

    // The skeleton node, looked up by id under the object's root on first use and held weakly, so a
    // skeleton that is destroyed (and perhaps built anew) is looked up again instead of used.
    IDragonbonesBoneSource* GetDragonbonesNode();
    std::string GetAnchorLayer() override;
    platform::Vector2 GetAnchorPoint() override;

private:
    std::weak_ptr<SceneNode> skeleton_;
};

class DragonbonesAnchorNode : public NodeKind<DragonbonesAnchorNode> {
public:
    class Description : public NodeDescription {
    public:
        std::string dragonbonesID;
        std::string bone;
        float scale = 1.0f;
        PLAYER_RECORD(Description)
    };

    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

}  // namespace player
