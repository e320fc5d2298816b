// The steps from the login to a downloaded chapter, one at a time against the story server: the web
// provider with the move of the older cache folder, the local save, the seasons and the chapter's
// downloads with their failures.
#include "app/services/AppServicesFixture.h"

#include "app/screens/MenuOverlay.h"
#include "net/AnalyticsWriter.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/Canvas.h"
#include "progress/SaveDataStore.h"
#include "progress/menu/MainMenuController.h"
#include "storage/LocalStorage.h"
#include "support/GoldenImage.h"
#include "ui/loading/LoadingScreenUI.h"
#include "ui/menu/MenuUI.h"
#include "ui/menu/SeasonSelectionUI.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using player::SaveData;
using player::WebResourceProvider;

class AppServicesLoadTest : public AppServicesTest {
protected:
    // Signed in, as the steps before the provider leave the app.
    void SignIn() {
        MakeApp(AppServices::Start::Manually);
        SettleLanguage();
        bool done = false;
        app->Login(app->applicationId(), [&](std::shared_ptr<player::Drama> d, player::ServerConstants,
                                              player::LoginData, AppServices::StatusPtr s) {
            drama = d;
            status = s;
            done = true;
        });
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done; }));
        ASSERT_TRUE(drama);
        ASSERT_TRUE(status);
    }
    std::shared_ptr<WebResourceProvider> Provider(const std::string& package = "com.example.tale") {
        std::shared_ptr<WebResourceProvider> out;
        app->SetupResourcesProvider(package, [&](std::shared_ptr<WebResourceProvider> p) { out = p; });
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return out != nullptr; }));
        return out;
    }
    // Runs LoadResources for the first chapter; true when it completed.
    bool Download(const std::shared_ptr<WebResourceProvider>& provider) {
        // A retry from a dialog completes later, after this call.
        auto done = std::make_shared<bool>(false);
        app->LoadResources(provider, AppServices::FindChapter(drama.get(), std::nullopt, std::nullopt),
                           [done] { *done = true; });
        return testsupport::PumpFramesUntil([&] { return *done || Dialog(); }, 0.05f) && *done;
    }
    std::string Hash(const std::string& name) const { return server->files()->FindByName(name)->hash; }
    fs::path Cache(const std::string& package = "com.example.tale") const { return DataPath() / "data" / package; }
    fs::path Legacy(const std::string& package = "com.example.tale") const {
        return CachePath() / "app" / "assets" / package;
    }

    std::shared_ptr<player::Drama> drama;
    AppServices::StatusPtr status;
};

TEST_F(AppServicesLoadTest, TheOlderCacheMovesInAndStaleFilesGo) {
    StartStory();
    SignIn();
    testsupport::TempDir outside;
    testsupport::WriteFile(outside.path() / "keep.txt", "not the app's");
    fs::create_directories(Legacy() / "nested");
    testsupport::WriteFile(Legacy() / Hash("pictures/a.png"), "picture a");
    testsupport::WriteFile(Legacy() / "old-junk", "no entry names it");
    testsupport::WriteFile(Legacy() / "nested" / "deep", "stays out");
    fs::create_symlink(outside.path() / "keep.txt", Legacy() / "link");

    auto provider = Provider();
    ASSERT_TRUE(provider);
    EXPECT_EQ(player::ResourceProvider::provider, provider);
    EXPECT_EQ(provider->cacheFolder(), Cache().string());
    EXPECT_TRUE(provider->allowRemote());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Legacy())));
    EXPECT_TRUE(fs::is_regular_file(Cache() / Hash("pictures/a.png")));
    EXPECT_FALSE(fs::exists(Cache() / "old-junk"));  // moved, then stale
    EXPECT_FALSE(fs::exists(fs::symlink_status(Cache() / "link")));
    EXPECT_FALSE(fs::exists(Cache() / "deep"));
    EXPECT_EQ(testsupport::ReadFile(outside.path() / "keep.txt"), "not the app's");

    // The moved picture is not fetched again.
    server->files()->ResetCounters();
    ASSERT_TRUE(Download(provider)) << DialogText();
    EXPECT_EQ(server->files()->requestCount(), 1u);
    EXPECT_EQ(server->files()->requestCount(Hash("pictures/b.png")), 1u);
}

