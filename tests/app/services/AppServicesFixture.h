#pragma once

// The app controller against the project's story server on loopback: fresh data and cache folders, the
// loading views (so its dialogs can be read and answered), a story served from a folder made at test time
// (or the built sample story), and `AppServices::server` pointed at it. `MakeApp(Start::Manually)` makes
// the services without running the start sequence, so a test can run single steps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoryServer.h"
#include "StoryWorld.h"
#include "app/screens/LoadingViews.h"
#include "app/screens/StoryScreen.h"
#include "app/services/AppServices.h"
#include "data/Drama.h"
#include "engine/Engine.h"
#include "net/ApiService.h"
#include "net/api/ApiClient.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/services/Clock.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/Preferences.h"
#include "platform/web/WebRequest.h"
#include "progress/ProgressStore.h"
#include "progress/menu/MinigameRegistry.h"
#include "storage/DataLoader.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/WebResourceProvider.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"
#include "text/I18N.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/loading/LoadingUI.h"
#include "util/RecordJson.h"

namespace apptest {

using nlohmann::json;
using player::AppServices;

// One episode of two chapters; the first downloads two pictures before it plays.
inline const char* kOneEpisodeDrama = R"({"id": "tale", "package": "com.example.tale", "defaultPlayerName": "Robin",
  "episodes": [{"id": "ep1", "name": "Spring", "chapters": [
      {"id": "c1", "path": "chapters/c1.chapter", "modules": {"Scene2D": "scenes/s1.scene"},
       "assets": ["pictures/a.png", "pictures/b.png"]},
      {"id": "c2", "path": "chapters/c2.chapter", "assets": []}]}]})";

inline storyserver::Bytes PackDrama(const std::string& jsonSource) {
    auto drama = player::FromJsonText<player::Drama>(jsonSource);
    return *player::DataLoader::Serialize(drama);
}

inline storyserver::Bytes BytesOf(const std::string& text) { return storyserver::Bytes(text.begin(), text.end()); }

// The server's side of the story: one language, so the language is settled without a choice.
inline json ServerSettings(const std::string& package = "com.example.tale", int episodes = 1) {
    json list = json::array();
    for (int e = 1; e <= episodes; ++e)
        list.push_back({{"server_id", 100 + e},
                        {"title", "Episode " + std::to_string(e)},
                        {"chapters", {{{"path", "chapters/c1.chapter"}}, {{"path", "chapters/c2.chapter"}}}}});
    return {
        {"drama_id", 3},
        {"package", package},
        {"sex", 1},
        {"data", "drama.dat"},
        {"episodes", list},
        {"languages", {{{"id", 1}, {"title", "English"}, {"version", "1"}, {"iso", "en"},
                        {"texts", {{"DEFAULT_FEMALE_NAME", "Robin"}, {"SERVER_BUSY", "The server is busy."},
                                   {"NETWORK_DEFAULT_ERROR", "Please try again."}}}}}},
        {"constants", {{"constants_version", "1"}, {"max_name_size", "12"}}},
        {"announcements", json::array()},
        {"banners", json::array()},
        {"exchanges", json::array()},
        {"products", json::array()},
        {"bonuses", {{"login", {{"ticket", 0}, {"ruby", 0}}}, {"chapter", {{"ticket", 0}, {"ruby", 0}}}, {"video", 0}}},
    };
}

class AppServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        ResetStatics();
        platform::Paths::SetPersistentDataPath((dir.path() / "data").string());
        platform::Paths::SetTemporaryCachePath((dir.path() / "cache").string());
        platform::Preferences::Reload();
        player::LoadingUI::ResetForTests();
        player::LoadingModalUI::ResetForTests();
        // The app's scenes as the steps find them: the engine, the story screen and the loading views.
        platform::Screen::SetSize(540, 960);
        platform::Object::Create("Engine")->AddComponent<player::Engine>();
        player::app::BuildGameUI();
        loading = player::app::BuildLoadingViews();
        // What the language step leaves installed: the server's texts.
        player::I18N::SetI18N(player::I18N::Table{{"NETWORK_DEFAULT_ERROR", "Please try again."}});
    }
    void TearDown() override {
        app.reset();
        if (server) server->Stop();
        ResetStatics();
        player::LoadingUI::ResetForTests();
        player::LoadingModalUI::ResetForTests();
        platform::World::Reset();
        platform::Screen::Reset();
        platform::Preferences::Reload();
        platform::Paths::Reset();
        platform::Log::SetQuiet(false);
    }
    static void ResetStatics() {
        AppServices::server.reset();
        player::Engine::ResetForTests();
        player::I18N::ResetForTests();
        player::MinigameRegistry::Reset();
        player::ResourceProvider::Reset();
        player::ApiService::ResetClientForTests();
        player::ApiClient::ResetRunnerForTests();
        player::WebResourceProvider::ResetStatics();
        player::ProgressStore::ResetSettings();
        platform::WebRequest::ResetDefaults();
        platform::CrashMetadata::Reset();
        platform::Clock::Reset();
    }

    // Serves the files from a story folder made for the test.
    void StartStory(json settings, const std::map<std::string, storyserver::Bytes>& storyFiles) {
        auto folder = dir.path() / ("story-" + std::to_string(++stories));
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : storyFiles) {
            std::filesystem::create_directories((folder / name).parent_path());
            testsupport::WriteFile(folder / name, std::string(bytes.begin(), bytes.end()));
        }
        StartStoryOn(std::move(settings), folder.string());
    }
    // The story of the default files: the one-episode drama and its two pictures.
    void StartStory() {
        StartStory(ServerSettings(), {{"drama.dat", PackDrama(kOneEpisodeDrama)},
                                      {"pictures/a.png", BytesOf("picture a")},
                                      {"pictures/b.png", BytesOf("picture b, a little longer")},
                                      {"pictures/unused.png", BytesOf("never asked for")}});
    }
    // The sample story as the build makes it, with its own server settings.
    void StartSampleStory() {
        std::ifstream in(testsupport::SourceDir() / "tools/sample-story/server.json");
        StartStoryOn(json::parse(in), (testsupport::BuildDir() / "sample-story").string());
    }
    void StartStoryOn(json settings, const std::string& folder) {
        if (server) server->Stop();
        storyserver::StoryServer::Options o;
        o.clientSecret = "app-secret";
        o.storyDir = folder;
        server = std::make_unique<storyserver::StoryServer>(o);
        server->Start();
        world = std::make_shared<storyserver::StoryWorld>(std::move(settings));
        world->Install(*server);
        player::ServerSettings s;
        s.packageName = "com.example.app";
        s.apiUrl = server->ApiUrl();
        s.tokenUrl = server->TokenUrl();
        s.clientId = "2";
        s.clientSecret = "app-secret";
        AppServices::server = s;
    }

    AppServices& MakeApp(AppServices::Start start = AppServices::Start::Manually) {
        app = std::make_unique<AppServices>(start);
        return *app;
    }
    // What Localize leaves behind: the language list read and the one language set on the server.
    void SettleLanguage(const std::string& language = "English") {
        bool done = false;
        std::string failure;
        auto fail = [&](const std::string& m) {
            failure = m;
            done = true;
        };
        app->progress().DownloadLanguageList([&](std::vector<std::string>) { done = true; }, fail);
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done; }));
        ASSERT_EQ(failure, "");
        done = false;
        app->progress().SetLanguage(language, [&] { done = true; }, fail);
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done; }));
        ASSERT_EQ(failure, "");
    }

    // The start-up dialog on screen, if any.
    player::ModalMessage* Dialog() const {
        auto* host = loading ? loading->_modal.get() : nullptr;
        if (!host || !host->HasModal() || !host->messageView || !host->messageView->shown()) return nullptr;
        return host->messageView.get();
    }
    std::string DialogText() const {
        auto* d = Dialog();
        return d ? d->_message->text() : std::string();
    }
    // Long frames: the client's own retries wait seconds of frame time first.
    bool WaitForDialog() {
        return testsupport::PumpFramesUntil([&] { return Dialog() != nullptr; }, 0.25f);
    }
    void PressOK() {
        auto* d = Dialog();
        ASSERT_TRUE(d) << "no dialog";
        d->OnOK();
        testsupport::PumpFramesFor(0.05);
    }

    // API requests' command codes joined by ",", in order.
    std::vector<std::string> ApiCommands() const {
        std::vector<std::string> out;
        for (const auto& r : server->Requests("/api")) {
            std::string joined;
            for (const auto& c : r.commands) joined += (joined.empty() ? "" : ",") + c;
            out.push_back(joined);
        }
        return out;
    }
    std::string Commands() const {
        std::string all;
        for (const auto& c : ApiCommands()) all += (all.empty() ? "" : " ") + c;
        return all;
    }
    size_t CountCommand(const std::string& code) const {
        size_t n = 0;
        for (const auto& r : server->Requests("/api"))
            for (const auto& c : r.commands) n += c == code;
        return n;
    }
    std::filesystem::path DataPath() const { return dir.path() / "data"; }
    std::filesystem::path CachePath() const { return dir.path() / "cache"; }

    testsupport::TempDir dir;
    std::unique_ptr<storyserver::StoryServer> server;
    std::shared_ptr<storyserver::StoryWorld> world;
    std::unique_ptr<AppServices> app;
    player::LoadingUI* loading = nullptr;
    int stories = 0;
};

}  // namespace apptest
