// One portrait frame (1080 x 1920) of a 2D scene of three full-screen pictures under a page curl: the
// scene's update, a 5-6-5 capture of the live scene (as the library transitions take every frame), the
// scene's own camera and the overlay drawn over it. The peer in the same run is the same scene without a
// transition: its update and its camera alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/PngWriter.h"
#include "platform/services/Log.h"
#include "scene/Scene2D.h"
#include "scene/SceneTransitionOverlay.h"
#include "scene/nodes/ImageNode.h"
#include "storage/resources/LocalFolderProvider.h"
#include "storage/resources/ResourceSet.h"
#include "transitions/SceneTransitions.h"
#include "transitions/TransitionShaders.h"

namespace {

using namespace player;

// Layer 29 is kept for the overlay. The camera masks below depend on no scene object using it.
constexpr int kWidth = 1080, kHeight = 1920, kLayers = 3, kOverlayLayer = 29;

// Writes a w × h RGBA picture whose pattern depends on the seed, so the layers differ from each
// other.
void WritePicture(const std::filesystem::path& path, int w, int h, int seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // The casts keep the low eight bits, so the gradients wrap: x = 100 with seed 1 gives
            // 340, stored as 84.
            p[0] = static_cast<uint8_t>(x * 3 + seed * 40), p[1] = static_cast<uint8_t>(y + seed * 20);
            p[2] = static_cast<uint8_t>((x ^ y) + seed);
            // Picture 0 is opaque and the others run through alphas 0 to 254, so the layers above
            // it have to be blended.
            p[3] = static_cast<uint8_t>(seed == 0 ? 255 : (x + y) % 255);
        }
    platform::PngWriter::Write(path.string(), px.data(), px.size(), w, h);
}

// The size is half the height of the view in world units. The camera sits at z = -100, looking at
// content around zero, and draws only when Render is called on it.
platform::Camera* MakeCamera(const char* name, platform::Object* parent, int mask, float size) {
    platform::Object* o = platform::Object::Create(name, parent);
    o->transform().SetLocalPosition({0, 0, -100});
    auto* camera = o->AddComponent<platform::Camera>();
    camera->SetOrthographicSize(size);
    camera->SetFarClipPlane(1e5f);
    camera->SetCullingMask(mask);
    camera->SetEnabled(false);  // drawn by the benchmark, not by a frame loop
    return camera;
}

// Everything both benchmarks need, built before their loops so that setup is not timed. It changes
// global state (the World, the screen size, the resource provider and the scene's static
// descriptions), so only one may exist at a time.
struct TransitionFrame {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "transitions_bench_pictures";
    Scene2D* scene = nullptr;
    platform::Camera* camera = nullptr;
    platform::Camera* overlayCamera = nullptr;
    SceneTransitions* transitions = nullptr;
    SceneTransitionOverlay* overlay = nullptr;
    // Captures of the scene: previous is taken once when the curl starts, next is replaced on
    // every curling frame. Both stay null in the run without a transition.
    std::shared_ptr<platform::RenderTexture> previous, next;
    std::shared_ptr<ResourceSet> resources = std::make_shared<ResourceSet>();
    TimelineAnimator animator;
    int frame = 0;

    TransitionFrame() {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::Screen::SetSize(kWidth, kHeight);
        std::filesystem::create_directories(dir);
        // Set before any preloading, because the image paths below are bare file names inside this
        // folder.
        ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.string());
        // All layers but the overlay's. The scene cameras therefore never see the curl, and a
        // capture of the scene cannot contain the overlay that displays it.
        const int sceneMask = ~(1 << kOverlayLayer);
        platform::Object* object = platform::Object::Create("Scene2D");
        platform::Object* root = platform::Object::Create("Root", object);
        // Half of 1920 gives a view 1920 units high, so one unit is one pixel of the screen.
        camera = MakeCamera("Camera", object, sceneMask, kHeight / 2.0f);
        scene = object->AddComponent<Scene2D>();
        scene->_root = platform::Ref<platform::Transform>(&root->transform());
        scene->_mainCamera = platform::Ref<platform::Camera>(camera);
        scene->_sceneRenderCamera = platform::Ref<platform::Camera>(MakeCamera("SceneRender", object, sceneMask, kHeight / 2.0f));
        platform::Object::Create("NodeKinds", object)->AddComponent<ImageNode>();

