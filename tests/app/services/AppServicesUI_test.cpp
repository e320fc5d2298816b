// The app controller's texts and language, its server-side dialogs (maintenance, a required update), the
// menu's wiring, the announcements and the shop's exchange offers, against the story server on loopback
// and the loading views as the app builds them.

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

#include "app/screens/LoadingViews.h"
#include "app/screens/MenuOverlay.h"
#include "app/screens/StoryScreen.h"
#include "app/services/AppLauncher.h"
#include "app/services/AppServices.h"
#include "engine/Engine.h"
#include "engine/Init.h"
#include "net/AdsManager.h"
#include "platform/core/Screen.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/OpenUrl.h"
#include "platform/services/Preferences.h"
#include "platform/ui/Selectable.h"
#include "progress/ProgressFixture.h"
#include "progress/menu/MainMenuController.h"
#include "progress/menu/Minigame.h"
#include "progress/menu/MinigameRegistry.h"
#include "storage/LocalStorage.h"
#include "text/I18N.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/dialogs/ModalList.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/loading/LoadingUI.h"
#include "ui/menu/MenuUI.h"
#include "ui/menu/VideoAdsBtnUI.h"
#include "ui/shop/ShopItemUI.h"
#include "ui/shop/ShopUI.h"
#include "wire/records/AppApi.h"

