/*
 * Builds the objects of the scene transitions and of the timed choices. BuildSceneTransitions
 * makes a holder with a camera and a root for the overlays under it, gives the module on the
 * holder its scene, root and four overlays, and switches the overlays off. The camera's mask and
 * the overlays have to use the same layer, and OverlayFit keeps the root scaled to the camera's
 * view while it runs.
 */
#include "app/screens/TransitionsSetup.h"

#include "app/screens/Scene2DSetup.h"
#include "flow/QTE.h"
#include "platform/core/Object.h"
#include "platform/graphics/Camera.h"
#include "scene/Scene2D.h"
#include "scene/SceneTransitionOverlay.h"
#include "transitions/SceneTransitions.h"
#include "transitions/TransitionShaders.h"

namespace player::app {

namespace {

// Keeps the overlays' 2 × 2 rectangles filling the overlay camera's view, whose height is two units,
// whatever the window's shape.
class OverlayFit : public platform::Behaviour {
public:
    OverlayFit(platform::Camera* camera) : camera_(camera) {}

protected:
    // The camera sees 2 units in height and 2 × aspect in width, so scaling the root's x by the
    // aspect fits all overlays under it at once: at an aspect of 0.5625 a width of 2 becomes
    // 1.125. If the camera is gone, the last scale stays.
    void LateUpdate() override {
        if (platform::Camera* camera = camera_.get()) object()->transform().SetLocalScale({camera->aspect(), 1, 1});
    }

private:
    platform::Ref<platform::Camera> camera_;
};

platform::Ref<SceneTransitionOverlay> MakeOverlay(platform::Object* root, const char* name,
                                                  std::shared_ptr<platform::Shader> shader) {
    platform::Object* object = platform::Object::Create(name, root);
    object->SetLayer(kTransitionOverlayLayer);
    auto* overlay = object->AddComponent<SceneTransitionOverlay>();
    overlay->_shader = std::move(shader);
    return platform::Ref<SceneTransitionOverlay>(overlay);
}

}  // namespace

void BuildSceneTransitions() {
    TransitionShaders::RegisterAll();
    platform::Object* holder = platform::Object::Create("SceneTransitions");
    platform::Object* cameraObject = platform::Object::Create("TransitionCamera", holder);
    cameraObject->transform().SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    camera->SetOrthographicSize(1);
    camera->SetCullingMask(1 << kTransitionOverlayLayer);
    // Nothing is cleared, as the overlays go over the scene already drawn.
    camera->SetClearFlags(platform::CameraClearFlags::Nothing);
    camera->SetDepth(kTransitionCameraDepth);

    platform::Object* root = platform::Object::Create("Overlays", holder);
    root->SetLayer(kTransitionOverlayLayer);
    root->AddComponent<OverlayFit>(camera);

    auto* module = holder->AddComponent<SceneTransitions>();
    // The scene is looked up once, here, so it has to be built before this.
    module->_scene2D = platform::Ref<Scene2D>(Scene2D::instance());
    module->_root = platform::Ref<platform::Transform>(&root->transform());
    module->_fadeTransition = MakeOverlay(root, "Fade", TransitionShaders::Fade());
    module->_maskTransition = MakeOverlay(root, "Mask", TransitionShaders::Mask());
    module->_blendTransition = MakeOverlay(root, "Blend", TransitionShaders::Blend());
    module->_shaderTransition = MakeOverlay(root, "Shader", nullptr);  // each command brings its shader
    for (platform::Transform* overlay : root->transform().children()) overlay->object()->SetActive(false);
}

void BuildTimedChoices() { platform::Object::Create("QTE")->AddComponent<QTE>(); }

}  // namespace player::app
