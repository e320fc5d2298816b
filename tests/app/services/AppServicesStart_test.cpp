// The app controller's object and start sequence: its services, the chain of steps against the story
// server, the two shared failure dialogs, and the small helpers.
#include "app/services/AppServicesFixture.h"

#include "platform/core/FrameLoop.h"
#include "progress/SaveDataStore.h"
#include "storage/LocalStorage.h"

namespace apptest {
namespace {

using player::Drama;

TEST(AppServicesHelpers, FindChapterWalksEpisodesThenChapters) {
    auto drama = player::FromJsonText<Drama>(R"({"episodes": [
        {"id": "e1", "chapters": [{"id": "a"}, {"id": "b"}]},
        {"id": "e2", "chapters": [{"id": "c"}, {"id": "b"}]},
        {"id": "e3", "chapters": []}]})");
    struct Case {
        std::optional<std::string> episode, chapter;
        int episodeIndex, chapterIndex;  // -1: none
    } cases[] = {
        {std::nullopt, std::nullopt, 0, 0}, {"e2", std::nullopt, 1, 0}, {std::nullopt, "c", 1, 0},
        {"e2", "b", 1, 1},                  {std::nullopt, "b", 0, 1},  {"e1", "c", -1, -1},
        {"e9", std::nullopt, -1, -1},       {"e3", std::nullopt, -1, -1}, {std::nullopt, "zz", -1, -1},
    };
    for (const Case& c : cases) {
        auto chapter = AppServices::FindChapter(drama.get(), c.episode, c.chapter);
        std::string label = c.episode.value_or("-") + "/" + c.chapter.value_or("-");
        if (c.episodeIndex < 0)
            EXPECT_FALSE(chapter) << label;
        else
            EXPECT_EQ(chapter, drama->episodes[c.episodeIndex]->chapters[c.chapterIndex]) << label;
    }
    EXPECT_FALSE(AppServices::FindChapter(nullptr, std::nullopt, std::nullopt));
}

TEST(AppServicesHelpers, UnixNowIsWholeSecondsTruncatedTowardZero) {
    struct Case {
        int64_t ms, seconds;
    } cases[] = {{1'700'000'000'999, 1'700'000'000}, {0, 0}, {999, 0}, {-1'500, -1}, {-999, 0}};
    for (const Case& c : cases) {
        platform::Clock::UseManual(c.ms);
        EXPECT_EQ(AppServices::UnixNow(), c.seconds) << c.ms;
    }
    platform::Clock::Reset();
}

TEST_F(AppServicesTest, TheConstructorMakesTheServicesAndLeavesTheSequenceToTheCaller) {
    StartStory();
    MakeApp(AppServices::Start::Manually);
    EXPECT_EQ(app->applicationId(), "com.example.app");
    EXPECT_FALSE(app->identity().uuid.empty());
    EXPECT_FALSE(app->identity().guid.empty());
    EXPECT_TRUE(app->analytics());
    EXPECT_TRUE(app->ads());
    EXPECT_EQ(app->progress().state().packageName, "com.example.app");
    EXPECT_FALSE(app->saveStore());  // made by the local-save step
    EXPECT_FALSE(app->menu());       // made by the menu step
    testsupport::PumpFramesFor(0.3);
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_GE(app->framesSeen(), 10);
    // The server login is the device's identity.
    SettleLanguage();
    auto requests = server->Requests("/oauth/token");
    ASSERT_FALSE(requests.empty());
    auto fields = requests[0].FormFields();
    std::map<std::string, std::string> form(fields.begin(), fields.end());
    EXPECT_EQ(form["username"], app->identity().uuid);
    EXPECT_EQ(form["password"], app->identity().guid);
}

