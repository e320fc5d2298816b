#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Shader.h"
#include "scene/INodeFactory.h"
#include "scene/TransformNodeInstance.h"
#include "scene/shaders/ImageBlend.h"

namespace player {

// The node kind of still images: one sprite on one layer, blended normally or in one of thirteen other
// modes (five of which draw a second pass, `_blendZOffset` in front of the first). Configured in the scene
// with its shader.
class ImageNode : public NodeKind<ImageNode> {
public:
    using BlendMode = ImageBlendMode;

    class Description : public NodeDescription {
    public:
        std::string path;  // empty: the built-in plain white texture
        std::optional<std::string> layer;
        float x = 0.0f;  // lower-left corner in the layer container
        float y = 0.0f;
        float w = 0.0f;  // displayed size in scene units
        float h = 0.0f;
        BlendMode blendMode = BlendMode::Normal;
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
        float a = 1.0f;
        PLAYER_RECORD(Description)
    };

    std::shared_ptr<platform::Shader> _shader;  // none: the scene's image shader
    float _blendZOffset = 0.001f;
    // Image textures the resource set keeps for the next batch, the most recently used.
    static int32_t KeepRecentCount;

    // Registers the texture of an image description (of this type or one derived from it).
    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // Throws Error for a description of another kind or no parent; none when the layer has no container or
    // the texture is not there.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

    // The keywords and blend integers of one pass of a mode on a material (nothing for a mode outside the
    // table).
    static void ApplyBlendSettings(platform::Material& material, const ImageBlend::PassSettings& pass);
};

const EnumInfo& DescribeEnum(ImageBlendMode);

}  // namespace player