// Folder names come from the server: each is one component inside the app's folders, and no link leads
// a move or a delete outside them.
TEST_F(AppServicesLoadTest, CacheFoldersStayInsideTheAppsFolders) {
    struct Case {
        std::string package, folder;
    } cases[] = {{"../../escape", "..%2F..%2Fescape"}, {"a/b\\c", "a%2Fb%5Cc"}, {"..", "%2E%2E"}, {"", "%"}};
    StartStory();
    SignIn();
    for (const Case& c : cases) {
        EXPECT_EQ(AppServices::LocalCachePath(c.package), (DataPath() / "data" / c.folder).string());
        EXPECT_EQ(AppServices::LegacyLocalPath(c.package), (CachePath() / "app" / "assets" / c.folder).string());
        fs::create_directories(Legacy(c.folder));
        testsupport::WriteFile(Legacy(c.folder) / "f", "x");
        ASSERT_TRUE(Provider(c.package)) << c.package;
        EXPECT_TRUE(fs::is_directory(Cache(c.folder))) << c.package;
        EXPECT_FALSE(fs::exists(Legacy(c.folder))) << c.package;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)  // data, cache, story
        << "nothing was made beside the app's folders";

    // The older folder is a link to somewhere else: nothing there is moved or deleted.
    testsupport::TempDir outside;
    testsupport::WriteFile(outside.path() / "theirs", "x");
    fs::create_directories(Legacy().parent_path());
    fs::create_symlink(outside.path(), Legacy());
    // The cache folder is a link: the provider would delete stale files there, so a real folder replaces it.
    testsupport::TempDir elsewhere;
    testsupport::WriteFile(elsewhere.path() / "precious", "x");
    fs::create_symlink(elsewhere.path(), Cache());
    auto provider = Provider();
    ASSERT_TRUE(provider);
    EXPECT_TRUE(fs::is_regular_file(outside.path() / "theirs"));
    EXPECT_TRUE(fs::is_symlink(Legacy()));
    EXPECT_TRUE(fs::is_regular_file(elsewhere.path() / "precious"));
    EXPECT_FALSE(fs::is_symlink(Cache()));
    EXPECT_TRUE(fs::is_directory(Cache()));
    ASSERT_TRUE(Download(provider)) << DialogText();
    EXPECT_TRUE(fs::is_regular_file(Cache() / Hash("pictures/b.png")));
    EXPECT_FALSE(fs::exists(elsewhere.path() / Hash("pictures/b.png")));
}

TEST_F(AppServicesLoadTest, AFailedResourceListRetriesOnlyItself) {
    StartStory();
    SignIn();
    app->progress().state().resources.reset();  // the login's list: this one must come from the server
    server->ClearRequests();
    storyserver::Fault down;
    down.command = "020002";
    down.httpStatus = 500;
    down.handle = false;
    down.count = 1000;
    server->AddFault(down);
    std::shared_ptr<WebResourceProvider> provider;
    app->SetupResourcesProvider("com.example.tale", [&](auto p) { provider = p; });
    ASSERT_TRUE(WaitForDialog()) << Commands() << " provider " << (provider != nullptr);
    EXPECT_EQ(DialogText(), "Please try again.");
    EXPECT_FALSE(player::ResourceProvider::provider);
    server->ClearFaults();
    server->ClearRequests();
    PressOK();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return provider != nullptr; }));
    EXPECT_EQ(ApiCommands(), std::vector<std::string>{"020002"});
}

TEST_F(AppServicesLoadTest, TheLocalSaveIsTheLanguagesOwnAndTheStoreIsMadeOnce) {
    StartStory();
    MakeApp();
    auto put = [](const std::string& folder, const std::string& episode) {
        player::LocalSaveData record;
        record.userId = "u1";
        record.data = std::make_shared<SaveData>();
        record.data->episodeId = episode;
        player::LocalStorage::WriteRecord(folder + "/save.data", record, player::Compression::Deflate);
    };
    put("English", "from-english");
    put("a%2Fb", "from-slashed");
    // A damaged save: the backup of the write before it is read.
    put("Damaged", "the-backup");
    put("Damaged", "written-last");
    std::string damaged = player::LocalStorage::FullPath("Damaged/save.data");
    testsupport::WriteFile(damaged, "no longer a save");
    struct Case {
        std::optional<std::string> language;
        std::optional<std::string> episode;  // none: a fresh record
    } cases[] = {{"English", "from-english"}, {"a/b", "from-slashed"}, {"Damaged", "the-backup"},
                 {"Deutsch", std::nullopt}, {std::nullopt, std::nullopt}};
    player::SaveDataStore* first = nullptr;
    for (const Case& c : cases) {
        app->LoadSaveStore("u1", c.language);
        ASSERT_TRUE(app->saveStore());
        if (!first) first = app->saveStore();
        EXPECT_EQ(app->saveStore(), first);
        EXPECT_EQ(app->saveStore()->record->userId, "u1");
        auto save = app->saveStore()->Get();
        EXPECT_EQ(save ? std::optional(save->episodeId) : std::nullopt, c.episode) << c.language.value_or("(none)");
    }
}

