#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Shader.h"
#include "scene/INodeFactory.h"
#include "scene/nodes/ImageNode.h"
#include "scene/nodes/ImageNodeInstance.h"

namespace player {

// The node kind of images whose picture slides endlessly inside their frame (skies, water, fog): built as
// an image by `_imageNode`, then drawn with the scroll shader, whose texture offset the node advances every
// frame. Configured in the scene with the shader and the image kind.
class ImageScrollNode : public NodeKind<ImageScrollNode> {
public:
    class Description : public ImageNode::Description {
    public:
        float speedx = 0.0f;  // offset units per second; the offset wraps at 1
        float speedy = 0.0f;
        float perspx = 0.0f;  // perspective amounts for the shader (0: none)
        float perspy = 0.0f;
        float scalex = 1.0f;  // texture scale for the shader
        float scaley = 1.0f;
        PLAYER_RECORD(Description)
    };

    std::shared_ptr<platform::Shader> _shader;  // none: the scene's scroll shader
    platform::Ref<ImageNode> _imageNode;

    // The image kind names the texture.
    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // None when the image cannot be built.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

    // "_Perspective" for the description's perspective amounts.
    static platform::Vector4 Perspective(float perspx, float perspy);
    // A scale of magnitude below 0.001 becomes 0.001 with its sign (0 becomes +0.001).
    static float GuardScale(float scale);
};

// The node of a scrolling image: it owns the image node and takes its place in the parent's child list,
// forwarding depth, visibility, bounds, hits, layers and destruction to it. Layer tints, animations and
// variables do not reach the image. Update advances the offset; the image node itself is not stepped.
class ImageScrollNodeInstance : public SceneNode {
public:
    using MaterialList = ImageNodeInstance::MaterialList;

    ImageScrollNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id,
                            std::shared_ptr<ImageNodeInstance> imageNode, std::shared_ptr<MaterialList> materials,
                            float speedx, float speedy);

    const std::shared_ptr<ImageNodeInstance> imageNode;
    const std::shared_ptr<MaterialList> materials;
    const platform::Vector2 speed;
    const int offsetProperty;
    float elapsed = 0.0f;

    void SetDepth(float z) override { imageNode->SetDepth(z); }
    void SetVisible(bool visible) override { imageNode->SetVisible(visible); }
    bool GetBounds(platform::Bounds& bounds) override { return imageNode->GetBounds(bounds); }
    bool HitTest(platform::Vector2 point) override { return imageNode->HitTest(point); }
    std::optional<std::vector<std::string>> GetLayers() override { return imageNode->GetLayers(); }
    // offset = the fractional part of elapsed × speed, per axis, into "_Offset" of every material.
    void Update(float dt) override;
    void Destroy() override { imageNode->Destroy(); }
};

}  // namespace player
