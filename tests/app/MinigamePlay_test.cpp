// The slot machine in the app's own scenes, against the story server on loopback with the sample story's
// server data: the input steps open it from the main menu, play one round (the server's outcome lands on
// the reels and its points reach the counter) and leave it, and the story's engine runs again. One frame
// of the machine over the app is held against its reviewed golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>

#include "StoryServer.h"
#include "StoryWorld.h"
#include "app/InputScript.h"
#include "app/OnScreen.h"
#include "app/screens/AppScenes.h"
#include "app/screens/JackpotScreen.h"
#include "app/services/AppLauncher.h"
#include "app/services/AppServices.h"
#include "engine/Engine.h"
#include "engine/Init.h"
#include "net/ApiService.h"
#include "net/api/ApiClient.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Input.h"
#include "platform/services/Clock.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"
#include "platform/web/WebRequest.h"
#include "progress/ProgressStore.h"
#include "progress/menu/Jackpot.h"
#include "progress/menu/MinigameRegistry.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/WebResourceProvider.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"
#include "text/I18N.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "ui/loading/LoadingUI.h"
#include "ui/menu/MenuUI.h"

namespace {

namespace fs = std::filesystem;
using player::Jackpot;
using player::JackpotPhase;

constexpr float kDt = 1.0f / 30.0f;

class MinigamePlay : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        ResetStatics();
        platform::Paths::SetPersistentDataPath((dir.path() / "data").string());
        platform::Paths::SetTemporaryCachePath((dir.path() / "cache").string());
        platform::Paths::SetBuiltinDataPath((testsupport::BuildDir() / "builtin").string());
        platform::Preferences::Reload();
        // Silent: nothing for the mixer to render through the round.
        platform::Preferences::SetInt(Jackpot::kMuteKey, 1);
        platform::Random::SeedGlobal(1);
        platform::Screen::SetSize(540, 960);

        storyserver::StoryServer::Options o;
        o.clientSecret = "app-secret";
        o.storyDir = (testsupport::BuildDir() / "sample-story").string();
        server = std::make_unique<storyserver::StoryServer>(o);
        server->Start();
        std::ifstream in(testsupport::SourceDir() / "tools/sample-story/server.json");
        world = std::make_shared<storyserver::StoryWorld>(nlohmann::json::parse(in));
        world->Install(*server);
        player::ServerSettings s;
        s.packageName = "com.example.app";
        s.apiUrl = server->ApiUrl();
        s.tokenUrl = server->TokenUrl();
        s.clientId = "2";
        s.clientSecret = "app-secret";
        player::AppServices::server = s;

        // The app as the player starts it: its scenes, then the app services once they have loaded.
        player::app::RegisterScenes(player::app::Scenes::App);
        player::Init::Install();
        player::AppLauncher::Install();
        platform::FrameLoop::SetFrameBufferWanted(true);
        platform::FrameLoop::Boot();
    }
    void TearDown() override {
        player::AppLauncher::Reset();
        player::Init::Reset();
        server->Stop();
        platform::World::Reset();
        ResetStatics();
        platform::FrameLoop::SetFrameBufferWanted(false);
        platform::Input::Reset();
        platform::Screen::Reset();
        platform::Paths::Reset();
        platform::Preferences::Reload();
        platform::Log::SetQuiet(false);
    }
    static void ResetStatics() {
        player::AppLauncher::Reset();
        player::Init::Reset();
        player::AppServices::server.reset();
        player::Engine::ResetForTests();
        player::I18N::ResetForTests();
        player::MinigameRegistry::Reset();
        player::ResourceProvider::Reset();
        player::ApiService::ResetClientForTests();
        player::ApiClient::ResetRunnerForTests();
        player::WebResourceProvider::ResetStatics();
        player::ProgressStore::ResetSettings();
        player::LoadingUI::ResetForTests();
        player::LoadingModalUI::ResetForTests();
        platform::WebRequest::ResetDefaults();
        platform::CrashMetadata::Reset();
        platform::Clock::Reset();
    }

    // Takes the script's steps with the player's own view of the screen, a frame at a time, until the last
    // one was taken and `then` holds.
    void Play(const std::string& text, const std::function<bool()>& then = [] { return true; }) {
        std::string error;
        auto script = player::app::InputScript::Parse(text, error);
        ASSERT_TRUE(script) << error;
        player::app::InputScript::Stepper stepper(script->steps(), player::app::PlayerScreen());
        bool done = testsupport::PumpFramesUntil(
            [&] {
                stepper.Poll();
                return stepper.done() && then();
            },
            kDt);
        ASSERT_TRUE(done) << "waiting at step " << stepper.next() + 1 << " of:\n" << text;
    }

    size_t Requests(const std::string& command) const {
        size_t n = 0;
        for (const auto& r : server->Requests("/api"))
            for (const auto& c : r.commands) n += c == command;
        return n;
    }
    static bool Shown(const platform::Component* c) { return c && c->object()->activeInHierarchy(); }

    // The frame as the player writes it, read back as a picture.
    std::shared_ptr<platform::RenderTexture> Frame() const {
        const platform::FrameBuffer& frame = platform::FrameLoop::frameBuffer();
        fs::path png = dir.path() / "frame.png";
        EXPECT_TRUE(platform::PngWriter::Write(png.string(), frame.pixels.data(), frame.pixels.size(), frame.width,
                                               frame.height, false));
        std::string bytes = testsupport::ReadFile(png);
        auto image =
            platform::ImageDecoder::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        if (!image) return nullptr;
        auto texture = platform::Texture2D::Create(image->width, image->height);
        texture->LoadRawTextureData(image->pixels);
        texture->Apply(false);
        auto picture = platform::RenderTexture::Create(image->width, image->height);
        platform::Graphics::Blit(texture, picture);
        return picture;
    }

    testsupport::TempDir dir;
    std::unique_ptr<storyserver::StoryServer> server;
    std::shared_ptr<storyserver::StoryWorld> world;
};

