// Login against the story server: the drama data from the manifest or the local cache, the constants,
// the choice metrics, the default player name and the language sent first for another package.

#include "ProgressFixture.h"
#include <fstream>

#include "storage/LocalStorage.h"

namespace progresstest {
namespace {

using namespace player;

// These tests sign a store in to a story server started in the test and check three sides of it:
// the requests the server saw, the files the store wrote locally, and the state and callback
// values it ended with. A case that needs other settings or files restarts the server, empties the
// local folder and makes a new store, in that order, then goes through language list, language and
// login. Cached data or requests from an earlier step would blur the counts, so they are cleared
// before the step under test. The constants' parser is tested by itself, without a server.
class ProgressLoginTest : public ProgressTest {};

TEST_F(ProgressLoginTest, AColdLoginFetchesTheDramaAndASecondWithTheSameManifestFetchesNothing) {
    SignIn();
    ASSERT_TRUE(loggedIn);
    EXPECT_EQ(loggedIn->episodes.size(), 2u);
    EXPECT_EQ(FileRequests(), 2u);  // the manifest and the drama file
    EXPECT_TRUE(platform::Files::Exists(LocalStorage::FullPath("drama.dat")));
    EXPECT_TRUE(platform::Files::Exists(LocalStorage::FullPath("const.dat")));
    const auto& state = store->state();
    EXPECT_EQ(state.dramaId, 7);
    EXPECT_EQ(state.userId.value_or(""), loginStatus->userId);
    // The drama data carries the manifest's hash, so the state can be matched against the manifest
    // it was made from.
    EXPECT_EQ(state.dramaData->hash, world->manifestHash());
    // Every packed file is an asset: the chapters and canvases the manifest names are sources.
    EXPECT_EQ(state.dramaData->assets->size(), files.size());
    // The "m" pairs of the manifest's second chapter, the later pair winning.
    ASSERT_TRUE(state.dramaData->choiceMetrics);
    EXPECT_EQ(*state.dramaData->choiceMetrics,
              (OrderedMap<std::string, DramaData::TextMap>{{"e1c2", {{"c12", "ran"}, {"c13", "stayed"}}}}));
    EXPECT_EQ(loginData.loginBonusTickets, 1);
    EXPECT_EQ(loginData.loginBonusRubies, 2);
    EXPECT_EQ(loginData.videoBonusPoints, 5);
    EXPECT_EQ(loginData.minigameName, "slot");
    EXPECT_EQ(loginData.minigameBadge, 1);
    EXPECT_FALSE(loginData.announcements);
    // "max_name_size" "12" is taken; "app_open_timeout" "x" keeps its default.
    EXPECT_EQ(loginConstants.maxNameSize, 12);
    EXPECT_FLOAT_EQ(loginConstants.appOpenTimeout, 1.0f);

    // A new store on the same device: the cached drama data is used, "const.dat" written again.
    ASSERT_TRUE(platform::Files::Delete(LocalStorage::FullPath("const.dat")));
    server->ClearRequests();
    // The counts start over here, so the zero below covers the second login alone and not the two
    // files of the first.
    server->files()->ResetCounters();
    // A new store has no state in memory: the drama data it ends up with can come from the local
    // folder, as no file is requested.
    MakeStore();
    SignIn();
    EXPECT_EQ(FileRequests(), 0u);
    EXPECT_TRUE(platform::Files::Exists(LocalStorage::FullPath("const.dat")));
    ASSERT_TRUE(loggedIn);
    EXPECT_EQ(loggedIn->episodes.size(), 2u);
    // The next login asks with the stored constants' version.
    EXPECT_EQ(store->state().constants->at("constants_version"), "4");
}

TEST_F(ProgressLoginTest, TheSampleStoryLogsInFromItsGeneratedFolderAndServerJson) {
    auto folder = testsupport::BuildDir() / "sample-story";
    // An ASSERT, so that a missing folder ends the test here with its reason instead of as a
    // failed login further down.
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "the sample story is made by the build";
    std::ifstream in(testsupport::SourceDir() / "tools/sample-story/server.json");
    StartServerOn(json::parse(in), folder.string());
    MakeStore("sample");
    SignIn("English", "sample");
    ASSERT_TRUE(loggedIn);
    EXPECT_EQ(loggedIn->id, "sample-story");
    EXPECT_EQ(FileRequests(), 2u);  // the manifest and "drama/story.bin"
    EXPECT_TRUE(platform::Files::Exists(LocalStorage::FullPath("drama.dat")));
    EXPECT_TRUE(platform::Files::Exists(LocalStorage::FullPath("const.dat")));
    EXPECT_EQ(loginConstants.maxNameSize, 12);
    // 1.5 differs from the default of 1.0, as 12 does from 10 above, so both values must have come
    // from the server's json.
    EXPECT_FLOAT_EQ(loginConstants.appOpenTimeout, 1.5f);
    // Every file the player fetches is an asset of the drama data, so the resource list names it.
    const auto& assets = *store->state().dramaData->assets;
    // Equal counts alone would also pass with wrong names, so two of the files are looked up by
    // their path as well.
    EXPECT_EQ(assets.size(), server->files()->files().size());
    EXPECT_NE(assets.find("chapters/chapter1.bin"), assets.end());
    EXPECT_NE(assets.find("scenes/valley.bin"), assets.end());
    // Nothing was saved in this test, so the load gives the episode's start and not a stored
    // place.
    auto save = Load("episode-1");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->chapterId, "chapter-1");
}

TEST_F(ProgressLoginTest, TheDefaultPlayerNameFollowsTheAudienceAndThePackage) {
    struct Case {
        int sex;
        std::string package;
        std::string name;
    };
    // Sex 1 and 3 give "Mia" and 2 gives "Leo". The last row differs from the first in its package
    // alone, and that turns "Mia" into "Leo".
    for (const Case& c : std::vector<Case>{{1, "com.example.story", "Mia"},
                                           {3, "com.example.story", "Mia"},
                                           {2, "com.example.story", "Leo"},
                                           {1, "yaoi.example.story", "Leo"}}) {
        SCOPED_TRACE(c.package + " sex " + std::to_string(c.sex));
        json settings = DefaultSettings();
        // The audience is a setting of the server, so each row needs a server of its own.
        settings["sex"] = c.sex;
        StartServer(settings, files);
        // Emptied before the store is made, so that no texts or drama data of the row before can
        // be read.
        platform::Files::DeleteDirectory(LocalStorage::Folder());
        MakeStore(c.package);
        // The texts first, so that the login can name the player.
        ASSERT_EQ(Run([&](auto done, auto fail) {
                      // Run's `done` takes no arguments, so the lambda drops the list and just
                      // reports success. Run gives "" for success and the failure's message
                      // otherwise.
                      store->DownloadLanguageList([done](std::vector<std::string>) { done(); }, fail);
                  }),
                  "");
        // The language is chosen between the list and the texts: the title is one of the list, and
        // the texts are those of the chosen language.
        ASSERT_EQ(Run([&](auto done, auto fail) { store->SetLanguage("English", done, fail); }), "");
        ASSERT_EQ(Run([&](auto done, auto fail) {
                      store->DownloadI18N([done](ProgressStore::TextMap) { done(); }, fail);
                  }),
                  "");
        ASSERT_EQ(Login(c.package), "");
        EXPECT_EQ(loggedIn->defaultPlayerName, c.name);
    }
}

TEST_F(ProgressLoginTest, AnotherPackageSendsTheLanguageFirstAndNoLanguageFailsAtOnce) {
    // No language was chosen on this store yet. The login fails before it sends anything, which
    // the empty command list shows.
    EXPECT_EQ(Login(), "Language not set before login");
    EXPECT_TRUE(ApiCommands().empty());

    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->DownloadLanguageList([done](std::vector<std::string>) { done(); }, fail);
              }),
              "");
    ASSERT_EQ(Run([&](auto done, auto fail) { store->SetLanguage("Deutsch", done, fail); }), "");
    // Drops the language list's request, which would otherwise be commands[0].
    server->ClearRequests();
    ASSERT_EQ(Login("com.example.other"), "");
    auto commands = ApiCommands();
    ASSERT_GE(commands.size(), 2u);
    // The ids of one request are joined by commas, so this is a single request with two commands,
    // sent ahead of the login's. The next request may carry more commands besides, so it is
    // searched for its id and not compared whole.
    EXPECT_EQ(commands[0], "050007,050001");
    EXPECT_NE(commands[1].find("010001"), std::string::npos);
    EXPECT_EQ(store->state().packageName, "com.example.other");
    EXPECT_EQ(loginStatus->languageTitle, "Deutsch");
}