namespace progresstest {
namespace {

using namespace player;
using ::testing::ElementsAre;
using storyserver::Fault;

const char* kPackage = "com.example.story";
const char* kMaintenanceText =
    "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll be back online "
    "by {0}. We deeply apologize for the trouble and appreciate your patience.";

class AppServicesUITest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        store.reset();  // the controller makes its own
        oldTz = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
        setenv("TZ", "XYZ-3", 1);  // three hours east of UTC, with no time zone data needed
        tzset();
        I18N::ResetForTests();
        LoadingUI::ResetForTests();
        LoadingModalUI::ResetForTests();
        Engine::ResetForTests();
        platform::Preferences::Reload();
        platform::UrlOpener::Reset();
        platform::UrlOpener::SetCaptureHook([this](const std::string& url) { opened.push_back(url); });
        platform::Screen::SetSize(540, 960);
        platform::Object::Create("Engine")->AddComponent<Engine>();
        app::BuildGameUI();  // the story screen, whose text mode follows the language
        loading = app::BuildLoadingViews();
        testsupport::PumpFramesFor(0.1);
    }
    void TearDown() override {
        app.reset();
        AppServices::ResetBuildSettings();
        MinigameRegistry::Reset();  // a test's own game goes with it
        platform::UrlOpener::Reset();
        LoadingUI::ResetForTests();
        LoadingModalUI::ResetForTests();
        I18N::ResetForTests();
        Engine::ResetForTests();
        platform::Screen::Reset();
        if (oldTz)
            setenv("TZ", oldTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        ProgressTest::TearDown();
        platform::Preferences::Reload();
    }

    // The controller against this test's server, its start sequence not run.
    void MakeApp(const std::string& package = kPackage) {
        host()->CloseAllModals();
        app.reset();
        ApiService::ResetClientForTests();
        AppServices::server = ServerSettings{package, server->ApiUrl(), server->TokenUrl(), "2", "progress-secret",
                                             userName(), "pw"};
        app = std::make_unique<AppServices>(AppServices::Start::Manually);
    }

    // Runs Localize until it finished or a dialog waits for the player.
    void StartLocalize(const std::shared_ptr<LocalUserSettings>& settings) {
        finished = false;
        languages.clear();
        app->Localize(kPackage, settings, [this](std::vector<std::string> titles) {
            languages = std::move(titles);
            finished = true;
        });
        WaitForPlayer();
    }
    void WaitForPlayer() {
        EXPECT_TRUE(testsupport::PumpFramesUntil([this] { return finished || DialogShown() || ListShown(); }));
        testsupport::PumpFramesFor(0.1);
    }

    LoadingModalUI* host() const { return loading->_modal.get(); }
    bool DialogShown() const { return host()->messageView->shown(); }
    bool ListShown() const { return host()->_list->shown(); }
    // The shown message dialog as "caption | message"; "" when none is shown.
    std::string Dialog() const {
        if (!DialogShown()) return "";
        const ModalMessage* m = host()->messageView.get();
        std::string caption = m->_caption->object()->activeSelf() ? m->_caption->text() : "";
        return caption + " | " + m->_message->text();
    }
    void PressOk() {
        ASSERT_TRUE(DialogShown());
        host()->messageView->OnOK();
        WaitForPlayer();
    }
    void Pick(const std::string& option) {
        ASSERT_TRUE(ListShown());
        ModalList* list = host()->_list.get();
        const auto& options = list->options();
        auto at = std::find(options.begin(), options.end(), option);
        ASSERT_NE(at, options.end());
        list->_dropDown->SetValue(static_cast<int>(at - options.begin()));
        list->OnOK();
        WaitForPlayer();
    }
    size_t Requests(const std::string& command) const {
        size_t n = 0;
        for (const auto& r : server->Requests("/api"))
            for (const auto& c : r.commands) n += c == command;
        return n;
    }
    static std::string Fill(std::string format, const std::string& value) {
        return format.replace(format.find("{0}"), 3, value);
    }
    static json Languages(std::vector<std::string> titles) {
        json out = json::array();
        int id = 1;
        for (const auto& t : titles)
            out.push_back({{"id", id++}, {"title", t}, {"version", "1"}, {"iso", "xx"},
                           {"texts", {{"GREETING", "Hello in " + t}, {"DEFAULT_FEMALE_NAME", "Mia"},
                                      {"NETWORK_DEFAULT_ERROR", "Please try again (" + t + ")."}}}});
        return out;
    }
    void UseLanguages(std::vector<std::string> titles) {
        json settings = DefaultSettings();
        settings["languages"] = Languages(std::move(titles));
        StartServer(settings, files);
    }

    // A fault on every request that carries the command, `count` times.
    static Fault On(const std::string& command, const std::string& xStatus, int count = 1) {
        Fault f;
        f.command = command;
        f.xStatus = xStatus;
        f.count = count;
        return f;
    }

    // Signs the controller's store in as the start sequence would before InitUI.
    void SignIn(LoginData& login, ProgressStore::StatusPtr& status) {
        auto& progress = app->progress();
        bool step = false;
        auto fail = [](const std::string& m) { ADD_FAILURE() << m; };
        progress.DownloadLanguageList([&](std::vector<std::string>) { step = true; }, fail);
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return step; }));
        step = false;
        progress.SetLanguage("English", [&] { step = true; }, fail);
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return step; }));
        step = false;
        progress.Login(
            "acct", kPackage, std::nullopt,
            [&](std::shared_ptr<Drama>, ServerConstants, LoginData data, ProgressStore::StatusPtr s) {
                login = data;
                status = s;
                step = true;
            },
            fail);
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return step; }));
        login.loginBonusRubies = 0;  // no bonus dialog over the menu
    }

    static platform::Object* Named(const platform::Object* root, const std::string& name) {
        for (platform::Object* child : root->children()) {
            if (child->name() == name) return child;
            if (platform::Object* found = Named(child, name)) return found;
        }
        return nullptr;
    }

    platform::LogCapture log;
    std::optional<std::string> oldTz;
    LoadingUI* loading = nullptr;
    std::unique_ptr<AppServices> app;
    std::vector<std::string> opened;
    bool finished = false;
    std::vector<std::string> languages;
};

TEST(AppServicesCurrency, EachKindHasItsShortName) {
    EXPECT_EQ(AppServices::ConvertCurrency(CurrencyKind::Rubies), "ruby");
    EXPECT_EQ(AppServices::ConvertCurrency(CurrencyKind::Tickets), "ticket");
    EXPECT_EQ(AppServices::ConvertCurrency(CurrencyKind::Points), "pt");
    EXPECT_EQ(AppServices::ConvertCurrency(CurrencyKind::None), "");
    EXPECT_EQ(AppServices::ConvertCurrency(static_cast<CurrencyKind>(7)), "");
}

