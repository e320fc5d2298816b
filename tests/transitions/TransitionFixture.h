/*
 * Builds the transition module's objects in code for each test, then lets the test play chapters
 * on them and ask which overlays are active. SetUp works on the cameras and scene of the base
 * fixture, so the base has to run first. Loading goes through static calls on Scene2D and Engine,
 * so each PlayStates replaces the chapter of the one before, while the overlays and their
 * materials stay the same for the whole test.
 */
#pragma once

// The 2D scene fixture with the scene transition module set up as the player sets it up: four overlays on
// a render layer of their own, drawn by a camera above the scene's and never by the scene-render camera,
// and the flow module, so that chapters can jump between states.

#include "commands/FlowCommands.h"
#include "commands/TransitionCommands.h"
#include "flow/General.h"
#include "scene/SceneFixture.h"
#include "scene/SceneTransitionOverlay.h"
#include "transitions/SceneTransitions.h"
#include "transitions/TransitionShaders.h"

namespace transitiontest {

using namespace player;
using namespace scenetest;

// Used as a bit in the culling masks; scene objects have to stay off this layer, or the main
// camera would not draw them.
constexpr int kOverlayLayer = 29;

class TransitionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        TransitionShaders::RegisterAll();
        // Clears the one bit and leaves the cameras' other layers as they were.
        mainCamera->SetCullingMask(mainCamera->cullingMask() & ~(1 << kOverlayLayer));
        renderCamera->SetCullingMask(renderCamera->cullingMask() & ~(1 << kOverlayLayer));
        platform::Object::Create("Flow")->AddComponent<General>();

        platform::Object* holder = platform::Object::Create("SceneTransitions");
        platform::Object* root = platform::Object::Create("Overlays", holder);
        root->SetLayer(kOverlayLayer);
        // The 2 × 2 rectangles fill a camera two units high.
        root->transform().SetLocalScale({static_cast<float>(kWidth) / kHeight, 1, 1});
        platform::Object* cameraObject = platform::Object::Create("OverlayCamera", holder);
        // Set back along z so that the overlays at z 0 lie in front of the camera.
        cameraObject->transform().SetLocalPosition({0, 0, -10});
        overlayCamera = cameraObject->AddComponent<platform::Camera>();
        // The orthographic size is half the height, so the view is two units high.
        overlayCamera->SetOrthographicSize(1);
        overlayCamera->SetCullingMask(1 << kOverlayLayer);
        // Clearing would wipe out the scene drawn before it, which has to stay visible through
        // half-transparent overlays.
        overlayCamera->SetClearFlags(platform::CameraClearFlags::Nothing);
        overlayCamera->SetDepth(1);

        transitions = holder->AddComponent<SceneTransitions>();
        transitions->_scene2D = platform::Ref<Scene2D>(scene);
        transitions->_root = platform::Ref<platform::Transform>(&root->transform());
        transitions->_fadeTransition = Overlay(root, "Fade", TransitionShaders::Fade());
        transitions->_maskTransition = Overlay(root, "Mask", TransitionShaders::Mask());
        transitions->_blendTransition = Overlay(root, "Blend", TransitionShaders::Blend());
        // Has no shader of its own, as that depends on the command being played.
        transitions->_shaderTransition = Overlay(root, "Shader", nullptr);
    }

    platform::Ref<SceneTransitionOverlay> Overlay(platform::Object* root, const char* name,
                                                  std::shared_ptr<platform::Shader> shader) {
        platform::Object* o = platform::Object::Create(name, root);
        // Set on each overlay as well as on the root, since the camera selects objects by their
        // own layer.
        o->SetLayer(kOverlayLayer);
        auto* overlay = o->AddComponent<SceneTransitionOverlay>();
        overlay->_shader = std::move(shader);
        return platform::Ref<SceneTransitionOverlay>(overlay);
    }

    // Several states of commands, played from the first.
    void PlayStates(std::vector<std::shared_ptr<LayerDescription>> layers, DescriptionList descriptions,
                    std::vector<std::shared_ptr<Chapter::CommandState>> states) {
        // The canvas, layers and descriptions are in place before the chapter is loaded, because
        // its commands refer to them by name.
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(std::move(layers));
        Scene2D::SetDescriptions(std::move(descriptions), nullptr);
        auto chapter = std::make_shared<Chapter>();
        chapter->states = std::move(states);
        Engine::SetChapter(chapter, nullptr);
        Engine::Load(std::nullopt, nullptr);
    }

    static std::shared_ptr<Jump> JumpTo(std::string state, float time) {
        // The name is built before state is moved from; the other way round it could lose the
        // state's part.
        auto j = At<Jump>("jump-" + state, time);
        j->nextID = std::move(state);
        return j;
    }

    // The overlays that are showing.
    std::vector<SceneTransitionOverlay*> Shown() const {
        // Listed in a fixed order, fade, mask, blend, shader, and judged by each object's own
        // active flag.
        std::vector<SceneTransitionOverlay*> shown;
        for (auto* o : {transitions->_fadeTransition.get(), transitions->_maskTransition.get(),
                        transitions->_blendTransition.get(), transitions->_shaderTransition.get()})
            if (o->object()->activeSelf()) shown.push_back(o);
        return shown;
    }

    SceneTransitions* transitions = nullptr;
    platform::Camera* overlayCamera = nullptr;
};

}  // namespace transitiontest
