// The player's main job against the story server (in this process, on loopback): a cold start on a fresh
// data folder logs in, downloads the chapter, asks for a name, plays to a choice, saves and uploads when
// sent to the background; the next run resumes at the saved command without fetching a file (both show
// the server's banner as the story starts). A run that cannot reach its server ends at the network dialog, and fails. The
// sample's purchase script buys rubies in the stand-in store, which the server credits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "StoryServer.h"
#include "StoryWorld.h"
#include "data/LocalSaveData.h"
#include "platform/services/Files.h"
#include "storage/LocalStorage.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Player() { return (testsupport::BuildDir() / "storyplayer").string(); }
fs::path Story() { return testsupport::BuildDir() / "sample-story"; }

nlohmann::json BuildSettings() {
    return nlohmann::json::parse(testsupport::ReadFile(testsupport::SourceDir() / "config/build-settings.json"));
}
std::string ClientSecret() { return BuildSettings().at("client_secret").get<std::string>(); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value after `before` in the last log line that has it, up to a blank.
std::string Logged(const std::string& log, const std::string& before) {
    size_t at = log.rfind(before);
    if (at == std::string::npos) return {};
    at += before.size();
    return log.substr(at, log.find_first_of(" \n", at) - at);
}

class ServerPlay : public ::testing::Test {
protected:
    void SetUp() override {
        storyserver::StoryServer::Options o;
        o.clientSecret = ClientSecret();
        o.storeKey = BuildSettings().at("store_key").get<std::string>();
        o.storyDir = Story().string();
        server = std::make_unique<storyserver::StoryServer>(o);
        server->Start();
        world = storyserver::StoryWorld::FromFile((testsupport::SourceDir() / "tools/sample-story/server.json").string(),
                                                 (dir.path() / "state.json").string());
        world->Install(*server);
    }
    void TearDown() override { server->Stop(); }

    size_t FilesFetched() const {
        size_t n = 0;
        for (const auto& r : server->Requests()) n += r.path.rfind("/files/", 0) == 0;
        return n;
    }

    testsupport::ProcessResult Run(const std::string& input, const std::string& out, std::vector<std::string> more = {}) {
        testsupport::RunOptions r;
        fs::path script = input.find('/') == std::string::npos ? testsupport::SourceDir() / "tools/sample-story" / input
                                                               : fs::path(input);
        r.argv = {Player(),  "--server", server->Url(""), "--data-dir", (dir.path() / "data").string(),
                  "--input", script.string(),
                  "--frames", "20000", "--frame-every", "0", "--seed", "1", "--out", (dir.path() / out).string()};
        r.argv.insert(r.argv.end(), more.begin(), more.end());
        r.captureErr = true;
        r.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        return testsupport::Run(r);
    }
    std::string Log(const std::string& out) { return testsupport::ReadFile(dir.path() / out / "log.txt"); }

    // The one local save of the data folder, read back as the player stores it.
    std::shared_ptr<player::LocalSaveData> LocalSave() {
        fs::path usrdata = dir.path() / "data" / "usrdata";
        std::vector<std::string> found;
        for (auto& entry : fs::recursive_directory_iterator(usrdata))
            if (entry.path().filename() == "save.data") found.push_back(fs::relative(entry.path(), usrdata).string());
        EXPECT_EQ(found.size(), 1u);
        if (found.empty()) return nullptr;
        platform::Paths::SetPersistentDataPath((dir.path() / "data").string());
        auto save = player::LocalStorage::ReadRecord<player::LocalSaveData>(found[0]);
        platform::Paths::Reset();
        return save;
    }

    testsupport::TempDir dir;
    std::unique_ptr<storyserver::StoryServer> server;
    std::shared_ptr<storyserver::StoryWorld> world;
};

TEST_F(ServerPlay, AColdStartPlaysSavesAndUploadsAndTheNextRunResumesWithNothingToFetch) {
    auto cold = Run("play-cold.input", "cold");
    std::string log = Log("cold");
    ASSERT_EQ(cold.exitCode, 0) << cold.err << log;
    EXPECT_GT(FilesFetched(), 0u);
    std::string saved = Logged(log, "AppServices: uploaded the save at command ");
    ASSERT_FALSE(saved.empty()) << log;
    EXPECT_TRUE(Has(log, " step 2 name Wren\n")) << log;
    EXPECT_TRUE(Has(log, " step 3 if advert\n")) << log;  // the build is the maker's: the server's banner

    // The local save and the server's slot name the same place, with the same variables.
    auto local = LocalSave();
    ASSERT_TRUE(local && local->data);
    EXPECT_EQ(local->data->commandId.value_or(""), saved);
    EXPECT_EQ(local->data->nickName, "Wren");
    auto state = world->Players();
    std::vector<nlohmann::json> slots;
    for (auto& [user, player] : state.items())
        for (auto& slot : player.at("slots")) slots.push_back(slot);
    ASSERT_EQ(slots.size(), 1u) << state.dump();
    auto uploaded = nlohmann::json::parse(slots[0].at("data").get<std::string>());
    EXPECT_EQ(uploaded.value("commandId", ""), saved);
    EXPECT_EQ(uploaded.value("episodeId", ""), local->data->episodeId);
    EXPECT_EQ(uploaded.value("chapterId", ""), local->data->chapterId);
    ASSERT_TRUE(local->data->variables);
    nlohmann::json variables = nlohmann::json::object();
    for (const auto& [key, value] : *local->data->variables) variables[key] = value;
    EXPECT_EQ(uploaded.value("variables", nlohmann::json::object()), variables);

    // The second run fetches nothing, starts at the saved command and shows the lines before it again.
    size_t fetched = FilesFetched();
    auto resume = Run("play-resume.input", "resume");
    log = Log("resume");
    ASSERT_EQ(resume.exitCode, 0) << resume.err << log;
    EXPECT_EQ(FilesFetched(), fetched);
    EXPECT_EQ(Logged(log, "AppServices: playing from command "), saved);
    EXPECT_TRUE(Has(log, " end\n")) << log;
    EXPECT_TRUE(Has(log, " step 1 if advert\n")) << log;
    EXPECT_TRUE(Has(log, "passed over") || Has(log, " step 2 if line")) << log;
}

TEST_F(ServerPlay, ThePurchaseScriptBuysRubiesInTheStandInStoreAndTheServerCreditsThem) {
    // The stand-in store as the README names it: the sample's products, signing with the server's key,
    // written by scripts/setup beside the build settings.
    auto run = Run("purchase.input", "purchase", {"--fake-store", (testsupport::SourceDir() / "config/store.json").string()});
    std::string log = Log("purchase");
    ASSERT_EQ(run.exitCode, 0) << run.err << log;
    EXPECT_TRUE(Has(log, " step 6 buy 1\n")) << log;
    EXPECT_TRUE(Has(log, " step 7 dialog ok\n")) << log;

    // The server credited the first ruby offer once and had its transaction acknowledged.
    auto state = world->Players();
    std::vector<std::pair<std::string, nlohmann::json>> transactions;
    for (auto& [user, player] : state.items()) {
        nlohmann::json held = player.value("transactions", nlohmann::json::object());
        for (auto& [id, record] : held.items()) transactions.emplace_back(user, record);
    }
    ASSERT_EQ(transactions.size(), 1u) << state.dump();
    EXPECT_EQ(transactions[0].second["product"], "sample.rubies.10");
    EXPECT_EQ(transactions[0].second["currency_code"], "USD");
    EXPECT_EQ(transactions[0].second["price"], "0.99");
    EXPECT_EQ(transactions[0].second["acknowledged"], true);
    auto user = server->GetUser(transactions[0].first);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->ruby, 10 + 10);  // the account's start, and the ten bought
    EXPECT_FALSE(Has(log, BuildSettings().at("store_key").get<std::string>())) << "the key is never logged";
}