// The stored language, the server's list and the player's pick settle the language; its texts replace the
// fallback ones, and the settings file is written only when the language changed.
TEST_F(AppServicesUITest, TheLanguageIsSettledFromTheStoredOneTheListOrThePlayersPick) {
    struct Case {
        std::vector<std::string> list;
        std::optional<std::string> stored;
        std::optional<std::string> pick;  // the list dialog is expected, and this is picked
        std::string settled;
        bool written;
    };
    const Case cases[] = {
        {{"English", "Deutsch"}, std::nullopt, "Deutsch", "Deutsch", true},
        {{"English", "Deutsch"}, "Deutsch", std::nullopt, "Deutsch", false},
        {{"English", "Deutsch"}, "Klingon", "English", "English", true},
        {{"Deutsch"}, "Klingon", std::nullopt, "Deutsch", true},
        {{"Deutsch"}, std::nullopt, std::nullopt, "Deutsch", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        platform::Paths::SetPersistentDataPath((dir.path() / ("device-" + std::to_string(++n))).string());
        I18N::ResetForTests();
        UseLanguages(c.list);
        MakeApp();
        auto settings = LocalUserSettings::Read();
        settings->language = c.stored;
        StartLocalize(settings);
        if (c.pick) {
            ASSERT_TRUE(ListShown());
            // First start: no stored translations, so the dialogs speak the fallback English.
            EXPECT_EQ(I18N::GetText(I18N(std::string("BUTTON_CANCEL"))), "Cancel");
            EXPECT_EQ(host()->_list->_message->text(), "Choose your language.");
            EXPECT_EQ(host()->_list->options(), c.list);
            Pick(*c.pick);
        } else {
            EXPECT_FALSE(ListShown());
        }
        ASSERT_TRUE(finished);
        EXPECT_EQ(languages, c.list);
        EXPECT_EQ(settings->language, c.settled);
        EXPECT_EQ(I18N::GetText(I18N(std::string("GREETING"))), "Hello in " + c.settled);
        EXPECT_EQ(platform::Files::Exists(LocalStorage::FullPath("cfg.dat")), c.written);
        if (c.written) {
            EXPECT_EQ(LocalUserSettings::Read()->language, c.settled);
        }
        EXPECT_EQ(Requests("050007"), 1u);
        app.reset();
    }
}

// Each failing sub-step shows the error dialog; its OK repeats that sub-step only.
TEST_F(AppServicesUITest, AFailingOrEmptyLanguageListOrTextDownloadRetriesOnlyItself) {
    UseLanguages({});
    MakeApp();
    auto settings = LocalUserSettings::Read();
    StartLocalize(settings);
    EXPECT_EQ(Dialog(), " | Something went wrong. Please try again later.");
    EXPECT_TRUE(log.Contains("Language list is empty"));
    EXPECT_EQ(Requests("070001"), 1u);
    PressOk();
    EXPECT_EQ(Requests("070001"), 2u);
    EXPECT_EQ(Dialog(), " | Something went wrong. Please try again later.");

    UseLanguages({"English", "Deutsch"});
    MakeApp();
    server->AddFault(On("070001", "2"));
    server->AddFault(On("070002", "2", 2));
    settings->language = "English";
    StartLocalize(settings);
    EXPECT_EQ(Dialog(), " | Something went wrong. Please try again later.");
    PressOk();  // the list again, then the language, then the texts fail
    EXPECT_EQ(Dialog(), " | Something went wrong. Please try again later.");
    PressOk();
    EXPECT_FALSE(finished);
    PressOk();
    ASSERT_TRUE(finished);
    EXPECT_EQ(Requests("070001"), 2u);
    EXPECT_EQ(Requests("050007"), 1u);
    EXPECT_EQ(Requests("070002"), 3u);
    EXPECT_EQ(I18N::GetText(I18N(std::string("GREETING"))), "Hello in English");

    // The next start speaks the stored texts from its first dialog on.
    MakeApp();
    I18N::ResetForTests();
    server->AddFault(On("070001", "2"));
    StartLocalize(settings);
    EXPECT_EQ(Dialog(), " | Please try again (English).");
}

// Before the server's texts arrive the start-up views speak the app's own English: none shows a key, from
// the loading screen's first frame (the launcher installs the texts before the views start) to the network
// dialog of a server that does not answer.
TEST_F(AppServicesUITest, TheStartUpViewsShowNoKeyBeforeTheServersTexts) {
    auto keysShown = [this] {
        std::vector<std::string> keys;
        for (platform::ui::Text* t : loading->object()->GetComponentsInChildren<platform::ui::Text>()) {
            const std::string& text = t->text();
            bool key = text.find('_') != std::string::npos &&
                       std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_' || (c >= '0' && c <= '9'); });
            if (key) keys.push_back(text);
        }
        return keys;
    };
    I18N::ResetForTests();
    LoadingUI::ResetForTests();
    AppLauncher::Install();
    Init::launcher = nullptr;
    loading = app::BuildLoadingViews();
    testsupport::PumpFramesFor(0.1);
    ASSERT_TRUE(LoadingUI::screenShown());
    EXPECT_THAT(keysShown(), ::testing::IsEmpty());
    platform::Object* message = loading->_loadingScreen->object()->Find("Message");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetComponent<platform::ui::Text>()->text(), "Loading the story");

    MakeApp();
    server->AddFault(On("070001", "2"));
    StartLocalize(LocalUserSettings::Read());
    EXPECT_EQ(Dialog(), " | Something went wrong. Please try again later.");
    EXPECT_THAT(keysShown(), ::testing::IsEmpty());
    EXPECT_EQ(host()->messageView->_buttonText->text(), "OK");
}