TEST_F(AppServicesLoadTest, AChapterDownloadShowsItsProgressAndIsReported) {
    StartStory();
    SignIn();
    auto provider = Provider();
    ASSERT_TRUE(Download(provider)) << DialogText();
    EXPECT_EQ(loading->_loadingScreen->_dataSize->text(), "0MB / 0MB");  // two 1 KB pictures
    EXPECT_FLOAT_EQ(loading->_loadingScreen->_progressBar->value(), 1.0f);
    EXPECT_TRUE(player::LoadingUI::screenShown());
    const auto& records = app->analytics()->records();
    ASSERT_FALSE(records.empty());
    auto report = std::dynamic_pointer_cast<player::AssetDownloadAnalyticsData>(records.back());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->asset_num, 3);  // once before each file, once at the end
    EXPECT_GE(report->ms, 0);

    // Everything is there now: done at once, with no new report.
    size_t count = records.size();
    server->files()->ResetCounters();
    ASSERT_TRUE(Download(provider));
    EXPECT_EQ(server->files()->requestCount(), 0u);
    EXPECT_EQ(app->analytics()->records().size(), count);
}

// With the server slow to send a file, the loading screen stays over everything else (the menu's advert
// button too) with the size and the bar of what has come so far, until the last file is in.
TEST_F(AppServicesLoadTest, ASlowDownloadShowsItsProgressOnTheLoadingScreenOverEverything) {
    const char* drama = R"({"id": "tale", "package": "com.example.tale", "defaultPlayerName": "Robin",
      "episodes": [{"id": "ep1", "chapters": [{"id": "c1", "path": "chapters/c1.chapter",
        "assets": ["pictures/a.png", "pictures/b.png", "pictures/slow.png"]}]}]})";
    StartStory(ServerSettings(), {{"drama.dat", PackDrama(drama)},
                                  {"pictures/a.png", storyserver::Bytes(150 * 1024, 'a')},
                                  {"pictures/b.png", storyserver::Bytes(250 * 1024, 'b')},
                                  {"pictures/slow.png", storyserver::Bytes(400 * 1024, 's')}});
    SignIn();
    player::I18N::SetI18N(AppServices::BuiltInTexts());  // before the server's texts, as on a first start
    player::MenuUI* menu = player::app::BuildMenuOverlay();
    menu->ShowVideoButton([] {});  // what the login offered; it must not show through
    auto provider = Provider();
    storyserver::Fault slow;
    slow.path = "/files/" + Hash("pictures/slow.png") + ".png";
    slow.delaySeconds = 6;  // the server's thread holds the answer; the frames go on meanwhile
    server->AddFault(slow);
    bool done = false;
    app->LoadResources(provider, AppServices::FindChapter(this->drama.get(), std::nullopt, std::nullopt),
                       [&] { done = true; });
    auto* screen = loading->_loadingScreen.get();
    // The two quick files are in; the slow one is still on its way.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] {
        return screen->_progressBar->object()->activeSelf() && screen->_progressBar->value() >= 0.5f;
    }, 0.05f));
    testsupport::PumpFramesFor(0.2, 0.05f);
    ASSERT_FALSE(done) << "the slow file came before the picture was taken";
    EXPECT_TRUE(player::LoadingUI::screenShown());
    EXPECT_FLOAT_EQ(screen->_progressBar->value(), 0.5f);
    EXPECT_EQ(screen->_dataSize->text(), "0.39MB / 0.78MB");
    auto picture = platform::RenderTexture::Create(platform::Screen::width(), platform::Screen::height());
    picture->Clear({0, 0, 0, 1});
    platform::ui::Canvas::RenderOverlays(picture);
    EXPECT_TRUE(testsupport::MatchesGolden(*picture, "loading_slow_download", {3, 0.005}));
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done || Dialog(); }, 0.05f));
    EXPECT_TRUE(done) << DialogText();
    EXPECT_FLOAT_EQ(screen->_progressBar->value(), 1.0f);
}

