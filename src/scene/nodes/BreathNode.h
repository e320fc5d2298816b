#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/graphics/Shader.h"
#include "platform/graphics/Texture.h"
#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"
#include "scene/nodes/ImageNodeInstance.h"

namespace player {

// Legacy: makes an image node of the same object breathe by giving it a shader that displaces the picture by
// a height map, driven by four slow sine waves (one per channel of the map).
class BreathNode : public NodeKind<BreathNode> {
public:
    class Description : public NodeDescription {
    public:
        std::string target;     // the image node's id
        std::string heightmap;  // the height map's resource name
        float weightRX = 0, weightRY = 0, speedR = 1;
        float weightGX = 0, weightGY = 0, speedG = 1;
        float weightBX = 0, weightBY = 0, speedB = 1;
        float weightAX = 0, weightAY = 0, speedA = 1;
        PLAYER_RECORD(Description)
    };

    std::shared_ptr<platform::Shader> _shader;  // none: the scene's breath shader

    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // None without the height map.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

class BreathNodeInstance : public SceneNode {
public:
    BreathNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                       std::shared_ptr<BreathNode::Description> description, std::shared_ptr<platform::Texture> heightTexture,
                       std::shared_ptr<platform::Shader> shader);

    const std::shared_ptr<BreathNode::Description> description;

    // Showing binds the target, once it is an image node: its shader becomes the breath shader and its
    // materials get the height map. Until then the node has no effect.
    void SetVisible(bool visible) override;
    // s = sin(phase + t × speed) per channel; "_OffsetRG" = s × (weightRX, weightRY, weightGX, weightGY) and
    // "_OffsetBA" = s × (weightBX, weightBY, weightAX, weightAY), component by component.
    void Update(float dt) override;

    bool bound() const { return materials_ != nullptr; }

protected:
    void OnAttached() override { SetVisible(true); }

private:
    std::weak_ptr<TransformNodeInstance> root_;
    std::shared_ptr<platform::Texture> heightTexture_;
    std::shared_ptr<platform::Shader> shader_;
    int offsetRG_, offsetBA_;
    std::array<float, 4> phases_{};
    std::array<float, 4> speeds_{};
    float elapsed_ = 0;
    std::shared_ptr<ImageNodeInstance::MaterialList> materials_;
};

}  // namespace player