// Maintenance: without a time the short message; with one the title, the local "HH:mm" and the link the
// player's language asks for. Only http and https links are opened; the dialog comes back after every OK.
TEST_F(AppServicesUITest, MaintenanceShowsItsDialogAgainAfterEveryOkAndOpensOnlyWebLinks) {
    struct Case {
        std::optional<std::string> till;
        std::string link, linkRu;
        std::string language;
        std::string dialog;
        std::vector<std::string> opened;  // by one OK
    };
    // 1700000000 is 22:13 UTC; the device is three hours east.
    const std::string timed = "Maintenance Underway! | " + Fill(kMaintenanceText, "01:13");
    const Case cases[] = {
        {std::nullopt, "https://status.example/en", "", "English", " | Sorry, We are under maintenance.", {}},
        {"0", "https://status.example/en", "", "English", " | Sorry, We are under maintenance.", {}},
        {"1700000000", "https://status.example/en", "https://status.example/ru", "English", timed,
         {"https://status.example/en"}},
        {"1700000000", "https://status.example/en", "https://status.example/ru", "Русский", timed,
         {"https://status.example/ru"}},
        {"1700000000", "http://status.example/en", "", "Русский", timed, {"http://status.example/en"}},
        {"1700000000", "", "", "English", timed, {}},
        {"1700000000", "javascript:alert(1)", "", "English", timed, {}},
        {"1700000000", "https://status.example/en", "file:///etc/passwd", "Русский", timed, {}},
        {"1700000000", "intent://scan/#Intent;end", "", "English", timed, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        MakeApp();
        server->ClearFaults();
        Fault f = On("070001", "100", 1000);
        if (c.till) f.headers.push_back({"X-MaintenanceTill", *c.till});
        if (!c.link.empty()) f.headers.push_back({"X-MaintenanceFb", c.link});
        if (!c.linkRu.empty()) f.headers.push_back({"X-MaintenanceVk", c.linkRu});
        server->AddFault(f);
        opened.clear();
        auto settings = std::make_shared<LocalUserSettings>();
        settings->language = c.language;
        StartLocalize(settings);
        EXPECT_EQ(Dialog(), c.dialog);
        EXPECT_TRUE(LoadingUI::screenShown());
        PressOk();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(Dialog(), c.dialog);
        PressOk();
        EXPECT_EQ(opened.size(), 2 * c.opened.size());
        EXPECT_FALSE(finished);
        EXPECT_EQ(Requests("070001"), 1u);  // nothing is retried behind the dialog
        server->ClearRequests();
        host()->CloseAllModals();
    }
    EXPECT_TRUE(log.Contains("open URL refused"));
}

// A required update shows its dialog for good; OK opens the store page of this app.
TEST_F(AppServicesUITest, ARequiredUpdateOpensTheStorePageAndShowsItsDialogAgain) {
    ProgressStore::socialSettings.storeHost = "https://store.example";
    MakeApp();
    server->AddFault(On("070001", "3", 10));
    StartLocalize(std::make_shared<LocalUserSettings>());
    const std::string dialog = " | Seems like you are using an older app version. Update now for an improved new version!";
    EXPECT_EQ(Dialog(), dialog);
    PressOk();
    PressOk();
    EXPECT_THAT(opened, ElementsAre("https://store.example/store/apps/details?id=com.example.story",
                                    "https://store.example/store/apps/details?id=com.example.story"));
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_FALSE(finished);
}


std::shared_ptr<Announcement> MakeAnnouncement(int32_t id, const char* title, const char* text, const char* trigger) {
    auto a = std::make_shared<Announcement>();
    a->id = id;
    a->titleKey = title;
    a->textKey = text;
    a->triggerType = trigger;
    return a;
}

// A "once" announcement shows on one start only (its mark outlives the process); the start goes on when
// the last one is closed, or at once when the last one was skipped.
TEST_F(AppServicesUITest, AOnceAnnouncementShowsOnTheFirstStartOnlyAndTheLastOneLetsTheStartGoOn) {
    I18N::SetI18N(I18N::Table{{"NEWS_T", "News"}, {"NEWS_X", "A new season"}, {"SALE_T", "Sale"},
                              {"SALE_X", "Rubies for less"}});
    auto once = MakeAnnouncement(5, "NEWS_T", "NEWS_X", "once");
    auto every = MakeAnnouncement(6, "SALE_T", "SALE_X", "login");
    auto start = [this](std::vector<std::shared_ptr<Announcement>> list) {
        MakeApp();
        LoginData login;
        login.announcements = std::move(list);
        finished = false;
        app->InitUI(login, PlayerStatus{}, ServerConstants{}, std::make_shared<LocalUserSettings>(), {"English"},
                    [this] { finished = true; });
        WaitForPlayer();
    };

    start({once, every});
    EXPECT_EQ(Dialog(), "News | A new season");
    PressOk();
    EXPECT_EQ(Dialog(), "Sale | Rubies for less");
    EXPECT_FALSE(finished);
    PressOk();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(DialogShown());
    platform::Preferences::Reload();  // as the next process reads them
    EXPECT_EQ(platform::Preferences::GetInt("ann_5", -1), 1);
    EXPECT_EQ(platform::Preferences::GetInt("ann_6", -1), -1);

    start({once, every});
    EXPECT_EQ(Dialog(), "Sale | Rubies for less");
    EXPECT_FALSE(finished);
    PressOk();
    EXPECT_TRUE(finished);

    start({every, once});
    EXPECT_TRUE(finished);  // the last one is skipped: nothing waits for its OK
    EXPECT_EQ(Dialog(), "Sale | Rubies for less");

    start({});
    EXPECT_TRUE(finished);
}

// Settings changes in the menu apply at once and reach "cfg.dat" one second after the last of them.
TEST_F(AppServicesUITest, SettingsChangesWithinASecondAreWrittenOnceASecondAfterTheLast) {
    MakeApp();
    auto settings = LocalUserSettings::Read();
    app->InitUI(LoginData{}, PlayerStatus{}, ServerConstants{}, settings, {"English"}, [this] { finished = true; });
    ASSERT_TRUE(finished);
    ASSERT_TRUE(app->menu());
    const std::string file = LocalStorage::FullPath("cfg.dat");
    for (float volume : {0.2f, 0.3f, 0.4f}) {
        settings->mainVolume = volume;
        app->menu()->onSettingsChanged(settings);
        testsupport::PumpFramesFor(0.5);
    }
    EXPECT_FALSE(platform::Files::Exists(file));
    testsupport::PumpFramesFor(0.6);
    ASSERT_TRUE(platform::Files::Exists(file));
    EXPECT_FLOAT_EQ(LocalUserSettings::Read()->mainVolume, 0.4f);
    ASSERT_TRUE(platform::Files::Delete(file));
    testsupport::PumpFramesFor(1.5);
    EXPECT_FALSE(platform::Files::Exists(file));  // written once
}


// The login's exchange offers reach the shop with their prices; an offer paid in points that the player
// cannot afford is refused before any request, one paid in rubies goes to the server.
TEST_F(AppServicesUITest, ExchangeOffersReachTheShopAndOnlyAffordableOnesAreSent) {
    I18N::SetI18N(I18N::Table{{"MS_NOT_ENOUGH_POINT", "Not enough points"}, {"EXCHANGE_COMPLETE", "Exchanged"}});
    MenuUI* view = app::BuildMenuOverlay();
    testsupport::PumpFramesFor(0.1);
    MakeApp();
    LoginData login;
    ProgressStore::StatusPtr status;
    ASSERT_NO_FATAL_FAILURE(SignIn(login, status));
    app->InitUI(login, status, ServerConstants{}, std::make_shared<LocalUserSettings>(), {"English"}, [] {});
    bool shopDone = false;
    app->SetupShopOffers([&] { shopDone = true; });
    ASSERT_TRUE(shopDone);

    view->ShowShop(ShopTab::Exchange);
    testsupport::PumpFramesFor(0.1);
    auto rows = view->_shop->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->_price->text(), "1\u00A0ruby");  // two tickets for a ruby
    EXPECT_EQ(rows[1]->_price->text(), "5\u00A0pt");

    MenuModalUI* modal = view->_modal.get();
    rows[1]->OnClick();
    testsupport::PumpFramesFor(0.2);
    EXPECT_EQ(modal->messageView->_message->text(), "Not enough points");
    EXPECT_EQ(Requests("060004"), 0u);
    modal->CloseAllModals();

    rows[0]->OnClick();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return modal->messageView->shown(); }));
    EXPECT_EQ(modal->messageView->_message->text(), "Exchanged");
    EXPECT_EQ(Requests("060004"), 1u);
    EXPECT_FALSE(LoadingUI::busy());
}