TEST_F(AppServicesLoadTest, DownloadFailuresShowTheirDialogAndOKFetchesOnlyWhatIsMissing) {
    StartStory();
    SignIn();
    player::I18N::SetI18N(player::I18N::Table{{"NETWORK_DEFAULT_ERROR", "Please try again."},
                                              {"NOT_ENOUGH_AVAILABLE_SPACE", "The device is full."}});
    auto provider = Provider();

    // A file cut short once is fetched again by the provider; play goes on.
    storyserver::Fault cut;
    cut.path = "/files/" + Hash("pictures/a.png") + ".png";  // file addresses keep their extension
    cut.cutAfter = 3;
    server->AddFault(cut);
    ASSERT_TRUE(Download(provider)) << DialogText();
    EXPECT_EQ(server->files()->requestCount(Hash("pictures/a.png")), 2u);

    // Every attempt at b fails: the download dialog; OK fetches only b.
    fs::remove(Cache() / Hash("pictures/b.png"));
    storyserver::Fault broken;
    broken.path = "/files/" + Hash("pictures/b.png") + ".png";
    broken.httpStatus = 500;
    broken.count = 1000;
    server->AddFault(broken);
    platform::LogCapture log;
    EXPECT_FALSE(Download(provider));
    EXPECT_EQ(DialogText(), "Please try again.");
    EXPECT_TRUE(log.HasLine("resource download error"));
    server->ClearFaults();
    server->files()->ResetCounters();
    PressOK();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return fs::exists(Cache() / Hash("pictures/b.png")); }));
    EXPECT_EQ(server->files()->requestCount(), 1u);

    // A full disk.
    fs::remove(Cache() / Hash("pictures/b.png"));
    WebResourceProvider::freeSpaceQuery = [](const std::string&) { return std::optional<int64_t>(0); };
    EXPECT_FALSE(Download(provider));
    EXPECT_EQ(DialogText(), "The device is full.");
    WebResourceProvider::freeSpaceQuery = nullptr;
    PressOK();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return fs::exists(Cache() / Hash("pictures/b.png")); }));
    EXPECT_TRUE(fs::is_regular_file(Cache() / Hash("pictures/a.png")));
}

TEST_F(AppServicesLoadTest, OneEpisodeLoadsItsSaveWithoutAChoice) {
    StartStory();
    SignIn();
    app->LoadSaveStore(status->userId, std::string("English"));
    server->ClearRequests();
    std::shared_ptr<SaveData> save;
    app->SetupSeasons(drama, [&](std::shared_ptr<SaveData> s) { save = s; });
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return save != nullptr; }));
    EXPECT_EQ(save, app->saveStore()->Get());
    EXPECT_EQ(save->episodeId, "ep1");
    EXPECT_EQ(save->chapterId, "c1");
    EXPECT_FALSE(platform::Preferences::HasKey(AppServices::kEpisodeCountKey));
    app->saveStore()->Flush();  // the save is written behind the frame
    EXPECT_TRUE(platform::Files::Exists(player::LocalStorage::FullPath("English/save.data")));
}

// A step that fails on the server shows the dialog; OK repeats that step's request and nothing before it.
TEST_F(AppServicesLoadTest, AFailedSaveDownloadOrLoginRetriesOnlyThatRequest) {
    StartStory();
    SignIn();
    app->LoadSaveStore(status->userId, std::string("English"));
    struct Case {
        const char* command;
        bool garbage;      // a body that is no MessagePack value, else an HTTP error
        const char* log;   // what the log must say
        std::function<void(std::function<void()> done)> step;
    } cases[] = {
        {"050008", false, "", [&](auto done) { app->SetupSeasons(drama, [done](auto) { done(); }); }},
        {"010001", true, "unable to decode server response",
         [&](auto done) { app->Login(app->applicationId(), [done](auto, auto, auto, auto) { done(); }); }},
    };
    for (const Case& c : cases) {
        server->ClearRequests();
        storyserver::Fault fault;
        fault.command = c.command;
        fault.handle = false;
        fault.count = 1000;
        if (c.garbage) fault.garbage = true;
        else fault.httpStatus = 500;
        server->AddFault(fault);
        platform::LogCapture log;
        auto done = std::make_shared<bool>(false);
        c.step([done] { *done = true; });
        ASSERT_TRUE(WaitForDialog()) << c.command << ": " << Commands();
        EXPECT_EQ(DialogText(), "Please try again.");
        EXPECT_TRUE(log.Contains(c.log)) << c.command;
        EXPECT_FALSE(*done);
        size_t sent = server->Requests("/api").size();
        server->ClearFaults();
        PressOK();
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return *done; })) << c.command;
        auto commands = ApiCommands();
        ASSERT_GT(commands.size(), sent);
        EXPECT_EQ(commands[sent].substr(0, 6), c.command) << Commands();
    }
}

