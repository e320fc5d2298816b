#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/RenderTexture.h"
#include "scene/TransformNodeInstance.h"

namespace player {

class SceneObject;

// An object drawn once, layer by layer, into pictures shown on flat quads with copies of one material, so a
// transition drives one float ("_k") instead of the object's many nodes. The imposter owns its material
// copies, quads and render textures; Destroy gives the textures back.
class Imposter {
public:
    // Draws `object` through `camera` (which must draw only its own render layer, onto a transparent
    // background). Nothing drawable (no layers, no bounds, a projection under a pixel) leaves the imposter
    // without quads for that layer or at all.
    Imposter(const std::string& objectId, SceneObject& object, const std::shared_ptr<platform::Material>& material,
             platform::Camera* camera);
    ~Imposter();
    Imposter(const Imposter&) = delete;
    Imposter& operator=(const Imposter&) = delete;

    std::shared_ptr<TransformNodeInstance> imposterNode;
    std::optional<std::vector<std::shared_ptr<platform::Material>>> materials;
    std::vector<std::shared_ptr<platform::RenderTexture>> renderTextures;
    int progressProperty = -1;

    // "_k" on every material, clamped to [0, 1].
    void SetProgress(float t);
    void SetDepth(float z);
    void Destroy();
};

}  // namespace player
