/*
 * Gives each progress test a running story server and a store connected to it, and turns the
 * store's callback calls into plain blocking ones. SetUp clears process-wide state, writes the
 * story files to a temporary folder, starts the server on them and builds the store; SignIn then
 * fetches the languages, picks one and logs in. Requests go through Run, which pumps frames until
 * a callback arrives and returns the failure text, or "" on success. The store takes its addresses
 * from the server, so a server has to be running before MakeStore, and replacing the server drops
 * the store. Tests then compare the store's results with the settings, the files and the server's
 * request log.
 */
#pragma once

// A story on the project's story server for the progress tests: two episodes of four chapters each (the
// drama in the sample story's JSON source form, packed at test time), a remap file, two pictures sharing
// one hash, two languages with texts, constants, offers, currency and in-story products; and a progress
// store signed in to it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "StoryServer.h"
#include "StoryWorld.h"
#include "progress/ProgressStore.h"
#include "storage/resources/WebResourceProvider.h"
#include "net/api/ApiClient.h"
#include "platform/core/World.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"
#include "storage/DataLoader.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"
#include "util/RecordJson.h"

namespace progresstest {

using nlohmann::json;

// Chapter ids e1c1 … e2c4; chapter k of episode n has the script "chapters/e<n>c<k>.chapter".
inline const char* kDramaSource = R"({"id": "sample", "package": "com.example.story", "defaultPlayerName": "",
  "episodes": [
    {"id": "e1", "name": "Spring", "chapters": [
      {"id": "e1c1", "path": "chapters/e1c1.chapter"}, {"id": "e1c2", "path": "chapters/e1c2.chapter"},
      {"id": "e1c3", "path": "chapters/e1c3.chapter"}, {"id": "e1c4", "path": "chapters/e1c4.chapter"}]},
    {"id": "e2", "name": "Summer", "chapters": [
      {"id": "e2c1", "path": "chapters/e2c1.chapter"}, {"id": "e2c2", "path": "chapters/e2c2.chapter"},
      {"id": "e2c3", "path": "chapters/e2c3.chapter"}, {"id": "e2c4", "path": "chapters/e2c4.chapter"}]}]})";

// The source goes through the player's own Drama type and DataLoader, so the served "drama.dat"
// has the form the player itself writes.
inline storyserver::Bytes PackDrama(const std::string& jsonSource) {
    auto drama = player::FromJsonText<player::Drama>(jsonSource);
    return *player::DataLoader::Serialize(drama);
}

// A std::map lets tests write the remap as a brace list. Its entries are inserted in ascending key
// order, so {{10, "b"}, {3, "a"}} is packed as 3, then 10.
inline storyserver::Bytes PackRemap(const std::map<int32_t, std::string>& remap) {
    player::OrderedMap<int32_t, std::string> map;
    for (const auto& [k, v] : remap) map.insert_or_assign(k, v);
    return *player::DataLoader::Serialize(map);
}

// The key the store signs its receipts with, as the server knows it.
inline const char* kStoreKey = "progress-store-key";

