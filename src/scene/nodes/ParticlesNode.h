#pragma once

#include <memory>
#include <optional>
#include <string>

#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// The node kind of particle effects (snow, sparkles, petals, smoke): one emitter of a loaded effect placed
// on one layer of the scene, running from the moment it is made.
class ParticlesNode : public NodeKind<ParticlesNode> {
public:
    class Description : public NodeDescription {
    public:
        std::optional<std::string> path;       // the bundle file; empty: the node names no resources
        std::optional<std::string> atlasPath;  // its atlas file
        std::optional<std::string> emitter;    // the name of the emitter to run
        std::optional<std::string> layer;
        float x = 0.0f;
        float y = 0.0f;
        float scale = 1.0f;
        float rotation = 0.0f;  // radians, about the view axis
        PLAYER_RECORD(Description)
    };

    // Asks for [path, atlasPath] when the description names a bundle.
    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // None without a layer object, a loaded effect or an emitter of that name. Throws Error for a description
    // of another kind or no parent.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

}  // namespace player
