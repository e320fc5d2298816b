#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "scene/INodeFactory.h"
#include "scene/NodeDescription.h"
#include "scene/TransformNodeInstance.h"

namespace player {

class NativeVideoPlayer;

// The node kind of videos: one video shown as a flat rectangle on one layer, through a NativeVideoPlayer,
// drawn with `_shader` and optionally masked by a second half of each frame. The description is what the
// `Video` command builds and what content stores. The video is asked for as a resource: its bytes when it
// loops (VideoBytesLoader), else a place to open when the file provider has one (VideoFileLoader).
//
// The node exists before its video is ready; it gets its mesh and renderer only then (the rectangle is
// sized from the frame when `w` or `h` is automatic), and stays empty if the video never becomes ready.
class VideoNode : public NodeKind<VideoNode> {
public:
    // Where a frame keeps its alpha mask, if it has one. Stored as an integer.
    enum class SeparateAlpha : int32_t { Interleaved = 0, AlphaOnRight = 1, AlphaOnBottom = 2 };

    class Description : public NodeDescription {
    public:
        std::string path;
        std::optional<std::string> layer;
        bool loop = false;
        float x = 0.0f;  // left edge, or the centre when w is automatic (below 0.01)
        float y = 0.0f;  // bottom edge, or the centre when h is automatic
        float w = 0.0f;
        float h = 0.0f;
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
        float a = 1.0f;
        SeparateAlpha separateAlpha = SeparateAlpha::Interleaved;
        PLAYER_RECORD(Description)
    };

    // Offers "_SrcBlend", "_DstBlend", "_BlendOp", "SEPARATE_ALPHA" with "_AlphaOffset", and "_Saturation";
    // none: our VideoShader.
    std::shared_ptr<platform::Shader> _shader;

    void PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) override;
    // None for a description of another kind, a layer without a container, a video that was not loaded, or
    // a load that fails (then nothing it made is left behind).
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

    // Run once by the player (ready, closed before that, or a failed load): shows the frame texture on a
    // quad, sized and placed from the description. Nothing without a texture or without the object.
    static void OnVideoLoad(const NativeVideoPlayer& player, platform::Object* object,
                            const std::shared_ptr<platform::Material>& material,
                            const Description& description);
};

const EnumInfo& DescribeEnum(VideoNode::SeparateAlpha);

}  // namespace player
