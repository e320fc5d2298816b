#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Shader.h"
#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// The node kind of Spine characters: one skeleton, drawn on one layer, looping an animation from the start
// when the description names one, with a skin when it names one. The skeleton plays by itself; other node
// kinds start tracks on it (PlayTrack) and switch its skin (SetSkin). Configured in the scene with the
// shader of its page materials.
class SpineNode : public NodeKind<SpineNode> {
public:
    class Description : public NodeDescription {
    public:
        std::optional<std::string> path;       // the skeleton file
        std::optional<std::string> atlasPath;  // its atlas file
        std::optional<std::string> layer;
        std::optional<std::string> skin;       // empty: none
        std::optional<std::string> animation;  // looped from creation on; empty: none
        PLAYER_RECORD(Description)
    };

    std::shared_ptr<platform::Shader> _shader;
    // Skeletons the resource set keeps for the next batch, the most recently used.
    static int32_t KeepRecentCount;

    // Keeps the most recent skeletons, hands the loaders the page shader and asks for [path, atlasPath].
    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // None without a layer object or skeleton data, or when the runtime cannot make the skeleton. Throws
    // Error for a description of another kind or no parent.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

}  // namespace player