// The whole chain on a fresh device: every step once, in order, to a downloaded chapter.
TEST_F(AppServicesTest, TheSequenceRunsEveryStepOnceToTheDownloadedChapter) {
    StartStory();
    MakeApp(AppServices::Start::Manually);
    SettleLanguage();
    server->ClearRequests();
    app->StartSequence();
    auto cache = DataPath() / "data" / "com.example.tale";
    auto cachedFiles = [&] {
        size_t n = 0;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(cache, ec); !ec && it != std::filesystem::directory_iterator(); ++it)
            n += it->is_regular_file();
        return n;
    };
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return cachedFiles() >= 2 || Dialog(); })) << Commands();
    ASSERT_EQ(cachedFiles(), 2u) << DialogText() << " after " << Commands();
    testsupport::PumpFramesFor(0.5);
    EXPECT_EQ(CountCommand("010001"), 1u);  // login
    EXPECT_EQ(CountCommand("020002"), 1u) << Commands();  // the resource list
    // Play follows the download; this story has no scene file, so it stops at its own dialog.
    // The chapter's two pictures are in the drama's cache folder, and nothing else of the story.
    EXPECT_EQ(cachedFiles(), 2u);
    ASSERT_TRUE(app->saveStore());
    auto save = app->saveStore()->Get();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->episodeId, "ep1");
    EXPECT_EQ(save->chapterId, "c1");
    EXPECT_TRUE(std::dynamic_pointer_cast<player::WebResourceProvider>(player::ResourceProvider::provider));
    // The fresh device's settings were written once the language was settled.
    auto settings = player::LocalUserSettings::Read();
    EXPECT_TRUE(platform::Files::Exists(player::LocalStorage::FullPath(player::LocalUserSettings::kFileName)));
    EXPECT_EQ(settings->language, "English");

    // Run again (a new language): the same menu and save store, a new login, nothing fetched twice.
    std::string playDialog = DialogText();  // Play's own dialog: this story has no scene file
    EXPECT_FALSE(playDialog.empty());
    auto* store = app->saveStore();
    auto* menu = app->menu();
    auto provider = player::ResourceProvider::provider;
    size_t fetched = server->files()->requestCount();
    app->StartSequence();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] {
        return player::ResourceProvider::provider != provider && CountCommand("050008") >= 2;
    })) << Commands();
    testsupport::PumpFramesFor(0.5);
    EXPECT_EQ(DialogText(), playDialog);  // every step before Play went through without a dialog
    EXPECT_EQ(CountCommand("010001"), 2u);
    EXPECT_EQ(app->saveStore(), store);
    EXPECT_EQ(app->menu(), menu);
    EXPECT_EQ(server->files()->requestCount(), fetched);
    EXPECT_EQ(app->saveStore()->Get()->chapterId, "c1");
}

// The sample story as the build makes it reaches its chapter on a fresh device without a dialog.
TEST_F(AppServicesTest, TheSampleStoryReachesItsFirstChapter) {
    StartSampleStory();
    MakeApp(AppServices::Start::Manually);
    SettleLanguage();
    app->StartSequence();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] {
        return Dialog() || (app->saveStore() && app->saveStore()->Get() && player::ResourceProvider::provider);
    })) << Commands();
    testsupport::PumpFramesFor(0.3);
    EXPECT_FALSE(Dialog()) << DialogText();
    EXPECT_EQ(app->saveStore()->Get()->episodeId, "episode-1");
    EXPECT_EQ(app->saveStore()->Get()->chapterId, "chapter-1");
    EXPECT_TRUE(std::filesystem::is_directory(DataPath() / "data" / "sample"));
}

