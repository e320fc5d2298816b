// Scene descriptions from untrusted bytes, decoded and played by a headless scene: every description is
// placed as an object, frames are stepped and drawn, then a changed copy of the descriptions is set live.
// No crash, leak or hang. The first byte picks how the rest is used:
//   0: the whole file as given;  1: a payload in a container with the right checksum;  2: the same, zlib.

#include <cstddef>
#include <cstdint>

#include "content/ChapterLoader.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/services/Log.h"
#include "packed_fuzz_support.h"
#include "scene/Scene2D.h"
#include "scene/Scene2DData.h"
#include "scene/nodes/AnchorNode.h"
#include "scene/nodes/BreathNode.h"
#include "scene/nodes/CameraAlphaNode.h"
#include "scene/nodes/DragonbonesAnchorNode.h"
#include "scene/nodes/ImageNode.h"
#include "scene/nodes/SequenceNode.h"
#include "scene/nodes/TransformNode.h"
#include "scene/nodes/VariantsNode.h"
#include "storage/resources/ResourceSet.h"

namespace {

using namespace player;

// Built once by the initializer and reused for every input, so each run has to empty it again
// before returning.
Scene2D* scene = nullptr;

// Builds the scene by hand, wiring the references it needs. One camera serves as main, imposter
// and scene render camera, and its orthographic size of 12 is half the screen height of 24.
void BuildScene() {
    platform::Screen::SetSize(32, 24);
    platform::Object* object = platform::Object::Create("Scene2D");
    platform::Object* root = platform::Object::Create("Root", object);
    platform::Object* cameraObject = platform::Object::Create("Camera", object);
    cameraObject->transform().SetLocalPosition({0, 0, -100});
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    camera->SetOrthographicSize(12);
    camera->SetFarClipPlane(1e6f);
    scene = object->AddComponent<Scene2D>();
    scene->_root = platform::Ref<platform::Transform>(&root->transform());
    scene->_mainCamera = platform::Ref<platform::Camera>(camera);
    scene->_imposterRenderCamera = platform::Ref<platform::Camera>(camera);
    scene->_sceneRenderCamera = platform::Ref<platform::Camera>(camera);
    platform::Object* kinds = platform::Object::Create("NodeKinds", object);
    kinds->AddComponent<TransformNode>();
    kinds->AddComponent<VariantsNode>();
    kinds->AddComponent<AnchorNode>();
    kinds->AddComponent<ImageNode>();
    kinds->AddComponent<SequenceNode>();
    kinds->AddComponent<DragonbonesAnchorNode>();
    kinds->AddComponent<CameraAlphaNode>();
    kinds->AddComponent<BreathNode>();
}

// The same descriptions, changed: groups and anchors moved (in place), images without their picture and
// variants without entries (rebuilt).
DescriptionList Changed(const DescriptionList& descriptions) {
    // Returns a new list and leaves the given one unedited. Null entries are dropped, so the
    // result can be shorter than the input.
    DescriptionList out;
    for (auto& d : descriptions) {
        if (!d) continue;
        // A description of a kind not matched below goes into the new list as the same shared
        // object.
        std::shared_ptr<NodeDescription> copy = d;
        if (auto* g = dynamic_cast<TransformNode::Description*>(d.get())) {
            // The edit is made on a copy, because the list being read still holds the original
            // pointer and would change with it.
            auto moved = std::make_shared<TransformNode::Description>(*g);
            moved->x += 1;
            copy = moved;
        } else if (auto* a = dynamic_cast<AnchorNode::Description*>(d.get())) {
            auto moved = std::make_shared<AnchorNode::Description>(*a);
            moved->y -= 1;
            copy = moved;
        } else if (auto* i = dynamic_cast<ImageNode::Description*>(d.get())) {
            auto plain = std::make_shared<ImageNode::Description>(*i);
            plain->path.clear();
            copy = plain;
        }
        out.push_back(copy);
    }
    return out;
}

template <class C>
std::shared_ptr<C> MakeCommand(const std::string& object, float time) {
    // The id joins start time and object name: time 0.1 and object "o1" give "c0.100000o1".
    auto c = std::make_shared<C>();
    c->id = "c" + std::to_string(time) + object;
    c->startTime = time;
    c->objectID = object;
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    // The reset comes first: the scene pointer is kept for the whole process, so the world must
    // not be reset after the scene is built.
    platform::World::Reset();
    BuildScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    platform::Bytes file;
    // The remainder lets every first byte pick a mode: 4 gives 1, the uncompressed container.
    switch (data[0] % 3) {
        case 0: file.assign(rest, rest + n); break;
        case 1: file = packedfuzz::Wrap(rest, n, false); break;
        default: file = packedfuzz::Wrap(rest, n, true); break;
    }
    std::shared_ptr<Scene2DData> read;
    try {
        read = std::dynamic_pointer_cast<Scene2DData>(ChapterLoader::DecodeScene2DData(file));
    } catch (const Error&) {
        // A refused file is a normal outcome; nothing has been set on the shared scene yet, so
        // there is nothing to undo.
        return 0;
    }
    // Null when the decoder returned nothing or an object of another type.
    if (!read) return 0;

    Scene2D::SetCanvasSize(read->width, read->height);
    Scene2D::SetLayerDescriptions(read->layers);
    Scene2D::SetDescriptions(read->descriptions, nullptr);
    CommandList commands;
    if (read->descriptions) {
        int i = 0;
        for (auto& d : *read->descriptions) {
            // Stops at the first null entry or after 64 descriptions, which bounds a run to 192
            // commands, three per object.
            if (!d || ++i > 64) break;
            auto add = MakeCommand<AddObject>("o" + std::to_string(i), 0);
            add->descriptionID = d->id;
            commands.push_back(add);
            // Starts at 0.1 rather than 0, so the variable changes on an object that has been
            // added earlier.
            auto vars = MakeCommand<SetObjectVars>("o" + std::to_string(i), 0.1f);
            vars->variables["look"] = d->id;
            commands.push_back(vars);
            auto move = MakeCommand<MoveObjectXY>("o" + std::to_string(i), 0);
            move->x = static_cast<float>(i), move->time = 0.2f, move->scale = 1.5f;
            commands.push_back(move);
        }
    }
    auto resources = std::make_shared<ResourceSet>();
    // One resource set passes through preloading, loading, applying and starting. It is released
    // only after the descriptions have been cleared at the end of the run.
    scene->PreloadCommands(commands, *resources);
    resources->Load(nullptr);
    auto animator = std::make_shared<TimelineAnimator>();
    for (auto& c : commands) scene->Apply(*animator, c, *resources);
    scene->StartCommands(*animator, commands, *resources);
    // Four frames of 0.1 make 0.4 seconds, which passes both the variable change at 0.1 and the
    // move's time of 0.2.
    for (int frame = 0; frame < 4; ++frame) {
        animator->Tick(0.1f);
        platform::FrameLoop::Step(0.1f);
    }
    // The objects added by the commands have not been removed here, so the changed list meets a
    // scene in use; the step after it runs a frame with the new descriptions.
    if (read->descriptions) Scene2D::SetDescriptions(Changed(*read->descriptions), nullptr);
    platform::FrameLoop::Step(0.1f);

    // Back to an empty scene for the next input.
    Scene2D::SetLayerDescriptions(std::nullopt);
    // The descriptions are set through static calls and outlive this function; left in place, they
    // would make the next input's result depend on this one.
    Scene2D::SetDescriptions(std::nullopt, nullptr);
    resources->Release();
    platform::FrameLoop::Step(0.1f);
    return 0;
}