// The menu takes the languages, the settings and the server's tunables; the build's identifiers decide
// whether the player's name is fixed and whether the maker's social links and banners are asked for.
TEST_F(AppServicesUITest, InitUIConfiguresTheMenuByTheApplicationIdentifier) {
    AppServices::fixedNameIdentifier = "com.example.fixedname";
    AppServices::makerPackageSegment = "com.example.";
    struct Case {
        std::string package;
        bool locked, makerLinks;
    };
    const Case cases[] = {{"com.example.story", false, true}, {"com.example.fixedname", true, true},
                          {"org.other.story", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        log.Clear();
        MakeApp(c.package);
        auto settings = std::make_shared<LocalUserSettings>();
        ServerConstants constants;
        constants.appOpenTimeout = 2.5f;
        finished = false;
        app->InitUI(LoginData{}, PlayerStatus{}, constants, settings, {"English", "Deutsch"}, [this] { finished = true; });
        EXPECT_TRUE(finished);
        MainMenuController* menu = app->menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->nicknameLocked(), c.locked);
        EXPECT_EQ(menu->settings, settings);
        EXPECT_THAT(menu->languages, ElementsAre("English", "Deutsch"));
        EXPECT_FLOAT_EQ(menu->appOpenTimeout, 2.5f);
        // Before a login the store has no banners: asking for them is logged.
        EXPECT_EQ(log.Contains("the server sent no advert banners"), c.makerLinks);
        // A second InitUI (after a language change) keeps the controller.
        app->InitUI(LoginData{}, PlayerStatus{}, constants, settings, {"English"}, [] {});
        EXPECT_EQ(app->menu(), menu);
    }
}