TEST_F(MinigamePlay, TheMenuOpensTheSlotMachineWhoseRoundTheServerDecidesAndLeavingItLetsTheStoryRunOn) {
    // Signed in and named, the story plays; the menu's minigame button opens the machine over it.
    // A wait that fails stops the test: what follows would look at a screen the steps never reached.
    ASSERT_NO_FATAL_FAILURE(Play("if list English\nname Wren\nif dialog ok\nmenu\nminigame\n", [] {
        Jackpot* jackpot = player::app::BuiltJackpot();
        return jackpot && jackpot->object()->activeInHierarchy();
    }));
    Jackpot* jackpot = player::app::BuiltJackpot();
    player::MenuUI* menu = player::MenuUI::instance();
    ASSERT_TRUE(menu);
    // The back key during the fade in is the machine's, which ignores it while it animates: the game runs
    // on, and nothing asks to leave the app over it.
    ASSERT_GT(jackpot->timeline().GetRemainingTime(), 0.2f);
    for (int press = 0; press < 2; ++press) {
        platform::InputFeed::KeyTap(platform::Key::Escape);
        for (int i = 0; i < 2; ++i) platform::FrameLoop::Step(kDt);
    }
    EXPECT_TRUE(player::MinigameRegistry::IsRunning());
    EXPECT_FALSE(menu->_modal->HasModal());
    ASSERT_TRUE(
        testsupport::PumpFramesUntil([&] { return jackpot->timeline().GetRemainingTime() == 0; }, kDt));
    ASSERT_TRUE(jackpot->object()->activeInHierarchy());
    ASSERT_TRUE(player::MinigameRegistry::IsRunning());
    EXPECT_TRUE(Shown(jackpot->_camera.get()));
    EXPECT_FALSE(player::Engine::instance()->enabled());
    EXPECT_FALSE(menu->IsMenuOpen());
    EXPECT_FALSE(menu->_buttons->activeInHierarchy());  // the menu button steps aside for the exit button
    EXPECT_EQ(jackpot->phase(), JackpotPhase::Idle);
    EXPECT_TRUE(jackpot->available());
    int before = std::stoi(jackpot->_pointsText->text());

    // One round: the server's 20 points on "seven" land all three reels on it and reach the counter.
    ASSERT_NO_FATAL_FAILURE(Play("spin\n", [&] {
        return jackpot->phase() == JackpotPhase::Idle && jackpot->_pointsText->text() != std::to_string(before);
    }));
    EXPECT_EQ(Requests("013001"), 1u);
    EXPECT_EQ(jackpot->spinPoints(), 20);
    EXPECT_EQ(jackpot->spinSymbol(), std::optional<std::string>("seven"));
    for (size_t reel = 0; reel < 3; ++reel) EXPECT_EQ(jackpot->ShownSymbol(reel), 0) << reel;
    EXPECT_EQ(jackpot->_pointsText->text(), std::to_string(before + 20));
    EXPECT_TRUE(Shown(jackpot->_availableText.get()));  // the sample's machine stays available

    // The frame: the machine over the whole app, nothing of the menu or the story over it. Its "tap to
    // spin" label pulses with the time, so the frame is taken at the top of a pulse.
    const double pulse = 2 * std::numbers::pi / 1.5;
    double top = (std::ceil((platform::Time::time() + 0.5 - pulse / 4) / pulse) + 0.25) * pulse;
    while (platform::Time::time() + kDt < top) platform::FrameLoop::Step(kDt);
    platform::FrameLoop::Step(static_cast<float>(top - platform::Time::time()));
    ASSERT_NEAR(std::sin(1.5 * platform::Time::time()), 1.0, 1e-3);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(testsupport::MatchesGolden(*frame, "app_slot_machine", {8, 0.004}));

    // Leaving: the machine fades out and the story's engine and menu button come back.
    ASSERT_NO_FATAL_FAILURE(
        Play("exit\n", [&] { return !jackpot->object()->activeInHierarchy() && !player::Engine::IsPaused(); }));
    EXPECT_FALSE(player::MinigameRegistry::IsRunning());
    EXPECT_FALSE(Shown(jackpot->_camera.get()));
    EXPECT_TRUE(player::Engine::instance()->enabled());
    EXPECT_FALSE(player::Engine::modulesFrozen());
    EXPECT_TRUE(menu->_buttons->activeInHierarchy());
    EXPECT_TRUE(menu->backOverride);  // the story's back handler again
    EXPECT_EQ(platform::CrashMetadata::GetMetadata("ui"), "");
}

}  // namespace