// Three episodes: a picture for the first, a name but no picture for the second, neither for the third.
TEST_F(AppServicesLoadTest, SeasonsAreChosenOnceAndChosenAgainWhenAnEpisodeIsAdded) {
    std::vector<uint8_t> rgba(32 * 16 * 4, 220);
    auto png = platform::PngWriter::Encode(rgba.data(), rgba.size(), 32, 16);
    ASSERT_TRUE(png);
    StartStory(ServerSettings("com.example.tale", 3), {{"drama.dat", PackDrama(R"({"package": "com.example.tale",
        "episodes": [
          {"id": "ep1", "name": "Spring", "thumbnail": "pictures/t1.png", "chapters": [{"id": "a1"}]},
          {"id": "ep2", "name": "Summer", "chapters": [{"id": "b1"}]},
          {"id": "ep3", "name": "", "chapters": [{"id": "c1"}]}]})")},
                                                      {"pictures/t1.png", *png}});
    auto* view = player::app::BuildMenuOverlay();
    SignIn();
    app->InitUI(player::LoginData{}, status, player::ServerConstants{}, std::make_shared<player::LocalUserSettings>(),
                {"English"}, [] {});
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return app->menu() != nullptr; }));
    player::ModalUI* modal = view->modal();
    while (modal && modal->HasModal()) modal->CloseAllModals();  // a login bonus, say
    ASSERT_TRUE(Provider());
    app->LoadSaveStore(status->userId, std::string("English"));
    auto* selection = view->_seasonSelection.get();
    auto shown = [&] { return selection->shown() && selection->object()->activeInHierarchy(); };

    auto seasons = [&](bool expectShown) -> std::shared_ptr<SaveData> {
        auto save = std::make_shared<std::shared_ptr<SaveData>>();
        app->SetupSeasons(drama, [save](std::shared_ptr<SaveData> s) { *save = s; });
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return *save || shown(); }));
        EXPECT_EQ(shown(), expectShown);
        if (!expectShown) return *save;
        EXPECT_FALSE(player::LoadingUI::screenShown());
        EXPECT_FALSE(selection->closable());
        return nullptr;
    };
    ASSERT_EQ(seasons(true), nullptr);
    const auto& items = selection->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].view->_title->text(), "Spring");
    EXPECT_EQ(items[1].view->_title->text(), "Summer");
    EXPECT_EQ(items[2].view->_title->text(), "Season\u00A03");  // the tile keeps titles on one line
    auto sprite = items[0].view->_image->sprite();
    ASSERT_TRUE(sprite && sprite->texture());
    EXPECT_EQ(sprite->texture()->width(), 32);

    // The pick loads that episode's save and remembers how many episodes there were.
    std::shared_ptr<SaveData> picked;
    app->SetupSeasons(drama, [&](std::shared_ptr<SaveData> s) { picked = s; });
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return shown(); }));
    selection->items()[1].view->OnClick();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return picked != nullptr; }));
    EXPECT_EQ(picked->episodeId, "ep2");
    EXPECT_EQ(picked->chapterId, "b1");
    EXPECT_EQ(app->saveStore()->Get(), picked);
    EXPECT_FALSE(shown());
    EXPECT_EQ(platform::Preferences::GetInt(AppServices::kEpisodeCountKey), 3);

    // The same episodes again: the saved one resumes without a choice.
    auto resumed = seasons(false);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->episodeId, "ep2");

    // A new episode is published: the choice is offered again.
    auto added = std::make_shared<player::Drama::Episode>();
    added->id = "ep4";
    added->name = "Autumn";
    drama->episodes.push_back(added);
    ASSERT_EQ(seasons(true), nullptr);
    EXPECT_EQ(selection->items().size(), 4u);
}

}  // namespace
}  // namespace apptest
