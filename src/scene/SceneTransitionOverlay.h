#pragma once

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Texture.h"

namespace player {

// The full-screen rectangle scene transitions are drawn through: a 2 × 2 rectangle around its object's
// origin (the object's placement and camera make it cover the screen) with one material of a transition
// shader, fed the picture of the old scene, optionally the new one, the shader's values and a progress. It
// knows nothing of transitions; the scene transition module drives it.
//
// Every operation but SetOverlayVisible first makes sure the rectangle and the material exist (Init). The
// rectangle and the material are made once and kept; a new shader only replaces the material's shader.
class SceneTransitionOverlay : public platform::Behaviour {
public:
    std::shared_ptr<platform::Shader> _shader;  // set up with the scene; needed before anything draws
    // The property that receives the progress: "_k" unless UseShader names another. (Taken at
    // construction rather than at start, so that a start after UseShader cannot undo it.)
    int progressPropertyId = platform::Shader::PropertyToID("_k");
    platform::Ref<platform::MeshRenderer> meshRenderer;
    // Whether the material has a texture property "_ToTexture": the transitions then feed it the live scene.
    bool hasToTexture = true;
    std::shared_ptr<platform::Material> material;

    void Init();
    // The named property receives the progress; the shader replaces the current one only when it differs.
    void UseShader(std::shared_ptr<platform::Shader> shader, const std::string& progressProperty);
    void SetTexture(const std::string& name, std::shared_ptr<platform::Texture> texture);  // "_" name "Tex"
    void SetVector(const std::string& name, platform::Vector4 value);                      // "_" name
    void SetFloat(const std::string& name, float value);                                   // "_" name
    // "_MainTex" and "ratio" (its width over its height); none: the black texture, "ratio" unchanged.
    void SetFromTexture(std::shared_ptr<platform::Texture> picture);
    // "_ToTexture"; none: the black texture.
    void SetToTexture(std::shared_ptr<platform::Texture> picture);
    // The progress property, clamped to [0, 1].
    void SetProgress(float t);
    void SetOverlayVisible(bool visible);

protected:
    void Start() override;
};

}  // namespace player