TEST_F(ProgressLoginTest, ABrokenManifestOrDramaFileFailsWithItsMessage) {
    struct Case {
        const char* what;
        // Gets the settings and the files by reference and breaks one of them. Each case works on
        // fresh copies, so no change reaches the next case.
        std::function<void(json&, std::map<std::string, storyserver::Bytes>&)> change;
        std::string message;
    };
    // The cases fail at successive stages: no file to find, a file whose manifest entry has an
    // empty "data", and a file that is fetched but does not parse.
    const std::vector<Case> cases = {
        {"no drama file asset", [](json&, auto& f) { f.erase("drama.dat"); }, "Unable to find drama data asset."},
        {"no data attribute", [](json& s, auto&) { s["data"] = ""; }, "Drama data must be converted first."},
        {"garbage drama file", [](json&, auto& f) { f["drama.dat"] = {'n', 'o', 'p', 'e'}; }, "Unable to parse drama data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json settings = DefaultSettings();
        auto storyFiles = files;
        c.change(settings, storyFiles);
        StartServer(settings, storyFiles);
        platform::Files::DeleteDirectory(LocalStorage::Folder());
        MakeStore();
        ASSERT_EQ(Run([&](auto done, auto fail) {
                      store->DownloadLanguageList([done](std::vector<std::string>) { done(); }, fail);
                  }),
                  "");
        ASSERT_EQ(Run([&](auto done, auto fail) { store->SetLanguage("English", done, fail); }), "");
        EXPECT_EQ(Login(), c.message);
        // A failed login must not leave a "drama.dat", or a later login could take the broken data
        // from the cache.
        EXPECT_FALSE(platform::Files::Exists(LocalStorage::FullPath("drama.dat")));
    }
}

TEST(ServerConstants, ValuesParseLocaleFreeAndBadOnesKeepTheirDefaults) {
    struct Case {
        OrderedMap<std::string, std::string> map;
        ServerConstants expected;
    };
    // Starts from the defaults and changes the named fields, so a case lists just what should
    // differ.
    auto with = [](auto change) {
        ServerConstants c;
        change(c);
        return c;
    };
    // A value counts only if the whole text parses. The decimal comma in "2,5", the exponent in
    // "1e3" and the leading space in " 4" each leave the default, and so does 99999999999, which
    // is above the 32-bit limit of 2147483647.
    const std::vector<Case> cases = {
        {{{"max_name_size", "12"}, {"app_open_timeout", "x"}}, with([](auto& c) { c.maxNameSize = 12; })},
        {{{"app_open_timeout", "2.5"}, {"download_limit", "3"}}, with([](auto& c) {
             c.appOpenTimeout = 2.5f;
             c.downloadLimit = 3;
         })},
        {{{"app_open_timeout", "2,5"}, {"required_free_space", "1e3"}, {"required_free_buffer", " 4"}}, {}},
        {{{"max_name_size", "99999999999"}}, {}},
    };
    for (const auto& c : cases) {
        auto got = ServerConstants::FromMap(&c.map);
        // All five fields are compared in every case, so a bad value that disturbed a neighbouring
        // field would show.
        EXPECT_FLOAT_EQ(got.appOpenTimeout, c.expected.appOpenTimeout);
        EXPECT_EQ(got.maxNameSize, c.expected.maxNameSize);
        EXPECT_EQ(got.downloadLimit, c.expected.downloadLimit);
        EXPECT_EQ(got.requiredFreeBuffer, c.expected.requiredFreeBuffer);
        EXPECT_EQ(got.requiredFreeSpace, c.expected.requiredFreeSpace);
    }
    // The map is passed as a pointer and may be null, which gives the defaults.
    EXPECT_EQ(ServerConstants::FromMap(nullptr).maxNameSize, 10);
}

}  // namespace
}  // namespace progresstest
