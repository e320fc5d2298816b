// One portrait frame of the 2D scene (1080 x 1920): ten parallax layers, each with a full-width alpha
// picture, two of them in blend modes (multiply, screen), the camera panning and zooming every frame; the
// scene's update plus the render of its camera. The peer in the same run is a plain copy of a frame buffer
// of the same size, the least any frame costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/Rasterizer.h"
#include "platform/services/Log.h"
#include "scene/Scene2D.h"
#include "scene/nodes/ImageNode.h"
#include "scene/nodes/TransformNode.h"
#include "storage/resources/LocalFolderProvider.h"
#include "storage/resources/ResourceSet.h"

namespace {

using namespace player;

// Builds a whole scene out of generated pictures, then times drawing it. SceneFrame's constructor
// fills a temporary folder, points the resource provider at it, assembles the objects and camera,
// and takes the commands through preload, load, apply and start, in that order. Each Draw moves
// the camera, updates the scene and renders once. The world, the screen and canvas sizes and the
// provider are static state, so only one SceneFrame may live at a time.
constexpr int kWidth = 1080, kHeight = 1920, kLayers = 10;

// Fills an RGBA buffer by formula, so no picture files need to ship with the bench; the seed
// shifts the colours so that the layers differ. Colour bytes wrap at 256.
void WritePicture(const std::filesystem::path& path, int w, int h, int seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 3 + seed * 40), p[1] = static_cast<uint8_t>(y + seed * 20);
            p[2] = static_cast<uint8_t>((x ^ y) + seed);
            // The top third gets alpha 0. Below it alpha runs from 0 to 254 and never reaches full
            // opacity: at x 10, y 400 it is 410 % 255 = 155.
            p[3] = static_cast<uint8_t>(y < h / 3 ? 0 : (x + y) % 255);  // a clear band, then soft alpha
        }
    platform::PngWriter::Write(path.string(), px.data(), px.size(), w, h);
}

struct SceneFrame {
    // One folder per process: two runs at once must not remove each other's pictures.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("scene_bench_pictures-" + std::to_string(::getpid()));
    Scene2D* scene = nullptr;
    platform::Camera* camera = nullptr;
    std::shared_ptr<ResourceSet> resources = std::make_shared<ResourceSet>();
    TimelineAnimator animator;
    int frame = 0;

    SceneFrame() {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::Screen::SetSize(kWidth, kHeight);
        std::filesystem::create_directories(dir);
        // The provider must be in place before anything loads, since the descriptions below name
        // their pictures relative to this folder.
        ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.string());
        platform::Object* object = platform::Object::Create("Scene2D");
        platform::Object* root = platform::Object::Create("Root", object);
        platform::Object* cameraObject = platform::Object::Create("Camera", object);
        cameraObject->transform().SetLocalPosition({0, 0, -100});
        camera = cameraObject->AddComponent<platform::Camera>();
        camera->SetOrthographicSize(kHeight / 2.0f);
        camera->SetFarClipPlane(1e5f);
        camera->SetEnabled(false);  // drawn by the benchmark, not by a frame loop
        scene = object->AddComponent<Scene2D>();
        scene->_root = platform::Ref<platform::Transform>(&root->transform());
        scene->_mainCamera = platform::Ref<platform::Camera>(camera);
        // The components for both node kinds are added before any description or command that
        // needs them is handed over.
        platform::Object* kinds = platform::Object::Create("NodeKinds", object);
        kinds->AddComponent<TransformNode>();
        kinds->AddComponent<ImageNode>();

        std::vector<std::shared_ptr<LayerDescription>> layers;
        DescriptionList descriptions;
        CommandList commands;
        for (int i = 0; i < kLayers; ++i) {
            std::string name = "layer" + std::to_string(i);
            auto layer = std::make_shared<LayerDescription>();
            layer->name = name;
            layer->influence = 0.1f * static_cast<float>(i + 1);
            layers.push_back(layer);
            std::string picture = "p" + std::to_string(i) + ".png";
            WritePicture(dir / picture, 540, 960, i);
            auto image = std::make_shared<ImageNode::Description>();
            image->id = "image" + std::to_string(i);
            image->path = picture;
            image->layer = name;
            // 1296 x 2304 at (-108, -192): a fifth larger than the screen, with the excess split
            // evenly between opposite sides, which leaves a margin for the panning. The 540 x 960
            // source is therefore stretched 2.4 times.
            image->w = kWidth * 1.2f, image->h = kHeight * 1.2f;
            image->x = -kWidth * 0.1f, image->y = -kHeight * 0.1f;
            if (i == 4) image->blendMode = ImageNode::BlendMode::Multiply;
            if (i == 7) image->blendMode = ImageNode::BlendMode::Screen;
            descriptions.push_back(image);
            auto add = std::make_shared<AddObject>();
            add->objectID = "o" + std::to_string(i);
            add->descriptionID = image->id;
            commands.push_back(add);
        }
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(layers);
        Scene2D::SetDescriptions(descriptions, nullptr);
        // Preloading is given the resource set first, Load then fills it, and only after that are
        // the commands applied, so the nodes find their pictures ready.
        scene->PreloadCommands(commands, *resources);
        resources->Load(nullptr);
        for (auto& c : commands) scene->Apply(animator, c, *resources);
        scene->StartCommands(animator, commands, *resources);
        // A tick of zero length runs the animator once without moving time on, before the first
        // measured frame.
        animator.Tick(0);
    }
    ~SceneFrame() {
        // Resources are released while the provider and the world still exist; the folder goes
        // last, when nothing reads from it any more.
        resources->Release();
        ResourceProvider::Reset();
        platform::World::Reset();
        std::filesystem::remove_all(dir);
    }

    void Draw() {
        // The counter goes up first, so t starts at 1/60, climbs to 59/60 and falls back to 0 on
        // every 60th frame. At frame 30, t is 0.5: the camera stands at (0, 15) with zoom 1.05.
        float t = static_cast<float>(++frame % 60) / 60.0f;
        scene->SetCamera({40 * t - 20, 30 * t}, 1.0f + 0.1f * t);
        scene->UpdateModule(animator, 1.0f / 30);
        camera->Render();
    }
};

void BM_SceneFrame(benchmark::State& state) {
    platform::DrawList::SetThreadCount(static_cast<int>(state.range(0)));
    SceneFrame scene;
    for (auto _ : state) {
        scene.Draw();
        benchmark::DoNotOptimize(platform::Graphics::screen()->data());
    }
    // Read back rather than copied from the argument, so the run with argument 0 shows the count
    // the draw list reports.
    state.counters["threads"] = platform::DrawList::ThreadCount();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    platform::DrawList::SetThreadCount(0);
}
// Wall time is needed because work on other threads does not show in the benchmark thread's CPU
// time, which would flatter the threaded run.
BENCHMARK(BM_SceneFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFrameBuffer(benchmark::State& state) {
    // 1080 x 1920 x 4 is 8,294,400 bytes. Both buffers are filled here, so their memory is already
    // touched when timing starts.
    std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
