#pragma once

#include <memory>
#include <string>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// A named point of an object's tree, drawn as nothing: moves of objects and of the camera toward another
// object may name one (`anchor`), and the scene asks it for its layer, point and scale.
class AnchorNodeInstance : public TransformNodeInstance {
public:
    AnchorNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id);

    std::string layerName;  // empty: none

    // |world scale x| of its container (a mirrored parent gives the same), 1 without one.
    virtual float GetAnchorScale();
    virtual std::string GetAnchorLayer();
    // The world position of its container, (0, 0) without one.
    virtual platform::Vector2 GetAnchorPoint();
};

// A fixed anchor on one layer, placed and scaled relative to its parent node.
class AnchorNode : public NodeKind<AnchorNode> {
public:
    class Description : public NodeDescription {
    public:
        std::string layer;
        float x = 0.0f;
        float y = 0.0f;
        float scale = 1.0f;
        PLAYER_RECORD(Description)
    };

    // None when the layer gives no container; the bare instance stays in the parent's list all the same.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

}  // namespace player
