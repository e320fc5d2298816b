/*
 * Builds the object tree for the 2D scene: a root transform, three cameras made by one helper, the
 * Scene2D component that is given references to them, and one object carrying the node components.
 * The cameras and root are created first because the component's fields point at them.
 */
#include "app/Scene2DSetup.h"

#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/graphics/Camera.h"
#include "scene/Scene2D.h"
#include "scene/nodes/AnchorNode.h"
#include "scene/nodes/BreathNode.h"
#include "scene/nodes/CameraAlphaNode.h"
#include "scene/nodes/DragonbonesAnchorNode.h"
#include "scene/nodes/ImageNode.h"
#include "scene/nodes/ParticlesNode.h"
#include "scene/nodes/SequenceNode.h"
#include "scene/nodes/TextNode.h"
#include "scene/nodes/TransformNode.h"
#include "scene/nodes/VariantsNode.h"
#include "scene/shaders/SceneShaders.h"

namespace player::app {

namespace {

// Orthographic, one world unit per screen pixel, looking at the origin where the layers centre the canvas.
platform::Camera* MakeCamera(const char* name, platform::Object* parent, int cullingMask, platform::Color background) {
    platform::Object* object = platform::Object::Create(name, parent);
    // Pulled back along z so that layers around z 0 lie in front of the camera; the far plane set
    // below leaves room for content far behind them.
    object->transform().SetLocalPosition({0, 0, -100});
    auto* camera = object->AddComponent<platform::Camera>();
    // The orthographic size is half the visible height, so a screen 1080 pixels high gives 540 and
    // shows 1080 units. The height is read once here; a later change of screen size does not reach
    // the camera through this code.
    camera->SetOrthographicSize(static_cast<float>(platform::Screen::height()) / 2.0f);
    camera->SetFarClipPlane(100000.0f);
    camera->SetCullingMask(cullingMask);
    camera->SetClearFlags(platform::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(background);
    return camera;
}

}  // namespace

void BuildScene2D() {
    platform::Object* scene = platform::Object::Create("Scene2D");
    platform::Object* root = platform::Object::Create("Root", scene);
    // Every layer bit except the imposter's. The main and scene render cameras use this mask and
    // the imposter camera its exact complement, so no layer is drawn by both groups.
    const int everything = ~(1 << kImposterRenderLayer);

    platform::Camera* main = MakeCamera("MainCamera", scene, everything, {0, 0, 0, 1});
    main->SetMain(true);
    // These two draw only when asked to.
    platform::Camera* imposter = MakeCamera("ImposterCamera", scene, 1 << kImposterRenderLayer, {0, 0, 0, 0});
    // The camera's own object goes on the imposter layer too; the culling mask alone decides what
    // it draws. Its background has alpha 0, so texels nothing covers stay transparent, while the
    // other two cameras clear to opaque black.
    imposter->object()->SetLayer(kImposterRenderLayer);
    imposter->SetEnabled(false);
    platform::Camera* sceneRender = MakeCamera("SceneRenderCamera", scene, everything, {0, 0, 0, 1});
    sceneRender->SetEnabled(false);

    auto* module = scene->AddComponent<Scene2D>();
    // These fields are filled after AddComponent has returned, so code that runs inside that call
    // cannot rely on them.
    module->_root = platform::Ref<platform::Transform>(&root->transform());
    module->_mainCamera = platform::Ref<platform::Camera>(main);
    module->_imposterRenderCamera = platform::Ref<platform::Camera>(imposter);
    module->_sceneRenderCamera = platform::Ref<platform::Camera>(sceneRender);

    // One shared object holds the node components. Only the image and breath nodes are given a
    // shader here.
    platform::Object* kinds = platform::Object::Create("NodeKinds", scene);
    kinds->AddComponent<TransformNode>();
    kinds->AddComponent<VariantsNode>();
    kinds->AddComponent<AnchorNode>();
    kinds->AddComponent<ImageNode>()->_shader = SceneShaders::Image();
    kinds->AddComponent<SequenceNode>();
    kinds->AddComponent<DragonbonesAnchorNode>();
    kinds->AddComponent<CameraAlphaNode>();
    kinds->AddComponent<BreathNode>()->_shader = SceneShaders::Breath();
    kinds->AddComponent<TextNode>();
    kinds->AddComponent<ParticlesNode>();
}

}  // namespace player::app