// A language picked in the menu is stored and starts the sequence again on the same controller; the
// language in use changes nothing.
TEST_F(AppServicesUITest, ALanguageChosenInTheMenuIsStoredAndRestartsTheSequenceOnTheSameMenu) {
    MakeApp();
    auto settings = LocalUserSettings::Read();
    settings->language = "English";
    app->InitUI(LoginData{}, PlayerStatus{}, ServerConstants{}, settings, {"English", "Deutsch"}, [] {});
    MainMenuController* menu = app->menu();
    ASSERT_TRUE(menu);
    server->ClearRequests();
    menu->onLanguageChosen("English");
    menu->onLanguageChosen("");
    testsupport::PumpFramesFor(0.3);
    EXPECT_EQ(Requests("070001"), 0u);
    EXPECT_FALSE(platform::Files::Exists(LocalStorage::FullPath("cfg.dat")));

    menu->onLanguageChosen("Deutsch");
    EXPECT_EQ(LocalUserSettings::Read()->language, "Deutsch");
    ASSERT_TRUE(testsupport::PumpFramesUntil([this] { return Requests("070001") == 1; }));
    ASSERT_TRUE(testsupport::PumpFramesUntil([this] { return Requests("050007") == 1; }));
    EXPECT_EQ(app->menu(), menu);
}