        platform::Object* holder = platform::Object::Create("SceneTransitions");
        platform::Object* overlays = platform::Object::Create("Overlays", holder);
        // The overlay camera below has size 1, so it sees 1 unit up and down but only 1080 / 1920
        // = 0.5625 to each side. The scale narrows the overlay to match.
        overlays->transform().SetLocalScale({static_cast<float>(kWidth) / kHeight, 1, 1});
        overlayCamera = MakeCamera("OverlayCamera", holder, 1 << kOverlayLayer, 1);
        // Without a clear of its own, this camera leaves the scene already drawn on the screen in
        // place beneath the overlay.
        overlayCamera->SetClearFlags(platform::CameraClearFlags::Nothing);
        platform::Object* shaderOverlay = platform::Object::Create("Shader", overlays);
        shaderOverlay->SetLayer(kOverlayLayer);
        overlay = shaderOverlay->AddComponent<SceneTransitionOverlay>();
        transitions = holder->AddComponent<SceneTransitions>();
        transitions->_scene2D = platform::Ref<Scene2D>(scene);
        transitions->_shaderTransition = platform::Ref<SceneTransitionOverlay>(overlay);

        std::vector<std::shared_ptr<LayerDescription>> layers;
        // The lists are tied together by strings: a command names its description by id, and a
        // description names its layer and its picture file.
        DescriptionList descriptions;
        CommandList commands;
        for (int i = 0; i < kLayers; ++i) {
            std::string name = "layer" + std::to_string(i);
            auto layer = std::make_shared<LayerDescription>();
            layer->name = name;
            layers.push_back(layer);
            std::string picture = "p" + std::to_string(i) + ".png";
            // Stored at half the canvas size in each direction and stretched by the description to
            // 1080 × 1920, so drawing includes scaling.
            WritePicture(dir / picture, 540, 960, i);
            auto image = std::make_shared<ImageNode::Description>();
            image->id = "image" + std::to_string(i);
            image->path = picture;
            image->layer = name;
            image->w = kWidth, image->h = kHeight;
            descriptions.push_back(image);
            auto add = std::make_shared<AddObject>();
            add->objectID = "o" + std::to_string(i);
            add->descriptionID = image->id;
            commands.push_back(add);
        }
        // Canvas, layers and descriptions are static in Scene2D and are set before the commands
        // that refer to them by id are preloaded.
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(layers);
        Scene2D::SetDescriptions(descriptions, nullptr);
        // The order matters: the commands are preloaded into the resource set, the set is loaded,
        // and only then are the commands applied and started with it.
        scene->PreloadCommands(commands, *resources);
        resources->Load(nullptr);
        for (auto& c : commands) scene->Apply(animator, c, *resources);
        scene->StartCommands(animator, commands, *resources);
        animator.Tick(0);
    }
    // The captures go back through the transitions component, so this has to happen before the
    // World that holds it is reset. ReleaseRT gets null here if no curl was started. The folder
    // goes last, after the resources read from it are released.
    ~TransitionFrame() {
        transitions->ReleaseRT(previous);
        transitions->ReleaseRT(next);
        resources->Release();
        ResourceProvider::Reset();
        platform::World::Reset();
        std::filesystem::remove_all(dir);
    }

    // Call once before the first Draw(true), which only replaces the second texture and the
    // progress. The picture captured here stays the one being curled away.
    void StartPageCurl() {
        overlay->UseShader(TransitionShaders::PageCurl(), "progress");
        previous = transitions->RenderToTexture();
        overlay->SetFromTexture(previous);
        overlay->SetOverlayVisible(true);
    }

    // One frame. The scene is updated first, so the capture and the camera both show the same
    // state.
    void Draw(bool curling) {
        ++frame;
        scene->UpdateModule(animator, 1.0f / 30);
        if (curling) {
            // What the progress step does: a new capture of the live scene, then the progress.
            transitions->ReleaseRT(next);
            // The capture of the frame before has just been released, so no more than two are held
            // at once, however long the run is.
            next = transitions->RenderToTexture();
            overlay->SetToTexture(next);
            // Repeats every 60 frames, from 0 to 59/60: frame 90 gives 30 / 60 = 0.5. The mean
            // thus covers the whole curl and not one stage of it.
            overlay->SetProgress(static_cast<float>(frame % 60) / 60.0f);
        }
        // The scene comes first, because the overlay camera draws over whatever is already on the
        // screen.
        camera->Render();
        if (curling) overlayCamera->Render();
    }
};

void BM_FrameWithoutTransition(benchmark::State& state) {
    TransitionFrame f;
    for (auto _ : state) {
        f.Draw(false);
        benchmark::DoNotOptimize(platform::Graphics::screen()->data());
    }
    // Iterations divided by elapsed time, which is wall time because of UseRealTime. The ratio of
    // this counter to the one under the curl is the cost of the transition.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithoutTransition)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameUnderPageCurl(benchmark::State& state) {
    TransitionFrame f;
    f.StartPageCurl();
    for (auto _ : state) {
        f.Draw(true);
        benchmark::DoNotOptimize(platform::Graphics::screen()->data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameUnderPageCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
