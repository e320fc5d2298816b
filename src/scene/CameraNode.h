#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/Layer.h"
#include "scene/TransformNodeInstance.h"

namespace player {

using LayerList = std::vector<std::shared_ptr<Layer>>;

// The scene camera: not an engine camera but the top group of the scene, "Camera", whose container for each
// layer ("camera", under the layer's root) holds every object's container for that layer. Moving or
// zooming it moves and scales those containers, each by its layer's influence: parallax.
class CameraNode : public TransformNodeInstance {
public:
    struct LayerInfluence {
        platform::Ref<platform::Object> root;
        float influence = 1.0f;
    };

    // Holds the scene's layer list itself (the same object as the scene's).
    CameraNode(const std::shared_ptr<TransformNodeInstance>& parent, std::shared_ptr<LayerList> layers);

    std::shared_ptr<LayerList> layers;
    std::optional<std::map<std::string, float>> influences;
    std::vector<LayerInfluence> influenceList;

    // None for a name that is not a layer of the scene; otherwise the container, under the layer's root.
    platform::Object* GetOrAdd(const std::string& layer) override;
    void SetInfluence(const std::string& layer, float influence);
    float GetInfluence(const std::string& layer) const;
    // Every layer back at the camera's place, then the named ones moved by the offset times their influence.
    void Shake(const std::vector<std::string>& layerNames, float x, float y);
    void Destroy() override;

protected:
    // The full position, then the influenced layers at influence × (x, y); the influence is not clamped.
    void ApplyPosition() override;
    // The full scale, then the influenced layers at 1 + (s − 1) × influence clamped to [0, 1].
    void ApplyScale() override;
};

}  // namespace player