// Builds new JSON on each call, so a test can change its copy and pass it to StartServer without
// affecting another test.
inline json DefaultSettings() {
    json chapters1 = json::array(), chapters2 = json::array();
    for (int c = 1; c <= 4; ++c) {
        json ch1 = {{"path", "sources/e1c" + std::to_string(c) + ".json"}, {"canvas", "sources/s1.json"}};
        // Chapter 2 names "c12" twice. The explicit json::array keeps the three pairs as a list; a
        // bare brace list of string-keyed pairs would become an object, and the second "c12" would
        // be lost.
        if (c == 2) ch1["metrics"] = json::array({{"c12", "took the train"}, {"c13", "stayed"}, {"c12", "ran"}});
        chapters1.push_back(ch1);
        chapters2.push_back({{"path", "sources/e2c" + std::to_string(c) + ".json"}});
    }
    // Tests count on these numbers. The login bonus of 1 ticket and 2 rubies, the exchange of 1
    // ruby for 2 tickets and the rose at 3 rubies make up the totals ProgressEconomyTest expects:
    // 10 rubies become 12, 11 and then 8. Changing a value here means changing those sums as well.
    return {
        {"drama_id", 7},
        {"package", "com.example.story"},
        {"sex", 1},
        {"data", "drama.dat"},
        {"episodes", {{{"server_id", 101}, {"title", "Spring"}, {"chapters", chapters1}},
                      {{"server_id", 102}, {"title", "Summer"}, {"chapters", chapters2}}}},
        {"languages", {{{"id", 1}, {"title", "English"}, {"version", "3"}, {"iso", "en"},
                        {"texts", {{"DEFAULT_FEMALE_NAME", "Mia"}, {"DEFAULT_MALE_NAME", "Leo"},
                                   {"APP_LIST_FEMALE_URL", "https://apps.example/list?x=1"}}}},
                       {{"id", 2}, {"title", "Deutsch"}, {"version", "1"}, {"iso", "de"},
                        {"texts", {{"DEFAULT_FEMALE_NAME", "Mia"}}}}}},
        {"constants", {{"constants_version", "4"}, {"max_name_size", "12"}, {"app_open_timeout", "x"}}},
        {"banners", {{{"url", "https://a.example"}, {"image", "a.png"}, {"package_name", "com.other"},
                      {"weight", 2}, {"at", {"start", "popup", "slot"}}},
                     {{"url", "https://self.example"}, {"image", "s.png"}, {"package_name", "com.example.story"},
                      {"weight", 1}, {"at", {"menu"}}}}},
        {"exchanges", {{{"asset_id", 11}, {"asset_group_id", 3}, {"asset_num", 2}, {"ex_asset_group_id", 2},
                        {"ex_asset_num", 1}, {"title", "Two tickets"}, {"desc", "for a ruby"}},
                       {{"asset_id", 12}, {"asset_group_id", 1}, {"asset_num", 1}, {"ex_asset_group_id", 4},
                        {"ex_asset_num", 5}, {"title", "Odd"}, {"desc", ""}}}},
        {"shop_products", {{{"id", 21}, {"asset_group_id", 2}, {"title", "Rubies"}, {"desc", "a pouch"},
                            {"store_product_id", "gems.60"}, {"price", "4.99"}, {"amount", 55}, {"bonus", 5},
                            {"hot_deal", true}},
                           {{"id", 22}, {"asset_group_id", 3}, {"title", "Tickets"}, {"desc", ""},
                            {"store_product_id", "tickets.3"}, {"price", "1.99"}, {"amount", 3}, {"bonus", 0},
                            {"hot_deal", false}}}},
        {"products", {{{"product_key", "rose"}, {"ruby_price", 3}, {"ticket_price", 0}, {"drama_id", 7},
                       {"episode_id", 101}, {"chapter_id", 2}},
                      {{"product_key", "letter"}, {"ruby_price", 0}, {"ticket_price", 1}, {"drama_id", 7},
                       {"episode_id", 101}, {"chapter_id", 3}}}},
        {"bonuses", {{"login", {{"ticket", 1}, {"ruby", 2}}}, {"chapter", {{"ticket", 0}, {"ruby", 1}}}, {"video", 5}}},
        {"minigame", {{"game", "slot"}, {"badge", true}, {"is_available", true}, {"available_at", 0},
                      {"spin", {{"point", -5}, {"prize", 5}, {"ad", 1}, {"adnetwork", "rewarded-video"}}}}},
        {"chat", {{{"message", "Hello, [MC]."}, {"emotion", "smile"}, {"yesNo", false}, {"finished", true}}}},
    };
}