// The keyboard against the server, as a computer's user plays: Return answers the name dialog and Space and
// Return tap past each line, through the platform's input as keys; a key that did not go on would leave
// the next step waiting, and the run would fail with it untaken.
TEST_F(ServerPlay, SpaceAndReturnTapTheStoryAndReturnPressesTheDialogsOK) {
    testsupport::WriteFile(dir.path() / "keys.input", R"(if list English
key Return name Wren
if advert
key Space line
key Return line
key Space line
key Return line
if line
if line
choice 1
quit
)");
    auto run = Run((dir.path() / "keys.input").string(), "keys");
    std::string log = Log("keys");
    ASSERT_EQ(run.exitCode, 0) << run.err << log;
    for (const char* step : {" step 2 key Return name Wren\n", " step 4 key Space line\n", " step 5 key Return line\n",
                             " step 6 key Space line\n", " step 7 key Return line\n", " step 10 choice 1\n"})
        EXPECT_TRUE(Has(log, step)) << step << "\n" << log;
    EXPECT_EQ(Logged(log, "AppServices: playing from command "), "(the");  // the start, once named
    EXPECT_EQ(LocalSave()->data->nickName, "Wren");
}

TEST_F(ServerPlay, ARunThatCannotReachItsServerEndsAtTheNetworkDialogAndFails) {
    std::string url = server->Url("");
    server->Stop();
    testsupport::RunOptions r;
    r.argv = {Player(), "--server", url, "--data-dir", (dir.path() / "data").string(), "--frames", "300",
              "--frame-every", "0", "--out", (dir.path() / "out").string()};
    r.captureErr = true;
    auto run = testsupport::Run(r);
    std::string log = Log("out");
    EXPECT_EQ(run.exitCode, 1) << log;
    EXPECT_TRUE(Has(log, "storyplayer: the run ended at the dialog \"")) << log;
    EXPECT_TRUE(Has(run.err, "the run ended at the dialog")) << run.err;
}

}  // namespace