// The video bonus button does nothing while the story is paused, and says so when no advert is ready
// (this build has no advert SDK switched on).
TEST_F(AppServicesUITest, TheVideoBonusWithoutAReadyAdvertSaysSoAndLeavesTheStoryRunning) {
    I18N::SetI18N(I18N::Table{{"NO_AD_ERROR", "No video right now"}});
    MenuUI* view = app::BuildMenuOverlay();
    testsupport::PumpFramesFor(0.1);
    MakeApp();
    ASSERT_TRUE(app->ads());
    ASSERT_EQ(app->ads()->FirstReadyKind(), AdKind::None);
    LoginData login;
    login.videoBonusPoints = 5;
    app->InitUI(login, PlayerStatus{}, ServerConstants{}, std::make_shared<LocalUserSettings>(), {"English"}, [] {});
    MenuModalUI* modal = view->_modal.get();
    Engine::SetPaused(true);
    view->_videoBtn->OnPressed();
    EXPECT_FALSE(modal->HasModal());
    Engine::SetPaused(false);
    view->_videoBtn->OnPressed();
    ASSERT_TRUE(modal->messageView->shown());
    EXPECT_EQ(modal->messageView->_message->text(), "No video right now");
    EXPECT_FALSE(Engine::IsPaused());
    EXPECT_FALSE(LoadingUI::busy());
}


// With no advert to show, each press of the video button and of the shop's "Earn points" answers in the
// app's own words: the no-video message, or that there are no points to be had; the shop's menu keeps the
// story paused through it.
TEST_F(AppServicesUITest, TheAdvertButtonsAnswerInWordsWhenNoAdvertCanBeShown) {
    const auto texts = AppServices::BuiltInTexts();
    I18N::SetI18N(texts);
    MenuUI* view = app::BuildMenuOverlay();
    testsupport::PumpFramesFor(0.1);
    MenuModalUI* modal = view->_modal.get();
    auto answer = [&] {
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return modal->messageView->shown(); }, 0.02f, 30));
        std::string text = modal->messageView->shown() ? modal->messageView->_message->text() : "(none)";
        modal->CloseAllModals();
        testsupport::PumpFramesFor(0.1);
        return text;
    };
    struct Case {
        int32_t videoBonusPoints;
        std::string freeRuby, earnPoints;  // the keys of the answers; none: no video button
    };
    const Case cases[] = {{5, "NO_AD_ERROR", "NO_AD_ERROR"}, {0, "", "NO_POINTS_OFFER"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.videoBonusPoints);
        MakeApp();
        ASSERT_EQ(app->ads()->FirstReadyKind(), AdKind::None);
        LoginData login;
        login.videoBonusPoints = c.videoBonusPoints;
        app->InitUI(login, PlayerStatus{}, ServerConstants{}, std::make_shared<LocalUserSettings>(), {"English"}, [] {});
        bool shopDone = false;
        app->SetupShopOffers([&] { shopDone = true; });
        ASSERT_TRUE(shopDone);
        Engine::SetPaused(false);  // the story plays
        if (!c.freeRuby.empty()) {
            view->_videoBtn->OnPressed();
            EXPECT_EQ(answer(), texts.find(c.freeRuby)->second);
            EXPECT_FALSE(Engine::IsPaused());
        }
        view->ShowShop(ShopTab::Exchange);  // the menu opens and holds the story paused
        testsupport::PumpFramesFor(0.1);
        ASSERT_TRUE(Engine::IsPaused());
        ASSERT_TRUE(view->_shop->_earnPoints->object()->activeInHierarchy());
        view->_shop->_earnPoints->OnClick();
        EXPECT_EQ(answer(), texts.find(c.earnPoints)->second);
        EXPECT_TRUE(Engine::IsPaused());
        EXPECT_FALSE(LoadingUI::busy());
        view->Hide();
        testsupport::PumpFramesFor(0.1);
    }
}


