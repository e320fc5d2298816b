#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Material.h"
#include "scene/SceneNode.h"
#include "scene/nodes/ImageNode.h"

namespace player {

class TransformNodeInstance;

// The node of one image: its sprite object (and the second blend pass as the child "<id>_add_blend"), tinted
// per layer with saturation, hit pixel-exactly by its alpha. Other node kinds swap its shader
// (ReplaceShader) and drive its materials (GetMaterials) directly.
class ImageNodeInstance : public SceneNode {
public:
    using MaterialList = std::vector<std::shared_ptr<platform::Material>>;

    ImageNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, platform::Object* nodeObject,
                      std::shared_ptr<ImageNode::Description> description);
    ~ImageNodeInstance() override;

    platform::Ref<platform::Object> nodeObject;
    std::shared_ptr<ImageNode::Description> description;
    bool saturationEnabled = false;

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // For the description's own layer only: every material's colour becomes tint × the description's colour
    // moved toward its luma by the saturation (alpha kept), and "_Saturation" the saturation. "SATURATION"
    // is switched on the first time the saturation differs from 1 and never off.
    void SetLayerTint(const std::string& layer, platform::Color tint, float saturation) override;
    // The world bounds of the image's own sprite (not the second pass); true while the image is shown.
    bool GetBounds(platform::Bounds& bounds) override;
    // Inside the image's rectangle and over a texel with any alpha.
    bool HitTest(platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Destroy() override;

    // A new material of `newShader` on the image and each direct child, with the old one's keywords and blend
    // integers; the list of GetMaterials is made again next time.
    void ReplaceShader(const std::shared_ptr<platform::Shader>& newShader);
    // The materials of the image's renderer and its direct children's, the same list until ReplaceShader or
    // Destroy.
    std::shared_ptr<MaterialList> GetMaterials();

private:
    std::shared_ptr<MaterialList> materials_;
};

}  // namespace player
