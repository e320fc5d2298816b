/*
 * Draws a scene transition as one quad with one material, both built on first use. Init may run
 * any number of times: it creates what is absent and otherwise applies the current shader again,
 * so the setters also work before Start. UseShader picks the shader and its progress property, the
 * setters fill in values, and SetProgress drives the effect.
 */
#include "scene/SceneTransitionOverlay.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "scene/QuadMesh.h"

namespace player {

void SceneTransitionOverlay::Start() {
    // Without a shader nothing is built here; the first other call that runs Init does it.
    if (_shader) Init();
}

void SceneTransitionOverlay::Init() {
    if (!meshRenderer) {
        object()->AddComponent<platform::MeshFilter>()->SetSharedMesh(QuadMesh::Create(2, 2, {0.5f, 0.5f}, {0, 0}, {1, 1}));
        meshRenderer = platform::Ref<platform::MeshRenderer>(object()->AddComponent<platform::MeshRenderer>());
    }
    if (!material) {
        material = platform::Material::Create(_shader);
        meshRenderer->SetSharedMaterial(material);
    } else {
        material->SetShader(_shader);
    }
    // The names depend on the shader just applied, so the flag is worked out again on every Init.
    auto names = material->GetTexturePropertyNames();
    hasToTexture = std::find(names.begin(), names.end(), "_ToTexture") != names.end();
}

void SceneTransitionOverlay::UseShader(std::shared_ptr<platform::Shader> shader, const std::string& progressProperty) {
    Init();
    progressPropertyId = platform::Shader::PropertyToID(progressProperty);
    if (shader == _shader) return;
    _shader = std::move(shader);
    // The first Init made sure a material exists; this one puts the new shader on it and refreshes
    // hasToTexture.
    Init();
}

void SceneTransitionOverlay::SetTexture(const std::string& name, std::shared_ptr<platform::Texture> texture) {
    Init();
    material->SetTexture("_" + name + "Tex", std::move(texture));
}

void SceneTransitionOverlay::SetVector(const std::string& name, platform::Vector4 value) {
    Init();
    material->SetVector("_" + name, value);
}

void SceneTransitionOverlay::SetFloat(const std::string& name, float value) {
    Init();
    material->SetFloat("_" + name, value);
}

void SceneTransitionOverlay::SetFromTexture(std::shared_ptr<platform::Texture> picture) {
    Init();
    if (!picture) {
        material->SetMainTexture(platform::Texture2D::blackTexture());
        return;
    }
    // Read before the picture is moved away on the next line. A 1920 × 1080 picture gives about
    // 1.78.
    float ratio = static_cast<float>(picture->width()) / static_cast<float>(picture->height());
    material->SetMainTexture(std::move(picture));
    material->SetFloat("ratio", ratio);
}

void SceneTransitionOverlay::SetToTexture(std::shared_ptr<platform::Texture> picture) {
    Init();
    material->SetTexture("_ToTexture", picture ? std::move(picture) : platform::Texture2D::blackTexture());
}

void SceneTransitionOverlay::SetProgress(float t) {
    Init();
    material->SetFloat(progressPropertyId, std::clamp(t, 0.0f, 1.0f));
}

void SceneTransitionOverlay::SetOverlayVisible(bool visible) { object()->SetActive(visible); }

}  // namespace player