// A minigame standing in for the slot machine: it records what the app tells it.
class FakeMinigame : public Minigame {
public:
    std::string Name() const override { return "slot"; }
    void StartGame(SpinRequester requestSpin, std::function<void()> onSpinDone, std::function<void()> onExit) override {
        spin = std::move(requestSpin);
        spinDone = std::move(onSpinDone);
        exit = std::move(onExit);
    }
    void Exit() override {}
    void SetAvailable(bool value) override { available.push_back(value); }
    void SetPoints(int32_t) override {}

    SpinRequester spin;
    std::function<void()> spinDone, exit;
    std::vector<bool> available;
};

// The minigame waits for its availability time, starts from the menu, asks the server for each round and
// hands the round's status to the menu; leaving it lets the story run again.
TEST_F(AppServicesUITest, TheMinigameWaitsForItsTimeAndItsRoundsGoThroughTheServer) {
    MinigameRegistry::Reset();
    FakeMinigame game;
    MinigameRegistry::Register(game);
    MenuUI* view = app::BuildMenuOverlay();
    testsupport::PumpFramesFor(0.1);
    MakeApp();
    LoginData login;
    ProgressStore::StatusPtr status;
    ASSERT_NO_FATAL_FAILURE(SignIn(login, status));
    ASSERT_EQ(login.minigameName, "slot");
    login.minigameAvailable = false;
    login.minigameAvailableAt = static_cast<int32_t>(AppServices::UnixNow() + 2);
    app->InitUI(login, status, ServerConstants{}, std::make_shared<LocalUserSettings>(), {"English"}, [] {});
    EXPECT_THAT(game.available, ElementsAre(false));
    testsupport::PumpFramesFor(1.0);
    EXPECT_THAT(game.available, ElementsAre(false));
    testsupport::PumpFramesFor(1.5);
    EXPECT_THAT(game.available, ElementsAre(false, true));

    platform::Object* button = Named(view->object(), "BtnMinigame");
    ASSERT_TRUE(button);
    button->GetComponent<platform::ui::Button>()->onClick().Invoke();
    ASSERT_TRUE(game.spin);
    EXPECT_EQ(platform::CrashMetadata::GetMetadata("ui"), "mg");

    std::optional<int32_t> won;
    game.spin([&](int32_t points, const std::optional<std::string>&) { won = points; });
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return won.has_value(); }));
    EXPECT_EQ(*won, 0);  // the server's round lost five points; a loss shows as none won
    EXPECT_EQ(Requests("013001"), 1u);
    game.spinDone();  // no advert is ready: no doubled-points offer
    EXPECT_FALSE(view->_modal->HasModal());
    EXPECT_FALSE(LoadingUI::busy());

    game.exit();
    EXPECT_EQ(platform::CrashMetadata::GetMetadata("ui"), "");
    EXPECT_FALSE(Engine::IsPaused());  // no house advert to show, so the story runs on
}

}  // namespace
}  // namespace progresstest
