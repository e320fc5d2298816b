/*
 * Gives each test a fresh world with an engine, a Scene2D, its three cameras and the node kinds. A
 * test makes descriptions and commands with the free functions, plays them with Start, or with
 * Play when they should pass through files, and advances time with Frames. It then inspects nodes
 * through Object and Node, or reads pixels with Screen and checks them with Compare. Engine,
 * scene, resources and device figures are process-wide state, so SetUp and TearDown both reset
 * them, and nothing can be played before BuildScene has run.
 */
#pragma once

// A real engine and 2D scene in a fresh world, built as the player builds its playback scene (scene module,
// main, imposter and scene-render cameras, node kinds), on a small screen whose pixels are canvas units.
// Stories are written to a temporary folder with the packed data writer and read back through the folder
// provider and the chapter loader; pictures come from ImageMagick.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/ChapterLoader.h"
#include "engine/Engine.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/input/Input.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/Guid.h"
#include "platform/services/Log.h"
#include "platform/RenderTestHelpers.h"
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
#include "scene/shaders/ObjectTransitionShaders.h"
#include "scene/shaders/SceneShaders.h"
#include "storage/DataLoader.h"
#include "storage/resources/LocalFolderProvider.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/ResourceSet.h"
#include "support/TestSupport.h"
#include "util/Numbers.h"

namespace scenetest {

using namespace player;

// A bit number in the cameras' culling masks. The imposter camera sees this layer alone, and the
// other two see everything else, so an object put on it moves from one group to the other.
constexpr int kImposterLayer = 30;

// ---- descriptions and commands, as content writes them ----

inline std::shared_ptr<ImageNode::Description> Image(std::string id, std::string path, std::string layer, float x,
                                                     float y, float w, float h) {
    // Fields not set here keep their defaults. A test that needs a tint or alpha writes it on the
    // returned description before handing it to Start.
    auto d = std::make_shared<ImageNode::Description>();
    d->id = std::move(id);
    d->path = std::move(path);
    d->layer = std::move(layer);
    d->x = x, d->y = y, d->w = w, d->h = h;
    return d;
}

// With the defaults the group has no offset and a scale of 1.
inline std::shared_ptr<TransformNode::Description> Group(std::string id, DescriptionList children, float x = 0,
                                                         float y = 0, float scale = 1) {
    auto d = std::make_shared<TransformNode::Description>();
    d->id = std::move(id);
    d->x = x, d->y = y, d->scale = scale;
    d->children = std::move(children);
    return d;
}

// The influence ends up in the scene's camera node, where GetInfluence returns it under the
// layer's name.
inline std::shared_ptr<LayerDescription> LayerOf(std::string name, float influence = 1) {
    auto l = std::make_shared<LayerDescription>();
    l->name = std::move(name);
    l->influence = influence;
    return l;
}

// C must be default constructible and have id and startTime; the other fields are left to the
// caller.
template <class C>
std::shared_ptr<C> At(std::string id, float time) {
    auto c = std::make_shared<C>();
    c->id = std::move(id);
    c->startTime = time;
    return c;
}

inline std::shared_ptr<AddObject> Add(std::string object, std::string description, float time = 0) {
    // The id joins object and start time, so two adds of one object at the same time get equal
    // ids. It is built before the object name is moved away on the next line.
    auto c = At<AddObject>("add-" + object + "-" + FormatFloat(time), time);
    c->objectID = std::move(object);
    c->descriptionID = std::move(description);
    return c;
}

// Mind the names: the time parameter becomes startTime, while duration goes into the command's
// field called time. With the defaults the move starts at 0 and has no duration.
inline std::shared_ptr<MoveObjectXY> Move(std::string object, float x, float y, float scale = 1, float time = 0,
                                          float duration = 0) {
    auto c = At<MoveObjectXY>("move-" + object + "-" + FormatFloat(time), time);
    c->objectID = std::move(object);
    c->x = x, c->y = y, c->scale = scale, c->time = duration;
    return c;
}

inline std::shared_ptr<Chapter::CommandState> StateOf(std::string id, CommandList commands) {
    auto s = std::make_shared<Chapter::CommandState>();
    s->id = std::move(id);
    s->commands = std::move(commands);
    return s;
}

// The screen, which the tests' canvases match: one canvas unit is one pixel.
constexpr int kWidth = 160;
// SetUp gives the screen this size and Start uses it as the default canvas. Compare turns an index
// into a position with kWidth, so its positions are right only for pictures of that width.
constexpr int kHeight = 120;

class SceneTest : public ::testing::Test {
protected:

