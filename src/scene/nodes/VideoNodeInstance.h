#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Material.h"
#include "scene/SceneNode.h"
#include "scene/nodes/VideoNode.h"

namespace player {

class NativeVideoPlayer;
class TransformNodeInstance;

// The node of one video: its object (a quad once the video is ready), its material and its player. Hiding
// it pauses the video, showing it plays on; removing it ends the object and closes the player.
class VideoNodeInstance : public SceneNode {
public:
    VideoNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, std::shared_ptr<VideoNode::Description> description,
                      platform::Object* object, std::shared_ptr<platform::Material> material,
                      std::shared_ptr<NativeVideoPlayer> player);
    ~VideoNodeInstance() override;

    std::shared_ptr<VideoNode::Description> description;
    platform::Ref<platform::Object> nodeObject;
    std::shared_ptr<platform::Material> material;
    std::shared_ptr<NativeVideoPlayer> player;

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // For the description's own layer only: colour tint × the description's colour moved toward its luma by
    // the saturation (the material's alpha kept), and "_Saturation" the saturation.
    void SetLayerTint(const std::string& layer, platform::Color tint, float saturation) override;
    // The renderer's world bounds, true while shown; false (a zero box) before the video is ready.
    bool GetBounds(platform::Bounds& bounds) override;
    bool HitTest(platform::Vector2 point) override;
    void Destroy() override;
};

}  // namespace player