TEST_F(AppServicesTest, AFailedLoginRetriesOnlyItselfFromItsDialog) {
    StartStory();
    MakeApp(AppServices::Start::Manually);
    SettleLanguage();
    server->ClearRequests();
    storyserver::Fault down;
    down.command = "010001";
    down.httpStatus = 500;
    down.handle = false;
    down.count = 1000;
    server->AddFault(down);
    app->StartSequence();
    ASSERT_TRUE(WaitForDialog());
    EXPECT_EQ(DialogText(), "Please try again.");
    size_t logins = CountCommand("010001");
    EXPECT_GE(logins, 1u);
    testsupport::PumpFramesFor(4, 0.5f);  // past the client's own retries
    EXPECT_EQ(CountCommand("010001"), logins);  // waits for the player
    size_t before = server->Requests("/api").size();

    server->ClearFaults();
    PressOK();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return app->saveStore() && app->saveStore()->Get(); }));
    auto after = ApiCommands();
    ASSERT_GT(after.size(), before);
    EXPECT_NE(after[before].find("010001"), std::string::npos) << "the retry starts at the login";
    EXPECT_EQ(CountCommand("010001"), logins + 1);
}

TEST_F(AppServicesTest, ANetworkErrorShowsATranslatedKeyOrElseTheDefaultText) {
    StartStory();
    MakeApp();
    player::I18N::SetI18N(player::I18N::Table{{"NETWORK_DEFAULT_ERROR", "Something went wrong."},
                                              {"SERVER_BUSY", "The server is busy."}});
    testsupport::PumpFramesFor(0.1);
    struct Case {
        std::string message, shown, logged;
    } cases[] = {{"SERVER_BUSY", "The server is busy.", "The server is busy."},
                 {"X_RESPONSE_STATUS: ServerError", "Something went wrong.", "X_RESPONSE_STATUS: ServerError"}};
    for (const Case& c : cases) {
        platform::LogCapture log;
        int retried = 0;
        app->ShowNetworkError(c.message, [&] { ++retried; });
        testsupport::PumpFramesFor(0.1);
        EXPECT_EQ(DialogText(), c.shown);
        EXPECT_TRUE(log.HasLine(c.logged)) << c.message;
        PressOK();
        EXPECT_EQ(retried, 1);
        EXPECT_FALSE(Dialog());
    }
    // Without a retry the dialog only closes.
    app->ShowNetworkError("anything", nullptr);
    testsupport::PumpFramesFor(0.1);
    PressOK();
    EXPECT_FALSE(Dialog());
}

TEST_F(AppServicesTest, TheServerNotAvailableDialogComesBackAfterEveryOK) {
    StartStory();
    MakeApp();
    testsupport::PumpFramesFor(0.1);
    player::LoadingUI::SetShown(false);
    player::LoadingUI::SetBusy(true);
    int followed = 0;
    app->ServerNotAvailable(std::string("Maintenance"), "Back soon.", [&] { ++followed; });
    EXPECT_TRUE(player::LoadingUI::screenShown());
    EXPECT_FALSE(player::LoadingUI::busy());
    for (int round = 1; round <= 3; ++round) {
        testsupport::PumpFramesFor(0.1);
        ASSERT_TRUE(Dialog()) << round;
        EXPECT_EQ(Dialog()->_caption->text(), "Maintenance");
        EXPECT_EQ(DialogText(), "Back soon.");
        PressOK();
        EXPECT_EQ(followed, round);
    }
    testsupport::PumpFramesFor(0.1);
    EXPECT_TRUE(Dialog());
}

TEST_F(AppServicesTest, TheSaveStoreTicksWithEveryFrame) {
    StartStory();
    MakeApp();
    app->LoadSaveStore("player-1", std::string("English"));
    ASSERT_TRUE(app->saveStore());
    auto save = std::make_shared<player::SaveData>();
    save->episodeId = "ep1";
    save->chapterId = "c1";
    app->saveStore()->SetData(save);
    app->saveStore()->SetCommand("cmd-5", true);
    EXPECT_GT(app->saveStore()->delay(), 0);
    testsupport::PumpFramesFor(2.5, 0.1f);
    EXPECT_LE(app->saveStore()->delay(), 0);  // handed to the writer by the frames' ticks
    app->saveStore()->Flush();
    EXPECT_TRUE(platform::Files::Exists(player::LocalStorage::FullPath("English/save.data")));
}

}  // namespace
}  // namespace apptest