    // Clears what an earlier test may have left before building anything. The device figures are
    // fixed so that results do not depend on the machine, and the seeded Guid source makes
    // generated ids repeat from run to run.
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        Engine::ResetForTests();
        Scene2D::ResetForTests();
        ResourceProvider::Reset();
        ResourceSet::Reset();
        platform::Graphics::ResetForTests();
        platform::RenderTexture::ResetForTests();
        platform::Input::Reset();
        platform::DeviceInfo::OverrideSystemMemoryMB(4096);
        platform::DeviceInfo::OverrideMaxTextureSize(4096);
        platform::Guid::SetSource(platform::Guid::SeededSource(11));
        ClearNodeKeys();
        platform::Screen::SetSize(kWidth, kHeight);
        platform::Object::Create("Engine")->AddComponent<Engine>();
        BuildScene();
        // Set after ResourceProvider::Reset. Relative paths in descriptions now resolve inside the
        // test's own folder, where MakePicture and WriteRecord put their files.
        ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.path().string());
    }

    // The engine is reset on both sides of World::Reset, so state that components touch while the
    // world is torn down is cleared as well. The raw pointers kept by the fixture must not be used
    // after this.
    void TearDown() override {
        Engine::ResetForTests();
        platform::World::Reset();
        Engine::ResetForTests();
        Scene2D::ResetForTests();
        ResourceProvider::Reset();
        platform::Screen::Reset();
        platform::DeviceInfo::Reset();
        platform::Guid::Reset();
        platform::Input::Reset();
        ClearNodeKeys();
        platform::Log::SetQuiet(false);
    }

    platform::Camera* MakeCamera(const char* name, platform::Object* parent, int mask, platform::Color background) {
        platform::Object* object = platform::Object::Create(name, parent);
        object->transform().SetLocalPosition({0, 0, -100});
        auto* camera = object->AddComponent<platform::Camera>();
        // Orthographic size is half the visible height: 60 here shows 120 units over 120 pixels,
        // which keeps one unit to one pixel.
        camera->SetOrthographicSize(kHeight / 2.0f);
        camera->SetFarClipPlane(100000.0f);
        camera->SetCullingMask(mask);
        camera->SetBackgroundColor(background);
        return camera;
    }

    void BuildScene() {
        platform::Object* object = platform::Object::Create("Scene2D");
        platform::Object* root = platform::Object::Create("Root", object);
        const int everything = ~(1 << kImposterLayer);
        mainCamera = MakeCamera("MainCamera", object, everything, {0, 0, 0, 1});
        mainCamera->SetMain(true);
        // Cleared to alpha 0, so places the object does not cover stay transparent in its texture;
        // the other cameras clear to opaque black.
        imposterCamera = MakeCamera("ImposterCamera", object, 1 << kImposterLayer, {0, 0, 0, 0});
        imposterCamera->object()->SetLayer(kImposterLayer);
        // Switched off, as is the scene-render camera below, so that an ordinary frame reaches the
        // screen through the main camera alone.
        imposterCamera->SetEnabled(false);
        renderCamera = MakeCamera("SceneRenderCamera", object, everything, {0, 0, 0, 1});
        renderCamera->SetEnabled(false);
        scene = object->AddComponent<Scene2D>();
        // The component exists before its references do. They are all filled in here, before a
        // test steps the first frame.
        scene->_root = platform::Ref<platform::Transform>(&root->transform());
        scene->_mainCamera = platform::Ref<platform::Camera>(mainCamera);
        scene->_imposterRenderCamera = platform::Ref<platform::Camera>(imposterCamera);
        scene->_sceneRenderCamera = platform::Ref<platform::Camera>(renderCamera);
        // Registered before the fade shader is fetched on the next line.
        ObjectTransitionShaders::RegisterAll();
        scene->_objectFadeShader = ObjectTransitionShaders::Fade();
        kinds = platform::Object::Create("NodeKinds", object);
        kinds->AddComponent<TransformNode>();
        kinds->AddComponent<VariantsNode>();
        kinds->AddComponent<AnchorNode>();
        imageKind = kinds->AddComponent<ImageNode>();
        // Image and breath nodes take their shader from a field on the kind, so it has to be set
        // by hand here.
        imageKind->_shader = SceneShaders::Image();
        kinds->AddComponent<SequenceNode>();
        kinds->AddComponent<DragonbonesAnchorNode>();
        kinds->AddComponent<CameraAlphaNode>();
        kinds->AddComponent<BreathNode>()->_shader = SceneShaders::Breath();
    }

    // ---- content on disk ----

    std::filesystem::path Path(const std::string& relative) const { return dir.path() / relative; }

    // A failed ASSERT leaves only this helper, not the test that called it, so the caller carries
    // on without the file. The same holds for MakePicture and Play.
    void WriteRecord(const std::string& relative, const Record& record) {
        auto bytes = DataLoader::SerializeRecord(&record, {.compression = Compression::Zlib});
        ASSERT_TRUE(bytes);
        std::filesystem::create_directories(Path(relative).parent_path());
        // Built from a pair of iterators, which keeps zero bytes in the compressed data; a C
        // string would end at the first one.
        testsupport::WriteFile(Path(relative), std::string(bytes->begin(), bytes->end()));
    }

    // ImageMagick draws the picture: convert ARGS... <file>.
    void MakePicture(const std::string& relative, std::vector<std::string> args) {
        std::filesystem::create_directories(Path(relative).parent_path());
        std::vector<std::string> argv = {"convert"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The PNG32 prefix forces RGBA with 8 bits a channel, so an opaque picture is also stored
        // with an alpha channel.
        argv.push_back("PNG32:" + Path(relative).string());
        auto result = testsupport::Run(argv);
        ASSERT_EQ(result.exitCode, 0) << result.out;
    }

    // The scene description and the chapter written, read back as the app does, and the chapter played.
    void Play(const Scene2DData& data, const Chapter& chapter) {
        WriteRecord("scenes/scene.bin", data);
        WriteRecord("chapters/chapter.bin", chapter);
        std::shared_ptr<Scene2DData> read;
        // The callback writes to a local by reference and the result is checked at once, so
        // loading must finish before the call returns. The chapter and the descriptions below
        // depend on the same.
        ChapterLoader::LoadScene2DData("scenes/scene.bin",
                                       [&](std::shared_ptr<Record> r) { read = std::dynamic_pointer_cast<Scene2DData>(r); });
        ASSERT_NE(read, nullptr);
        Scene2D::SetCanvasSize(read->width, read->height);
        Scene2D::SetLayerDescriptions(read->layers);
        bool described = false;
        Scene2D::SetDescriptions(read->descriptions, [&] { described = true; });
        ASSERT_TRUE(described);
        std::shared_ptr<Chapter> loaded;
        ChapterLoader::LoadChapter("chapters/chapter.bin", [&](std::shared_ptr<Chapter> c) { loaded = std::move(c); });
        ASSERT_NE(loaded, nullptr);
        Engine::SetChapter(loaded, nullptr);
        Engine::Load(std::nullopt, nullptr);
    }

    // The same from records made in code: canvas, layers, descriptions, then one state of commands played.
    void Start(std::vector<std::shared_ptr<LayerDescription>> layers, DescriptionList descriptions, CommandList commands,
               int width = kWidth, int height = kHeight) {
        // Canvas, layers and descriptions are in place before the chapter that refers to them is
        // loaded. A test may call this again: the new batch replaces the old one, and objects it
        // does not create are gone.
        Scene2D::SetCanvasSize(width, height);
        Scene2D::SetLayerDescriptions(std::move(layers));
        Scene2D::SetDescriptions(std::move(descriptions), nullptr);
        auto chapter = std::make_shared<Chapter>();
        chapter->states = {StateOf("s", std::move(commands))};
        Engine::SetChapter(chapter, nullptr);
        Engine::Load(std::nullopt, nullptr);
    }

    std::shared_ptr<SceneObject> Object(const std::string& id) const { return scene->GetObject(id); }
    // The node of a description inside an object.
    template <class T = SceneNode>
    std::shared_ptr<T> Node(const std::string& object, const std::string& id) const {
        auto o = Object(object);
        // Null can mean that the object is absent, that it has no such node, or that the node is
        // not a T.
        return o ? std::dynamic_pointer_cast<T>(o->rootNode->FindNode(id)) : nullptr;
    }

    // Steps are fixed and do not follow the clock: Frames(4) advances 0.4 seconds.
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) platform::FrameLoop::Step(dt);
    }

    // The screen's colours, bottom row first. PLAYER_SCENE_FRAMES=DIR keeps the frames there as PNG for
    // review.
    std::vector<rendertest::Px> Screen(const std::string& name) {
        const auto& screen = platform::Graphics::screen();
        if (const char* keep = std::getenv("PLAYER_SCENE_FRAMES")) {
            std::filesystem::create_directories(keep);
            // The test's name goes into the file name, so two tests that both save "screen" do not
            // overwrite each other.
            std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            EXPECT_TRUE(platform::Graphics::SavePng(screen, (std::filesystem::path(keep) / (test + "-" + name + ".png")).string()));
        }
        std::vector<rendertest::Px> out;
        for (int y = 0; y < screen->height(); ++y)
            for (int x = 0; x < screen->width(); ++x) {
                platform::Color32 c = screen->GetPixel(x, y);
                // Alpha is set to 255 because only colours are compared. Pixel (x, y) lands at
                // index y * width + x.
                out.push_back({c.r, c.g, c.b, 255});
            }
        return out;
    }

    // What ImageMagick composes with `convert ARGS... PAM:-`, bottom row first.
    std::vector<rendertest::Px> Composed(std::vector<std::string> args) {
        std::filesystem::path pam = dir.path() / "expected.pam";
        std::vector<std::string> argv = {"convert"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"-alpha", "off", pam.string()});
        auto result = testsupport::Run(argv);
        // ASSERT cannot be used in a function that returns a value, so a failed run goes on and
        // the picture may come back empty. Compare then reports a size mismatch.
        EXPECT_EQ(result.exitCode, 0) << result.out;
        int w = 0, h = 0;
        std::vector<rendertest::Px> out;
        EXPECT_TRUE(rendertest::ReadPam(pam, w, h, out));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return out;
    }

    // The largest channel difference and where it is (x, y from the bottom).
    struct Difference {
        // Equal pictures leave these values: a difference of 0 at (-1, -1).
        int most = 0, x = -1, y = -1;
    };
    static Difference Compare(const std::vector<rendertest::Px>& got, const std::vector<rendertest::Px>& want) {
        Difference d;
        // A channel can differ by at most 255, so 999 fails any sensible tolerance and marks a
        // size mismatch.
        if (got.size() != want.size()) return {999, -1, -1};
        for (size_t i = 0; i < got.size(); ++i) {
            int m = std::max({std::abs(got[i].r - want[i].r), std::abs(got[i].g - want[i].g), std::abs(got[i].b - want[i].b)});
            // The strict comparison keeps the first of several equal maxima. Index 17740 gives x =
            // 17740 % 160 = 140 and y = 17740 / 160 = 110.
            if (m > d.most) d = {m, static_cast<int>(i % kWidth), static_cast<int>(i / kWidth)};
        }
        return d;
    }

    // Declared first and so destroyed last of the members, after TearDown has already taken down
    // the world that reads from it.
    testsupport::TempDir dir;
    // This and the pointers below are set by BuildScene and do not own what they point to; the
    // objects belong to the world.
    Scene2D* scene = nullptr;
    platform::Object* kinds = nullptr;
    ImageNode* imageKind = nullptr;
    platform::Camera* mainCamera = nullptr;
    platform::Camera* imposterCamera = nullptr;
    platform::Camera* renderCamera = nullptr;
    platform::LogCapture log;
};

}  // namespace scenetest