// GoogleTest makes a new object of this class for each test, so the members start out fresh. The
// player's and the platform's static state does not, which is why both SetUp and TearDown reset
// it.
class ProgressTest : public ::testing::Test {
protected:
    // The resets come first, so that the server and the store start from a known state. `files`
    // has to be filled before StartServer, which writes it to disk, and MakeStore comes last
    // because it reads the server's addresses.
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        player::ApiClient::ResetRunnerForTests();
        player::WebResourceProvider::ResetStatics();
        // Saved files such as "lang.dat" land in this test's own folder, so a cache left by
        // another test cannot answer a request.
        platform::Paths::SetPersistentDataPath(dir.path().string());
        player::ProgressStore::ResetSettings();  // downloads through the web resource provider
        // Only the first two chapters of episode e1 have a remap file. The names are the paths
        // below the story folder, and tests look the bytes up here again to compute the expected
        // hashes.
        files = {{"drama.dat", PackDrama(kDramaSource)},
                 {"chapters/e1c1.chapter.remap", PackRemap({{3, "cmd-3"}, {10, "cmd-10"}, {15, "cmd-15"}, {20, "cmd-20"}})},
                 {"chapters/e1c2.chapter.remap", PackRemap({{3, "cmd-3"}, {10, "cmd-10"}})},
                 {"pictures/a.png", {'s', 'a', 'm', 'e'}},
                 {"pictures/b.png", {'s', 'a', 'm', 'e'}},
                 {"pictures/c.png", {'o', 't', 'h', 'e', 'r'}}};
        StartServer(DefaultSettings(), files);
        MakeStore();
    }
    // The store goes first, while the server it talks to is still up. The static state is reset
    // after that, so nothing set here carries over to the next test.
    void TearDown() override {
        store.reset();
        // TearDown also runs when SetUp failed early, in which case there may be no server yet.
        if (server) server->Stop();
        player::ApiService::ResetClientForTests();
        player::ApiClient::ResetRunnerForTests();
        player::ProgressStore::ResetSettings();
        player::WebResourceProvider::ResetStatics();
        platform::World::Reset();
        platform::Paths::Reset();
        platform::Log::SetQuiet(false);
    }

    // Replaces the running server with one that serves the given files. The old store is dropped
    // and no new one is made, so a test that calls this has to call MakeStore before using
    // `store`.
    void StartServer(json settings, std::map<std::string, storyserver::Bytes> storyFiles, std::string stateFile = {}) {
        store.reset();
        if (server) server->Stop();
        // The story folder, as the sample story's generator leaves it.
        auto folder = dir.path() / ("story-" + std::to_string(++stories));
        // The counter gives each call its own folder, "story-1", then "story-2", so files of an
        // earlier story don't show up in a later one.
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : storyFiles) {
            // Names may contain folders, such as "chapters/e1c1.chapter.remap", so the parent is
            // created before the file is written.
            std::filesystem::create_directories((folder / name).parent_path());
            testsupport::WriteFile(folder / name, std::string(bytes.begin(), bytes.end()));
        }
        StartServerOn(std::move(settings), folder.string(), stateFile);
    }
    // Serves a folder that already exists. Passing the same folder again, with the same state
    // file, lets a test restart the server without writing the story anew.
    void StartServerOn(json settings, const std::string& folder, std::string stateFile = {}) {
        store.reset();
        if (server) server->Stop();
        storyserver::StoryServer::Options o;
        o.clientSecret = "progress-secret";
        o.storeKey = kStoreKey;
        o.storyDir = folder;
        server = std::make_unique<storyserver::StoryServer>(o);
        server->Start();
        // The world supplies the story's answers and is installed on the server just made. `world`
        // stays at hand so that tests can reach its data directly, as PutSlot does.
        world = std::make_shared<storyserver::StoryWorld>(std::move(settings), stateFile);
        world->Install(*server);
    }
    // Needs a running server, whose addresses it reads. Disk and server data stay as they are, so
    // calling it again acts like restarting the app. The client secret has to equal the one given
    // in StartServerOn, and the default user the one userName returns.
    void MakeStore(const std::string& package = "com.example.story", const std::string& user = "player-1") {
        player::ApiService::ResetClientForTests();
        player::ServerSettings s{package, server->ApiUrl(), server->TokenUrl(), "2", "progress-secret", user, "pw"};
        store = std::make_shared<player::ProgressStore>(package, s, "1.0.0", nullptr);
    }
    // The order matters: SetLanguage looks the title up in the downloaded list and fails with
    // "Language not found" when it isn't there. The assertions leave only this helper, not the
    // calling test, so after a failure the test body goes on.
    void SignIn(const std::string& language = "English", const std::string& package = "com.example.story") {
        ASSERT_EQ(Run([&](auto done, auto fail) {
                      store->DownloadLanguageList([done](std::vector<std::string>) { done(); }, fail);
                  }),
                  "");
        ASSERT_EQ(Run([&](auto done, auto fail) { store->SetLanguage(language, done, fail); }), "");
        ASSERT_EQ(Login(package), "");
    }
    // Returns "" or the failure message. The four results are stored in the login fields only on
    // success; after a failure those fields keep what they held before.
    std::string Login(const std::string& package = "com.example.story") {
        return Run([&](auto done, auto fail) {
            store->Login(
                "acct", package, std::nullopt,
                [this, done](std::shared_ptr<player::Drama> drama, player::ServerConstants constants,
                             player::LoginData data, std::optional<player::PlayerStatus> status) {
                    loggedIn = drama;
                    loginConstants = constants;
                    loginData = data;
                    loginStatus = status;
                    done();
                },
                fail);
        });
    }

    // Runs `start(done, fail)` and pumps frames until one of them ran; the failure's message or "".
    template <class Start>
    std::string Run(Start start) {
        // The callbacks write to these locals by reference, so they have to arrive while Run is
        // still pumping.
        bool finished = false;
        std::string failure;
        // Real std::function objects give the tests' generic lambdas a concrete type for `done`
        // and `fail`, one they can copy into their own callbacks.
        std::function<void()> done = [&] { finished = true; };
        std::function<void(const std::string&)> fail = [&](const std::string& m) {
            // An empty message is replaced, because "" is what Run returns for success.
            failure = m.empty() ? "(empty failure)" : m;
            finished = true;
        };
        start(done, fail);
        // When the wait gives up, a failure is recorded for the test and the message is still "",
        // so the return value alone doesn't show that no callback came.
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return finished; })) << "no callback";
        return failure;
    }

    // Every API request's command codes joined by ",", in order.
    std::vector<std::string> ApiCommands() const {
        // Covers the log since the server started or since ClearRequests was last called. A
        // request with two commands gives one entry, such as "050007,050001".
        std::vector<std::string> out;
        for (const auto& r : server->Requests("/api")) {
            std::string joined;
            for (const auto& c : r.commands) joined += (joined.empty() ? "" : ",") + c;
            out.push_back(joined);
        }
        return out;
    }
    // Downloads of story files and of the manifest.
    size_t FileRequests() const {
        // The two kinds are counted in different places: story files by the server's file store,
        // the manifest by its path in the request log.
        size_t n = server->files()->requestCount();
        for (const auto& r : server->Requests())
            if (r.path.starts_with("/documents/")) ++n;
        return n;
    }
    // A failed load is recorded without stopping the test, and the result is then null, so a
    // caller has to check it before use.
    std::shared_ptr<player::SaveData> Load(const std::string& episode) {
        std::shared_ptr<player::SaveData> out;
        EXPECT_EQ(Run([&](auto done, auto fail) {
                      store->LoadGameProgress(episode, [&, done](std::shared_ptr<player::SaveData> s) {
                          out = s;
                          done();
                      }, fail);
                  }),
                  "");
        return out;
    }
    // Returns the data the store hands to its callback, or null after a failure.
    std::shared_ptr<player::SaveData> Save(std::shared_ptr<player::SaveData> data) {
        std::shared_ptr<player::SaveData> out;
        EXPECT_EQ(Run([&](auto done, auto fail) {
                      store->SaveGameProgress(data, [&, done](std::shared_ptr<player::SaveData> s) {
                          out = s;
                          done();
                      }, fail);
                  }),
                  "");
        return out;
    }
    // A slot as the server keeps it, for the signed-in player.
    void PutSlot(int32_t episodeId, int32_t story, int32_t chapter, int32_t command, const std::string& data,
                 int32_t language = 1) {
        // Writes straight into the server's data, without a request from the store, so the log is
        // unchanged. The episode is the server's id, 101 and not "e1". The points follow from the
        // chapter: chapter 3 is kept with point 2.
        world->PutSlot(userName(), {{"drama_id", 7}, {"episode_id", episodeId}, {"story_id", story},
                                    {"language_id", language}, {"chapter_id", chapter}, {"command_id", command},
                                    {"save_slot", 1}, {"point", chapter - 1}, {"data", data}});
    }
    // Has to match MakeStore's default user; otherwise PutSlot would write slots for a player who
    // isn't signed in.
    std::string userName() const { return "player-1"; }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the server
    // and the store that use it.
    testsupport::TempDir dir;
    std::unique_ptr<storyserver::StoryServer> server;
    std::shared_ptr<storyserver::StoryWorld> world;
    std::map<std::string, storyserver::Bytes> files;
    std::shared_ptr<player::ProgressStore> store;
    int stories = 0;
    std::shared_ptr<player::Drama> loggedIn;
    player::ServerConstants loginConstants;
    player::LoginData loginData;
    // Optional, because a login may succeed without a status; an empty value here does not by
    // itself mean that the login failed.
    std::optional<player::PlayerStatus> loginStatus;
};

}  // namespace progresstest
