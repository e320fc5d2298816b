/*
 * Builds the 2D scene's object tree in code: a root, the cameras, the Scene2D module and one
 * object carrying the node kinds as components. MakeCamera() gives the cameras the same place and
 * scale, so they differ in the layers they draw and in their background. BuildScene2D() hands
 * cameras and shaders over by setting fields, so each camera is made before the component that
 * refers to it.
 */
#include "app/screens/Scene2DSetup.h"

#include "app/screens/StoryScreen.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/dragonbones/DragonBonesShader.h"
#include "platform/graphics/Camera.h"
#include "scene/Scene2D.h"
#include "scene/nodes/AnchorNode.h"
#include "scene/nodes/BreathNode.h"
#include "scene/nodes/CameraAlphaNode.h"
#include "scene/nodes/DragonbonesAnchorNode.h"
#include "scene/nodes/DragonbonesNode.h"
#include "scene/nodes/DragonbonesSkinNode.h"
#include "scene/nodes/DragonbonesTagsNode.h"
#include "scene/nodes/DragonbonesVariantsNode.h"
#include "scene/nodes/ImageNode.h"
#include "scene/nodes/ImageScrollNode.h"
#include "scene/nodes/ParticlesNode.h"
#include "scene/nodes/SequenceNode.h"
#include "scene/nodes/TextNode.h"
#include "scene/nodes/TransformNode.h"
#include "scene/nodes/VariantsNode.h"
#include "scene/nodes/VideoNode.h"
#include "scene/shaders/ObjectTransitionShaders.h"
#include "scene/shaders/SceneShaders.h"
#include "scene/shaders/VideoShader.h"

namespace player::app {

namespace {

// Orthographic, one world unit per screen pixel, looking at the origin where the layers centre the canvas.
platform::Camera* MakeCamera(const char* name, platform::Object* parent, int cullingMask, platform::Color background) {
    platform::Object* object = platform::Object::Create(name, parent);
    object->transform().SetLocalPosition({0, 0, -100});
    auto* camera = object->AddComponent<platform::Camera>();
    // The orthographic size is half the height in view: a screen 1920 high gives 960, so 1920
    // units span 1920 pixels. The height is read once, when the camera is made.
    camera->SetOrthographicSize(static_cast<float>(platform::Screen::height()) / 2.0f);
    // From z = -100 the view reaches to z = 99900, which bounds how far back a layer may lie.
    camera->SetFarClipPlane(100000.0f);
    camera->SetCullingMask(cullingMask);
    // The background's alpha matters: 0 leaves uncovered pixels transparent, as for the imposter
    // and hit-test cameras, while the others clear to opaque black.
    camera->SetClearFlags(platform::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(background);
    return camera;
}

}  // namespace

// Each call makes a whole new tree with its own main camera; nothing here looks for an earlier
// one.
void BuildScene2D() {
    platform::Object* scene = platform::Object::Create("Scene2D");
    platform::Object* root = platform::Object::Create("Root", scene);
    // The imposters, the transitions' overlays, the story screen and the DragonBones hit test each have a
    // camera of their own.
    const int everything = ~(1 << kImposterRenderLayer) & ~(1 << kTransitionOverlayLayer) & ~(1 << kUiRenderLayer) &
                           ~(1 << kDragonBonesHitTestLayer);

    // A camera draws the layers whose bits are set in its mask. A further layer with a camera of
    // its own has to be cleared from `everything` too, or the main and scene render cameras would
    // draw its objects as well.
    platform::Camera* main = MakeCamera("MainCamera", scene, everything, {0, 0, 0, 1});
    main->SetMain(true);
    // These two draw only when asked to.
    platform::Camera* imposter = MakeCamera("ImposterCamera", scene, 1 << kImposterRenderLayer, {0, 0, 0, 0});
    imposter->object()->SetLayer(kImposterRenderLayer);
    imposter->SetEnabled(false);
    platform::Camera* sceneRender = MakeCamera("SceneRenderCamera", scene, everything, {0, 0, 0, 1});
    sceneRender->SetEnabled(false);

    // The fields are set after AddComponent() returns, so nothing Scene2D does while being added
    // can rely on them.
    auto* module = scene->AddComponent<Scene2D>();
    module->_root = platform::Ref<platform::Transform>(&root->transform());
    module->_mainCamera = platform::Ref<platform::Camera>(main);
    module->_imposterRenderCamera = platform::Ref<platform::Camera>(imposter);
    module->_sceneRenderCamera = platform::Ref<platform::Camera>(sceneRender);
    // Object transitions fade through this one and find the others by name.
    ObjectTransitionShaders::RegisterAll();
    module->_objectFadeShader = ObjectTransitionShaders::Fade();

    platform::Object* kinds = platform::Object::Create("NodeKinds", scene);
    kinds->AddComponent<TransformNode>();
    kinds->AddComponent<VariantsNode>();
    kinds->AddComponent<AnchorNode>();
    // The scrolling kind below holds a reference to this component, so the image kind has to be
    // added first.
    auto* images = kinds->AddComponent<ImageNode>();
    images->_shader = SceneShaders::Image();
    auto* scrolls = kinds->AddComponent<ImageScrollNode>();
    scrolls->_imageNode = platform::Ref<ImageNode>(images);
    scrolls->_shader = SceneShaders::ImageScroll();
    kinds->AddComponent<SequenceNode>();
    kinds->AddComponent<DragonbonesAnchorNode>();
    kinds->AddComponent<CameraAlphaNode>();
    kinds->AddComponent<BreathNode>()->_shader = SceneShaders::Breath();
    kinds->AddComponent<TextNode>();
    kinds->AddComponent<VideoNode>()->_shader = VideoShader::Get();

    // DragonBones characters: their shader, and the camera of their one-pixel hit tests, which draws only
    // its own render layer into a transparent pixel when a node asks.
    platform::Camera* hitTest = MakeCamera("DragonBonesHitTestCamera", scene, 1 << kDragonBonesHitTestLayer, {0, 0, 0, 0});
    hitTest->object()->SetLayer(kDragonBonesHitTestLayer);
    // Disabled like the imposter and scene render cameras, so it takes no part in normal frames;
    // the DragonBones kind gets a reference to it for its tests.
    hitTest->SetEnabled(false);
    auto* dragonbones = kinds->AddComponent<DragonbonesNode>();
    dragonbones->_shader = platform::dragonbones::DragonBonesShader();
    dragonbones->_hitTestCamera = platform::Ref<platform::Camera>(hitTest);
    kinds->AddComponent<DragonbonesSkinNode>();
    kinds->AddComponent<DragonbonesVariantsNode>();
    kinds->AddComponent<DragonbonesTagsNode>();
    kinds->AddComponent<ParticlesNode>();
}

}  // namespace player::app
