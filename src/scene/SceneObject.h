#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/SceneCommands.h"
#include "platform/math/GraphicsMath.h"
#include "scene/NodeDescription.h"
#include "scene/ObjectRootNode.h"
#include "scene/SceneNode.h"

namespace player {

class Imposter;

// One object of the scene, placed by the script: its content is built from one node description under its
// own root node, and it spreads over every layer its nodes use. Committed values (placement, base colour,
// base saturation) are the start values of timed commands; the shown ones follow the lerps.
class SceneObject {
public:
    // Makes the root node "Object<id>" under the camera node.
    SceneObject(const std::string& objectId, const std::shared_ptr<TransformNodeInstance>& cameraNode);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    NodeVariables variables;
    std::shared_ptr<ObjectRootNode> rootNode;
    std::shared_ptr<NodeDescription> description;
    int32_t drawOrder = 0;
    std::shared_ptr<MoveObjectXY> placement;
    platform::Color color = platform::Color::White();
    platform::Color baseColor = platform::Color::White();
    float saturation = 1.0f;
    float baseSaturation = 1.0f;
    std::optional<std::string> clickNextID;
    std::unique_ptr<Imposter> imposter;
    std::vector<std::shared_ptr<SetObjectVars>> variableCommands;

    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetDepth(float z);
    void Update(float dt);
    // Destroys the content (the root stays usable) and the imposter.
    void Destroy();
};

}  // namespace player
