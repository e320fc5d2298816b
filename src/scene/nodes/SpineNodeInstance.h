#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Material.h"
#include "platform/spine/SkeletonAnimation.h"
#include "scene/SceneNode.h"
#include "scene/nodes/SpineNode.h"

namespace player {

class TransformNodeInstance;

// The node of one Spine character: its skeleton object (a SkeletonAnimation under the layer object) and its
// own copies of the page materials, which tints change (so two nodes of one skeleton tint apart). Runtime
// failures are written to the log as information and the node goes on.
class SpineNodeInstance : public SceneNode {
public:
    SpineNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, platform::spine::SkeletonAnimation* animation,
                      std::shared_ptr<SpineNode::Description> description,
                      std::vector<std::shared_ptr<platform::Material>> materials);
    ~SpineNodeInstance() override;

    platform::Ref<platform::spine::SkeletonAnimation> skeletonAnimation;
    std::shared_ptr<SpineNode::Description> description;
    // The track-0 entry the last Animate set, or none.
    std::shared_ptr<platform::spine::TrackEntry> currentEntry;
    bool saturationEnabled = false;
    // The node's copies of every page material of every atlas, in atlas and page order.
    std::vector<std::shared_ptr<platform::Material>> materials;

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // On the description's own layer only: every material's colour takes the tint's red, green and blue
    // (its own alpha kept) and "_Saturation" the saturation; "SATURATION" goes on the first time the
    // saturation differs from 1 by more than 0.001, and stays on.
    void SetLayerTint(const std::string& layer, platform::Color color, float saturation) override;
    // Empty name: every track stops. Otherwise, for an animation the skeleton has: t < 0 loops it on track 0
    // in real time; t in 0..1 shows that point of it on a frozen track-0 entry.
    void Animate(const std::string& animation, float t) override;
    // The renderer's world bounds while the skeleton is shown.
    bool GetBounds(platform::Bounds& bounds) override;
    bool HitTest(platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Destroy() override;

    // Starts the animation on the track with the mix duration and speed (`weight` is not applied: tracks
    // play at full weight). A looping animation already on that track only takes the new settings.
    void PlayTrack(const std::string& animation, int track, float weight, float speed, float mix, bool loop);
    // Switches the skeleton's skin by name, then ForceApply.
    void SetSkin(const std::string& skin);
    // Slots back to their setup pose, the tracks applied, a step of 0.001 s and the mesh rebuilt, so a new
    // skin or animation shows in this frame.
    void ForceApply();

private:
    bool HasAnimation(const std::string& name) const;
    // The current entry while it is still the one on track 0.
    std::shared_ptr<platform::spine::TrackEntry> LiveCurrentEntry() const;
};

}  // namespace player
