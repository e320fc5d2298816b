// The main-menu logic over the real menu overlay, driven by taps and keys: the buttons it binds, the
// status it shows, its dialogs, house adverts from a loopback server, the review prompt on a manual clock,
// the currency checks and the links it opens.
#include "app/screens/MenuFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <limits>

#include "data/AnalyticsData.h"
#include "net/AnalyticsWriter.h"
#include "platform/core/ScreenOrientation.h"
#include "platform/graphics/PngWriter.h"
#include "platform/services/Files.h"
#include "platform/services/OpenUrl.h"
#include "platform/services/Random.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "progress/menu/MainMenuController.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"

namespace player::menutest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ID = MainMenuUI::ButtonID;
// Seconds in a day. The manual clock is advanced in milliseconds, so the review tests multiply by
// a further 1000 and widen to int64_t first: 30 days are already 2592000000 ms, more than an
// int32_t holds.
constexpr int32_t kDay = 86400;

// Puts a real controller on the real overlay and swaps only the edges: files go to a temporary
// directory, opened links land in a vector, and settings saves are counted. Tests act through
// taps, keys or controller calls, then read the views, the log and the analytics records.
class MainMenuTest : public MenuTestBase {
protected:
    // The base comes first and the controller last, so the paths, the link hook, the texts and the
    // overlay are in place before the controller exists. TearDown takes them away starting from
    // the controller.
    void SetUp() override {
        MenuTestBase::SetUp();
        platform::Paths::SetPersistentDataPath(dir.path().string());
        platform::Paths::SetTemporaryCachePath((dir.path() / "cache").string());
        platform::UrlOpener::Reset();
        // The hook captures this fixture, so it must be removed before the fixture dies; TearDown
        // does that with UrlOpener::Reset.
        platform::UrlOpener::SetCaptureHook([this](const std::string& url) { opened.push_back(url); });
        platform::ScreenOrientationSetting::Reset();
        // Texts these tests compare word for word, laid over the fixture's own table. The {0}
        // takes the number: a gain of 30 reads "You got 30 points!".
        I18N::Table texts = FixtureTexts();
        texts["POINT_GET_COMPLETE"] = "You got {0} points!";
        texts["REVIEW_THANK_YOU_MESSAGE"] = "Thank you!";
        texts["MS_NOT_ENOUGH_POINT"] = "Not enough points.";
        texts["NETWORK_DEFAULT_ERROR"] = "No connection.";
        texts["NOT_ENOUGH_RUBY_TO_CHOICE"] = "This choice needs more rubies.";
        I18N::SetI18N(texts);
        menu = app::BuildMenuOverlay();
        modal = menu->modal();
        // Shared with the controller, so the tests can read back the records it reports.
        analytics = std::make_shared<AnalyticsWriter>("com.example.story", AnalyticsWriter::Keys{});
        // The constructor gets the writer but no menu pointer; the overlay has to be built
        // already, and NoMenuTest covers the case where it is not.
        controller = std::make_unique<MainMenuController>(analytics);
        controller->onSettingsChanged = [this](const std::shared_ptr<LocalUserSettings>&) { ++settingsSaved; };
        Frames(1);
    }
    // The controller goes first, while the overlay, the paths and the link hook it may use still
    // stand. The base teardown comes last, mirroring SetUp.
    void TearDown() override {
        controller.reset();
        platform::UrlOpener::Reset();
        platform::ScreenOrientationSetting::Reset();
        platform::Paths::Reset();
        MenuTestBase::TearDown();
    }

    // Finds the button by its object name, "Btn" plus the name of its id. ShownButtons and the
    // tests use the result without a null check, so the overlay must hold an object for every id
    // they ask for.
    platform::Object* MainButton(ID id) const { return Named(menu->_mainMenu->object(), "Btn" + MainMenuUI::ButtonName(id)); }
    // Gives null both when no object has that name and when the object carries no Button.
    platform::ui::Button* ButtonIn(const platform::Component* view, const std::string& name) {
        platform::Object* o = Named(view->object(), name);
        return o ? o->GetComponent<platform::ui::Button>() : nullptr;
    }
    // The main-menu buttons shown, in their order.
    std::vector<std::string> ShownButtons() const {
        // Walks the ids from 0 to VKGroup, so it relies on the enum having no gaps and on VKGroup
        // being its last value; an id added after it would go unchecked. The result is in enum
        // order. It reads the button's own active flag, which is why the first test can call it
        // before opening the menu.
        std::vector<std::string> shown;
        for (int i = 0; i <= static_cast<int>(ID::VKGroup); ++i)
            if (MainButton(static_cast<ID>(i))->activeSelf()) shown.push_back(MainMenuUI::ButtonName(static_cast<ID>(i)));
        return shown;
    }
    // Joins the names of the active screens with "+". Two screens left open together would read
    // like "Shop+GameSettings" and fail a comparison with a single name, so these checks also
    // prove that the previous screen was closed.
    std::string Screen() const {
        std::string shown;
        for (platform::Object* s : menu->_menuRoot->object()->children())
            if (s->activeSelf()) shown += (shown.empty() ? "" : "+") + s->name();
        return shown.empty() ? "(closed)" : shown;
    }
    // Every metric reported, as "key:value".
    std::vector<std::string> Metrics() const {
        // Records of other kinds fail the cast and are skipped. The order of reporting is kept, so
        // ElementsAre checks the sequence as well as the content.
        std::vector<std::string> out;
        for (const auto& r : analytics->records())
            if (auto m = std::dynamic_pointer_cast<MetricsAnalyticsData>(r)) out.push_back(m->key + ":" + m->value);
        return out;
    }
    // Star counts come from a record type of their own and so do not appear in Metrics().
    std::vector<int> Reviews() const {
        std::vector<int> out;
        for (const auto& r : analytics->records())
            if (auto m = std::dynamic_pointer_cast<ReviewAnalyticsData>(r)) out.push_back(m->star);
        return out;
    }
    // The user id is fixed because the profile screen is expected to show exactly this one.
    static PlayerStatus Status(int rubies, int tickets, int points) {
        PlayerStatus s;
        s.userId = "U-1234";
        s.rubies = rubies;
        s.tickets = tickets;
        s.points = points;
        return s;
    }
    // Reads the label without asking whether the dialog is open, and old text could still be
    // there; callers check messageView->shown() first.
    std::string TopMessage() const { return modal->messageView->_message->text(); }
    // Runs one frame after opening, before the test starts tapping.
    void OpenMainMenu() {
        menu->ShowMainMenu();
        Frames(1);
    }

    // Holds both the persistent data and the cache folder, so a picture cached by one test cannot
    // serve another.
    testsupport::TempDir dir;
    MenuUI* menu = nullptr;
    MenuModalUI* modal = nullptr;
    std::shared_ptr<AnalyticsWriter> analytics;
    std::unique_ptr<MainMenuController> controller;
    // Links that reached the opener, in order. A link the controller refuses leaves a log line and
    // no entry here.
    std::vector<std::string> opened;
    // Counts calls of onSettingsChanged, which stands in for saving.
    int settingsSaved = 0;
};

// ---- Buttons ----------------------------------------------------------------------------------------------

TEST_F(MainMenuTest, TheButtonsFollowTheSeasonsTheLinksAndTheMinigame) {
    SocialUrls all;
    all.appListUrl = "https://example.org/dramas";
    all.facebookUrl = "https://example.org/fb";
    all.facebookAppUrl = "fb://page/1";
    all.twitterUrl = "https://example.org/tw";
    all.instagramUrl = "https://example.org/ig";
    all.vkUrl = "https://example.org/vk";
    SocialUrls some;
    some.facebookAppUrl = "fb://page/1";  // an app link without its page hides the button
    some.twitterUrl = "https://example.org/tw";
    // An empty link counts as no link: MoreStories is absent from this case's expected buttons.
    some.appListUrl = "";
    // Two seasons or more bring the Seasons button and take Profile away; with one season, or none
    // known, Profile is there. The cases run on one controller, so the third, coming after a case
    // with two seasons, also proves that the change is undone.
    struct Case {
        int seasons;
        std::optional<SocialUrls> urls;
        bool minigame;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {1, std::nullopt, false, {"Restart", "Shop", "Profile", "Settings"}},
        {2, std::nullopt, false, {"Restart", "Seasons", "Shop", "Settings"}},
        {0, some, true, {"Restart", "Shop", "Profile", "Settings", "Minigame", "Twitter"}},
        {3, all, true,
         {"Restart", "Seasons", "Shop", "Settings", "Minigame", "MoreStories", "Facebook", "Twitter", "Instagram",
          "VKGroup"}},
    };
    for (const Case& c : cases) {
        // Zero stands for "seasons not known" and passes nullopt instead of an empty list.
        controller->SetSeasons(c.seasons ? std::optional(FixtureSeasons(c.seasons)) : std::nullopt);
        controller->SetSocialUrls(c.urls);
        // The action decides whether the Minigame button is there: a null one hides it, while a
        // count of 0 with a real action still shows it.
        controller->SetMinigames(0, c.minigame ? MainMenuController::Action([] {}) : nullptr);
        EXPECT_EQ(ShownButtons(), c.shown) << c.seasons << " seasons";
    }

    // Settings opens the combined screen with seasons, the game settings without; Profile its own.
    OpenMainMenu();
    // The last case left three seasons set, so this tap must reach the combined screen.
    Tap(MainButton(ID::Settings));
    EXPECT_EQ(Screen(), "GeneralSettings");
    // With a single season the same button has to lead to the plain game settings.
    controller->SetSeasons(FixtureSeasons(1));
    OpenMainMenu();
    Tap(MainButton(ID::Settings));
    EXPECT_EQ(Screen(), "GameSettings");
    OpenMainMenu();
    Tap(MainButton(ID::Profile));
    EXPECT_EQ(Screen(), "UserSettings");
    OpenMainMenu();
    Tap(MainButton(ID::Shop));
    EXPECT_EQ(Screen(), "Shop");
    EXPECT_EQ(menu->_shop->currentTab(), ShopTab::Rubies);
}

TEST_F(MainMenuTest, RestartAsksFirstAndTheMinigameBadgeIsClearedBeforeItsAction) {
    int restarts = 0;
    controller->onRestartGame = [&] { ++restarts; };
    OpenMainMenu();
    Tap(MainButton(ID::Restart));
    ASSERT_TRUE(modal->_confirm->shown());
    // Cancel must leave the main menu usable, as Restart is tapped again straight after. If Cancel
    // restarted too, the count below would be 2.
    Tap(ButtonIn(modal->_confirm.get(), "Cancel"));
    Tap(MainButton(ID::Restart));
    Tap(ButtonIn(modal->_confirm.get(), "OK"));
    EXPECT_EQ(restarts, 1);

    platform::Object* badge = Named(MainButton(ID::Minigame), "Badge");
    std::vector<bool> badgeAtAction;
    // The action notes the badge's state at the moment it runs, which is how the test sees that
    // clearing comes before the action and not after it.
    controller->SetMinigames(2, [&] { badgeAtAction.push_back(badge->activeSelf()); });
    EXPECT_TRUE(badge->activeSelf());
    Frames(1);  // the panel lays out its new button
    Tap(MainButton(ID::Minigame));
    // The second tap shows that the action stays bound once the badge is gone.
    Tap(MainButton(ID::Minigame));
    EXPECT_THAT(badgeAtAction, ElementsAre(false, false));
}

TEST_F(MainMenuTest, SocialAndDramaListButtonsReportTheirClickAndOpenOnlyWebLinks) {
    // Shortened so that the ten frames below outlast the wait for the app.
    controller->appOpenTimeout = 0.5f;
    SocialUrls urls;
    urls.appListUrl = "intent://dramas#Intent;end";  // from the server: not a web link
    urls.vkUrl = "https://example.org/vk";
    urls.instagramUrl = "javascript:alert(1)";
    // With both links set the app link is tried first and the page after the wait. Here both are
    // refused, so Instagram contributes two log lines and opens nothing.
    urls.instagramAppUrl = "instagram://user?u=x";
    controller->SetSocialUrls(urls);
    OpenMainMenu();
    Tap(MainButton(ID::MoreStories));
    Tap(MainButton(ID::VKGroup));
    Tap(MainButton(ID::Instagram));
    Frames(10);  // past the wait for the app
    // A click is reported when the button is tapped, whether or not its link is accepted: three
    // metrics, but a single opened link.
    EXPECT_THAT(Metrics(), ElementsAre("click:gl_url", "click:vk", "click:instagram"));
    EXPECT_THAT(opened, ElementsAre("https://example.org/vk"));
    EXPECT_TRUE(log.Contains("intent://dramas"));
    EXPECT_TRUE(log.Contains("instagram://user"));
    EXPECT_TRUE(log.Contains("javascript:alert(1)"));

    // Refused in turn: another web-like scheme, a local file, an address without a host, one with
    // a line break inside, and an empty string.
    for (const char* bad : {"ftp://example.org/a", "file:///etc/passwd", "https:///no-host", "http://a/\nb", ""})
        controller->OpenUrl(std::string(bad));
    // A missing link must be accepted quietly and open nothing.
    controller->OpenUrl(std::nullopt);
    // Plain http passes as a web link too, so the check does not demand https.
    controller->OpenUrl(std::string("http://example.org/plain"));
    EXPECT_THAT(opened, ElementsAre("https://example.org/vk", "http://example.org/plain"));
}

// ---- Status, bonuses, dialogs ------------------------------------------------------------------------------

TEST_F(MainMenuTest, AGainOfPointsIsAnnouncedBeforeTheContinuationAndTheHeaderShowsTheStatus) {
    std::vector<std::string> heard;
    controller->UpdateUserStatus(Status(7, 2, 100), [&] { heard.push_back("first"); });
    EXPECT_THAT(heard, ElementsAre("first"));  // nothing to compare with: no gain
    EXPECT_EQ(menu->_shopHeader->_ruby->text(), "7");
    EXPECT_EQ(menu->_shopHeader->_ticket->text(), "2");

    // The gain is the difference from the status before: 130 - 100 = 30. The continuation is held
    // back until the message is confirmed.
    controller->UpdateUserStatus(Status(7, 2, 130), [&] { heard.push_back("gain"); });
    ASSERT_TRUE(modal->messageView->shown());
    EXPECT_EQ(TopMessage(), "You got 30 points!");
    EXPECT_THAT(heard, ElementsAre("first"));
    Frames(1);
    Tap(ButtonIn(modal->messageView.get(), "OK"));
    EXPECT_THAT(heard, ElementsAre("first", "gain"));

    // Points fall from 130 to 90, so the continuation runs at once. Rubies rise from 7 to 9 in the
    // same step without a message: only points are announced.
    controller->UpdateUserStatus(Status(9, 0, 90), [&] { heard.push_back("loss"); });
    EXPECT_THAT(heard, ElementsAre("first", "gain", "loss"));
    EXPECT_FALSE(modal->HasModal());
    EXPECT_EQ(menu->_shopHeader->_ruby->text(), "9");
    controller->UpdateUserStatus(std::nullopt, [&] { heard.push_back("none"); });
    EXPECT_THAT(heard, ElementsAre("first", "gain", "loss"));  // no status: nothing shown, nothing run
}

TEST_F(MainMenuTest, TicketBonusesAreOnlyLoggedAndRubyBonusesWaitForTheirDialog) {
    std::vector<std::string> heard;
    // The arguments are tickets, then rubies. With tickets alone no dialog opens, so the
    // continuation must run immediately or the caller would wait forever.
    controller->ShowLoginBonus(2, 0, [&] { heard.push_back("login"); });
    EXPECT_TRUE(log.HasLine("Login bonus: tickets bonus not implemented"));
    EXPECT_THAT(heard, ElementsAre("login"));
    // One ticket and three rubies take both paths: the ticket part is logged, the ruby part opens
    // the dialog, and the continuation waits for that dialog.
    controller->ShowEpisodeBonus(1, 3, [&] { heard.push_back("episode"); });
    EXPECT_TRUE(log.HasLine("Episode bonus: tickets bonus not implemented"));
    EXPECT_TRUE(log.Lines(platform::LogLevel::Error).empty()) << "a known gap, told as information";
    ASSERT_TRUE(modal->_prizeRuby->shown());
    EXPECT_EQ(modal->_prizeRuby->_message->text(), "You earned 3 rubies.");
    EXPECT_THAT(heard, ElementsAre("login"));
    Frames(1);
    Tap(ButtonIn(modal->_prizeRuby.get(), "OK"));
    EXPECT_THAT(heard, ElementsAre("login", "episode"));
    // Nothing earned and no continuation: no dialog may open, and a null callback has to be
    // tolerated.
    controller->ShowLoginBonus(0, 0, nullptr);
    EXPECT_FALSE(modal->HasModal());
}

TEST_F(MainMenuTest, TheNameAndLanguageDialogsAndTheLockedName) {
    std::vector<std::string> names, languages;
    controller->onNameChanged = [&](const std::string& n) { names.push_back(n); };
    controller->onLanguageChosen = [&](const std::string& l) { languages.push_back(l); };
    // Fifteen characters, chosen to be longer than the input field allows.
    controller->nickname = "Avery Quinn Lee";
    controller->languages = {"English", "Deutsch"};
    // Supplies the user id that the profile screen shows below; no continuation is needed.
    controller->UpdateUserStatus(Status(0, 0, 0), nullptr);
    OpenMainMenu();
    Tap(MainButton(ID::Profile));
    EXPECT_EQ(menu->_userSettings->userID(), "U-1234");
    Tap(ButtonIn(menu->_userSettings.get(), "BtnChangeName"));
    ASSERT_TRUE(modal->_input->shown());
    EXPECT_EQ(modal->_input->_inputField->text(), "Avery Quin");  // at most 10 characters
    // Confirmed without editing, so the receiver gets the shortened text as it stood in the field.
    Tap(ButtonIn(modal->_input.get(), "OK"));
    Tap(ButtonIn(menu->_userSettings.get(), "BtnLanguage"));
    ASSERT_TRUE(modal->_list->shown());
    EXPECT_EQ(modal->_list->_message->text(), "Choose your language");
    auto* dropDown = modal->_list->_dropDown.get();
    Tap(dropDown);
    // The list follows the order of controller->languages, so index 1 is "Deutsch".
    Tap(dropDown->ListItems()[1]);
    Tap(ButtonIn(modal->_list.get(), "OK"));
    EXPECT_THAT(names, ElementsAre("Avery Quin"));
    EXPECT_THAT(languages, ElementsAre("Deutsch"));

    controller->LockNickname();
    EXPECT_FALSE(Named(menu->_userSettings->object(), "BtnChangeName")->activeSelf());
    // With the name locked no dialog opens and the receiver is called directly with
    // controller->nickname. That is still the full 15 characters, which shows that the earlier
    // dialog reported its text without writing it back.
    controller->EditNickname(false);
    EXPECT_FALSE(modal->HasModal());
    EXPECT_THAT(names, ElementsAre("Avery Quin", "Avery Quinn Lee"));
}

TEST_F(MainMenuTest, ASliderChangeIsWrittenIntoTheSettingsAndReported) {
    OpenMainMenu();
    Tap(MainButton(ID::Settings));
    platform::Object* row = Named(menu->_gameSettings->object(), "Slider" + GameSettingsUI::SliderName(GameSettingsUI::SliderID::MainVolume));
    ASSERT_TRUE(row);
    auto* slider = row->GetComponent<platform::ui::Slider>();
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // Setting the value from code notifies the listeners just as a drag would. The save counter
    // therefore has to move by exactly one.
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(controller->settings->mainVolume, 0.25f);
    EXPECT_EQ(settingsSaved, 1);
    menu->_gameSettings->OnAnimationToggle(false);
    EXPECT_FALSE(controller->settings->textAnimation);
    EXPECT_EQ(settingsSaved, 2);
    // Opened again, the screen takes the stored values without reporting them as changes.
    OpenMainMenu();
    Tap(MainButton(ID::Settings));
    // The slider pointer fetched before is read again, so the test relies on the settings screen
    // being reused, not rebuilt, when it opens a second time.
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_EQ(settingsSaved, 2);
}

TEST_F(MainMenuTest, TheMenuClosedReceiverTellsTheAppsClosingFromThePlayers) {
    std::vector<bool> closed;
    controller->SetOnMenuClosed([&](bool byPlayer) { closed.push_back(byPlayer); });
    OpenMainMenu();
    // The receiver's argument is true only for the player's own closing. Of the three closings
    // below, HideMenuNotUser and ExitMenu give false, and the back key in between gives true.
    controller->HideMenuNotUser();
    OpenMainMenu();
    Back();
    OpenMainMenu();
    // A dialog is opened over the menu to show that ExitMenu closes both, still with one report to
    // the receiver.
    modal->ShowConfirm(std::nullopt, "Sure?", nullptr);
    controller->ExitMenu();
    EXPECT_FALSE(modal->HasModal());
    EXPECT_THAT(closed, ElementsAre(false, true, false));

    // Once nothing is open the back key asks the handler, then offers to leave.
    int exits = 0;
    controller->SetExitAction([&] { ++exits; });
    // Returning false means the handler did not use up the key, so the controller goes on to its
    // own question about leaving.
    controller->SetBackHandler([] { return false; });
    Back();
    ASSERT_TRUE(modal->_confirm->shown());
    EXPECT_EQ(modal->_confirm->_message->text(), "Leave the game?");
    Tap(ButtonIn(modal->_confirm.get(), "OK"));
    // The exit action runs on OK, not on the back key itself.
    EXPECT_EQ(exits, 1);
}

TEST_F(MainMenuTest, AShopWhoseOffersAreMissingFetchesThemFirstAndSaysSoWhileThatFails) {
    int fetches = 0;
    bool serverUp = false;
    // Stands in for the server. The fetcher must call done in either case, as ShowShop waits for
    // it before it decides between the shop and the message; products have to be set before done
    // is called.
    controller->SetShopProducts(std::nullopt, [&](MainMenuController::Action done) {
        ++fetches;
        if (serverUp) controller->SetShopProducts(FixtureProducts(), nullptr);
        done();
    });
    // Two failures in a row show that a failed fetch is not remembered: the second attempt asks
    // the server again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        controller->ShowShop(ShopTab::Tickets);
        ASSERT_TRUE(modal->messageView->shown());
        EXPECT_EQ(TopMessage(), "No connection.");
        EXPECT_EQ(Screen(), "(closed)");
        modal->CloseAllModals();
    }
    serverUp = true;
    controller->ShowShop(ShopTab::Tickets);
    EXPECT_EQ(Screen(), "Shop");
    // The tab asked for survives the detour through the fetch.
    EXPECT_EQ(menu->_shop->currentTab(), ShopTab::Tickets);
    controller->ShowShop(ShopTab::Rubies);  // the offers are there now
    // Two failed fetches and one successful make three; the last ShowShop adds none.
    EXPECT_EQ(fetches, 3);
}

// ---- Currency checks ---------------------------------------------------------------------------------------

TEST_F(MainMenuTest, CheckRequiredAssetsAnswersAndShowsTheFittingDialog) {
    struct Case {
        // The amounts asked for. Having exactly as much is enough, and a negative amount counts as
        // met. Shortages are looked at in the order rubies, tickets, points: 6/9/99 exceeds all
        // three holdings, yet only the ruby dialog appears.
        int rubies, tickets, points;
        // Text key for the ruby dialog's message; without one the dialog shows its default
        // wording.
        std::optional<std::string> key;
        bool enough;
        std::string dialog, text;
    };
    // The player has 5 rubies, 1 ticket and 40 points.
    const std::vector<Case> cases = {
        {5, 1, 40, std::nullopt, true, "", ""},
        {0, 0, 0, std::nullopt, true, "", ""},
        {10, 0, 0, std::string("NOT_ENOUGH_RUBY_TO_CHOICE"), false, "ruby", "This choice needs more rubies."},
        {6, 9, 99, std::nullopt, false, "ruby", "Not enough rubies. Get more?"},
        {5, 2, 0, std::nullopt, false, "ticket", "No tickets left. Get more now?"},
        {0, 1, 41, std::nullopt, false, "message", "Not enough points."},
        {-3, -1, -7, std::nullopt, true, "", ""},
    };
    controller->UpdateUserStatus(Status(5, 1, 40), nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(controller->CheckRequiredAssets(c.rubies, c.tickets, c.points, c.key), c.enough) << c.dialog;
        // If several dialogs were open, the last match below would hide the others. The check that
        // at most one modal entry exists closes that gap.
        std::string dialog, text;
        if (modal->_notEnoughRuby->shown()) dialog = "ruby", text = modal->_notEnoughRuby->_message->text();
        if (modal->_notEnoughTicket->shown()) dialog = "ticket", text = modal->_notEnoughTicket->_message->text();
        if (modal->messageView->shown()) dialog = "message", text = TopMessage();
        EXPECT_EQ(dialog, c.dialog) << c.rubies << "/" << c.tickets << "/" << c.points;
        EXPECT_EQ(text, c.text);
        EXPECT_LE(modal->entries().size(), 1u);
        // Clears the dialog, so the next case cannot read one left over from this one.
        modal->CloseAllModals();
    }

    // Yes on a shortage leads to the shop on the fitting tab.
    EXPECT_FALSE(controller->CheckRequiredAssets(0, 3, 0, std::nullopt));
    Frames(1);
    Tap(ButtonIn(modal->_notEnoughTicket.get(), "OK"));
    EXPECT_EQ(Screen(), "Shop");
    // The shop opens on Tickets, not on Rubies, the tab the main menu's own Shop button leads to.
    EXPECT_EQ(menu->_shop->currentTab(), ShopTab::Tickets);
}

// ---- Adverts -----------------------------------------------------------------------------------------------

AdBanner Banner(std::string package, int32_t weight, std::optional<std::vector<BannerPosition>> positions) {
    // Link and image are derived from the package name. Positions are optional: nullopt and an
    // empty list are different inputs, and the test below expects neither to be drawn.
    AdBanner b;
    b.package = std::move(package);
    b.weight = weight;
    b.positions = std::move(positions);
    b.url = "https://example.org/" + b.package;
    b.image = "https://example.org/" + b.package + ".png";
    return b;
}

TEST_F(MainMenuTest, BannersAreDrawnByTheirShareOfTheWeightAtTheirPositionsOnly) {
    using P = BannerPosition;
    // A fixed seed makes the draws repeat from run to run, so the tolerances below cannot fail by
    // chance on an unchanged draw.
    platform::Random rng(20240601u);
    // The controller now holds the address of a local, so it must not draw again once this test
    // body has ended.
    controller->random = &rng;
    // Only "one" and "three" are allowed at Menu, so the total is 1 + 3 = 4 and their shares are
    // 0.25 and 0.75. The two weights of 50 would swamp both if banners for other positions were
    // counted in the total.
    controller->banners = std::vector<AdBanner>{Banner("one", 1, std::vector{P::Menu, P::Back}),
                                                Banner("elsewhere", 50, std::vector{P::Launch}),
                                                Banner("nowhere", 50, std::nullopt),
                                                Banner("three", 3, std::vector{P::Menu})};
    // PickBanner answers with an index into the full list, not into the banners that fit the
    // position; hence four counters, with "three" at index 3.
    int counts[4] = {};
    for (int i = 0; i < 4000; ++i) {
        auto picked = controller->PickBanner(P::Menu);
        ASSERT_TRUE(picked);
        ++counts[*picked];
    }
    EXPECT_EQ(counts[1] + counts[2], 0);
    // For 4000 draws at a share of 0.25 the standard deviation is about 0.007, so 0.02 leaves
    // roughly three of them.
    EXPECT_NEAR(counts[0] / 4000.0, 0.25, 0.02);
    EXPECT_NEAR(counts[3] / 4000.0, 0.75, 0.02);

    struct Case {
        std::vector<AdBanner> banners;
        P position;
        std::optional<size_t> always;  // none: no banner at all
    };
    // Two such weights add up to 4294967294, while an int32_t ends at 2147483647; the total has to
    // be kept in a wider type.
    const int32_t big = std::numeric_limits<int32_t>::max();
    const std::vector<Case> cases = {
        {{Banner("one", 1, std::vector{P::Slot})}, P::Slot, 0},
        {{Banner("one", 1, std::vector{P::Slot})}, P::Start, std::nullopt},
        {{Banner("zero", 0, std::vector{P::Slot})}, P::Slot, std::nullopt},
        // A negative weight counts as nothing instead of taking from the others' share.
        {{Banner("neg", -5, std::vector{P::Slot}), Banner("pos", 2, std::vector{P::Slot})}, P::Slot, 1},
        {{Banner("neg", -5, std::vector{P::Slot})}, P::Slot, std::nullopt},
        {{Banner("none", 3, std::vector<P>{})}, P::Slot, std::nullopt},
    };
    for (const Case& c : cases) {
        controller->banners = c.banners;
        // Repeated because a single draw could hit the expected index by luck. In the mixed case,
        // adding -5 and 2 plainly would give a total of -3 and leave "pos" without a proper share.
        for (int i = 0; i < 50; ++i) EXPECT_EQ(controller->PickBanner(c.position), c.always) << c.banners[0].package;
    }
    // Weights whose sum passes 32 bits still split fairly.
    controller->banners = std::vector<AdBanner>{Banner("a", big, std::vector{P::Menu}), Banner("b", big, std::vector{P::Menu})};
    int a = 0;
    // The comparison is true when the first banner is drawn and adds 1; an empty result compares
    // as false and adds 0.
    for (int i = 0; i < 4000; ++i) a += controller->PickBanner(P::Menu) == size_t{0};
    EXPECT_NEAR(a / 4000.0, 0.5, 0.03);
    // No list at all, as opposed to a list without a fitting banner, must also give no banner.
    controller->banners = std::nullopt;
    EXPECT_EQ(controller->PickBanner(P::Menu), std::nullopt);
}

TEST_F(MainMenuTest, AnAdvertShowsItsPictureFromTheServerAndAClickOpensItsWebLinkOnly) {
    // A real 64 by 32 picture with four bytes per pixel, encoded below, so the controller's
    // decoding runs for real and the width can be checked on the texture.
    std::vector<uint8_t> rgba(64 * 32 * 4, 200);
    auto png = platform::PngWriter::Encode(rgba.data(), rgba.size(), 64, 32);
    ASSERT_TRUE(png);
    const std::string body(png->begin(), png->end());
    // Atomic because the handler counts on a server thread while the test reads on its own.
    std::atomic<int> requests{0};
    testsupport::LoopbackHttp http;
    http.server().set_keep_alive_max_count(1);  // one request per connection: stopping waits for none
    http.server().Get("/promo.png", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content(body, "image/png");
    });
    // Succeeds as a request and claims to be a PNG, so that only the decoding fails. The other
    // failing path, /missing.png, has no route and gets the server's 404.
    http.server().Get("/broken.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("not a picture", "image/png");
    });
    // The routes are registered before the start, and the helper below asks for the server's
    // address only afterwards.
    http.Start();
    // Gives a list with one banner of positive weight, so the draw has a single possible result.
    auto banner = [&](std::string url, std::string image) {
        AdBanner b = Banner("com.example.other", 1, std::vector{BannerPosition::Menu});
        b.url = std::move(url);
        b.image = http.Url(image);
        return std::vector<AdBanner>{b};
    };
    std::vector<bool> answers;
    auto keep = [&](bool clicked) { answers.push_back(clicked); };

    controller->banners = banner("https://example.org/get", "/promo.png");
    controller->ShowAd(BannerPosition::Menu, keep);
    // The picture is still on its way here: the indicator covers the wait and must be gone once
    // the dialog is up.
    EXPECT_TRUE(LoadingUI::busy());
    // The download finishes over later frames, so frames are pumped until the dialog appears
    // instead of running a fixed number.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return modal->_ad->shown(); }));
    EXPECT_FALSE(LoadingUI::busy());
    ASSERT_TRUE(modal->_ad->_image->texture());
    EXPECT_EQ(modal->_ad->_image->texture()->width(), 64);
    Tap(ButtonIn(modal->_ad.get(), "OK"));
    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_THAT(opened, ElementsAre("https://example.org/get"));
    // One metric when the advert is displayed and a second when it is clicked, both carrying the
    // package and the position.
    EXPECT_THAT(Metrics(), ElementsAre("ad:com.example.other;disp;menu", "ad:com.example.other;jump;menu"));

    // The picture is cached; dismissed, nothing opens; a link that is no web link is refused.
    controller->ShowAd(BannerPosition::Menu, keep);
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return modal->_ad->shown(); }));
    // Dismissing answers false and must not open the link.
    Back();
    controller->banners = banner("market://details?id=x", "/promo.png");
    controller->ShowAd(BannerPosition::Menu, keep);
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return modal->_ad->shown(); }));
    Tap(ButtonIn(modal->_ad.get(), "OK"));
    // The third answer is true although its link was refused: the answer tells whether the player
    // clicked, not whether a page opened.
    EXPECT_THAT(answers, ElementsAre(true, false, true));
    EXPECT_THAT(opened, ElementsAre("https://example.org/get"));
    EXPECT_TRUE(log.Contains("market://details"));
    // Three adverts have used the same picture by now, and the server was asked once.
    EXPECT_EQ(requests.load(), 1);
    EXPECT_FALSE(std::filesystem::is_empty(dir.path() / "cache" / "adbanners"));

    // Missing or undecodable pictures: no dialog, no metric, the indicator gone.
    const size_t metrics = Metrics().size();
    for (const char* path : {"/missing.png", "/broken.png"}) {
        controller->banners = banner("https://example.org/get", path);
        controller->ShowAd(BannerPosition::Menu, keep);
        // Three answers exist already. The letter after the slash tells the rounds apart:
        // "/missing.png" waits for 4 + 0 answers, "/broken.png" for 4 + 1 = 5.
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return answers.size() == 4 + (path[1] == 'b'); })) << path;
        EXPECT_FALSE(modal->HasModal());
        EXPECT_FALSE(LoadingUI::busy());
    }
    EXPECT_THAT(answers, ElementsAre(true, false, true, false, false));
    EXPECT_EQ(Metrics().size(), metrics);
}

TEST_F(MainMenuTest, NoAdvertInLandscapeWhileACounterShowsOrWithoutABannerForThePosition) {
    // The banner fits Back, so the first five cases can be stopped only by the state they arrange;
    // the last one arranges nothing and asks for Menu.
    controller->banners = std::vector<AdBanner>{Banner("x", 1, std::vector{BannerPosition::Back})};
    struct Case {
        std::function<void()> arrange;
        BannerPosition position;
    };
    using platform::ScreenOrientation;
    using platform::ScreenOrientationSetting;
    const std::vector<Case> cases = {
        {[] { ScreenOrientationSetting::SetOrientation(ScreenOrientation::LandscapeLeft); }, BannerPosition::Back},
        {[] { ScreenOrientationSetting::SetOrientation(ScreenOrientation::LandscapeRight); }, BannerPosition::Back},
        {[] { ScreenOrientationSetting::SetAutorotateToLandscape(false, true); }, BannerPosition::Back},
        {[&] { controller->ShowRubyCounter(true); }, BannerPosition::Back},
        {[&] { controller->ShowTicketCounter(true); }, BannerPosition::Back},
        {[] {}, BannerPosition::Menu},
    };
    for (const Case& c : cases) {
        // Undoes the previous case. CanShowAd is then checked to be true, so a refusal can only
        // come from what this case arranges or asks for.
        ScreenOrientationSetting::Reset();
        controller->ShowRubyCounter(false);
        controller->ShowTicketCounter(false);
        EXPECT_TRUE(controller->CanShowAd());
        c.arrange();
        std::vector<bool> answers;
        controller->ShowAd(c.position, [&](bool v) { answers.push_back(v); });
        // No frames run in between: a refused advert must answer at once, and with false.
        EXPECT_THAT(answers, ElementsAre(false));
        EXPECT_FALSE(LoadingUI::busy());
    }
    EXPECT_FALSE(MainMenuController::IsLandscape());
    ScreenOrientationSetting::Reset();
    EXPECT_FALSE(MainMenuController::IsLandscape());  // portrait by default
}

// ---- The review prompt -------------------------------------------------------------------------------------

TEST_F(MainMenuTest, TheReviewPromptComesAtMostOnceAWeekCountedFromTheLastCall) {
    std::vector<int> scores;
    auto keep = [&](int32_t s) { scores.push_back(s); };
    // The cast widens before the multiplication, so the product is computed in 64 bits.
    auto advanceDays = [&](int days) { clock->Advance(int64_t{days} * kDay * 1000); };

    controller->ShowReview(keep);  // never asked before
    ASSERT_TRUE(modal->_review->shown());
    Frames(1);
    Back();  // dismissed
    advanceDays(3);
    // Three days after the prompt, too early. The next call comes 9 days after the prompt but only
    // 6 after this one, and is refused as well, which shows that refused calls restart the week.
    controller->ShowReview(keep);
    EXPECT_FALSE(modal->HasModal());
    advanceDays(6);
    controller->ShowReview(keep);
    advanceDays(2);
    controller->ShowReview(keep);
    EXPECT_FALSE(modal->HasModal());
    // One zero for the dismissed prompt and three for the refused calls: the callback is answered
    // even when nothing is shown.
    EXPECT_THAT(scores, ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(settingsSaved, 4);  // every call moves the last-asked time
    // The stored time is compared in the unit of UnixNow, which follows the manual clock.
    EXPECT_EQ(controller->settings->lastAskedForReviewTime, MainMenuController::UnixNow());

    // Exactly seven days since the last call are enough.
    advanceDays(7);
    controller->ShowReview(keep);
    Frames(1);
    // The stars are indexed from 0, so index 2 gives a score of 3.
    Tap(modal->_review->_stars[2].get());
    Tap(ButtonIn(modal->_review.get(), "Submit"));
    ASSERT_TRUE(modal->messageView->shown());
    EXPECT_EQ(TopMessage(), "Thank you!");
    // The score is held back until the thank-you message is confirmed.
    EXPECT_THAT(scores, ElementsAre(0, 0, 0, 0));
    Tap(ButtonIn(modal->messageView.get(), "OK"));
    EXPECT_THAT(scores, ElementsAre(0, 0, 0, 0, 3));
    EXPECT_THAT(Reviews(), ElementsAre(3));
    EXPECT_THAT(opened, IsEmpty());
}

TEST_F(MainMenuTest, FiveStarsOpenTheStorePageAndSilenceThePromptUntil63DaysWithoutACall) {
    SocialUrls urls;
    urls.storeUrl = "https://store.example.org/app";
    controller->SetSocialUrls(urls);
    std::vector<int> scores;
    auto keep = [&](int32_t s) { scores.push_back(s); };
    controller->ShowReview(keep);
    Frames(1);
    Tap(modal->_review->_stars[4].get());
    Tap(ButtonIn(modal->_review.get(), "Submit"));
    // Unlike the three-star case, no thank-you message appears, so the score arrives without a
    // further tap.
    EXPECT_FALSE(modal->HasModal());
    EXPECT_THAT(scores, ElementsAre(5));
    EXPECT_THAT(Reviews(), ElementsAre(5));
    EXPECT_THAT(opened, ElementsAre("https://store.example.org/app"));
    EXPECT_TRUE(controller->settings->userReviewedAsPerfect);

    clock->Advance(int64_t{30} * kDay * 1000);
    // Thirty days would satisfy the weekly limit, but the remembered five stars still block the
    // prompt. This refused call also restarts the count of 63 days.
    controller->ShowReview(keep);
    clock->Advance(int64_t{63} * kDay * 1000);  // exactly 63 days since the last call: still remembered
    controller->ShowReview(keep);
    EXPECT_FALSE(modal->HasModal());
    // One second past the limit, 5443201 seconds in all. The prompt returns and the remembered
    // perfect review is cleared.
    clock->Advance((int64_t{63} * kDay + 1) * 1000);
    controller->ShowReview(keep);
    EXPECT_TRUE(modal->_review->shown());
    EXPECT_FALSE(controller->settings->userReviewedAsPerfect);
    // The prompt opened last is still waiting for the player, so it has added no score yet.
    EXPECT_THAT(scores, ElementsAre(5, 0, 0));
}

// ---- Other apps --------------------------------------------------------------------------------------------

TEST_F(MainMenuTest, AnAppLinkFallsBackToItsPageUnlessTheAppWasSentToTheBackgroundInTime) {
    // Long enough to look inside the wait: after 9 frames the page must still be closed, after 12
    // it must be open.
    controller->appOpenTimeout = 1.0f;
    // No app handles the link here: refused, and after the wait the page opens.
    controller->OpenApp(std::string("fb://page/1"), std::string("https://example.org/fb"));
    EXPECT_TRUE(controller->openAppPending());
    EXPECT_TRUE(log.Contains("fb://page/1"));
    // Dropped while the first is pending, so its page never shows up in the list of opened links.
    controller->OpenApp(std::string("twitter://user"), std::string("https://example.org/tw"));  // one at a time
    Frames(9);
    EXPECT_THAT(opened, IsEmpty());
    Frames(3);
    EXPECT_THAT(opened, ElementsAre("https://example.org/fb"));
    EXPECT_FALSE(controller->openAppPending());

    // Another app took over: the player's app was paused when the wait ended.
    controller->OpenApp(std::string("instagram://user"), std::string("https://example.org/ig"));
    Frames(5);
    // Set in the middle of the wait; the flag is read when the wait ends, and a paused app means
    // that the page is not needed.
    controller->appPaused = true;
    Frames(10);
    EXPECT_THAT(opened, ElementsAre("https://example.org/fb"));
    controller->appPaused = false;

    // No app link: the page at once; neither: nothing.
    controller->OpenApp(std::string(""), std::string("https://example.org/vk"));
    // With neither link no wait may be started, or later app links would be turned away as
    // pending.
    controller->OpenApp(std::nullopt, std::nullopt);
    EXPECT_THAT(opened, ElementsAre("https://example.org/fb", "https://example.org/vk"));
    EXPECT_FALSE(controller->openAppPending());
}

// Before the app installs its receivers, and without a menu object, nothing fails and nothing waits.
class NoMenuTest : public MenuTestBase {};

// Builds no overlay and passes no analytics writer. Setters and screen calls must return quietly,
// while calls with an answer must still give one, so that a caller waiting for it can go on.
TEST_F(NoMenuTest, WithoutAMenuObjectTheControllerSkipsTheViewsAndStillAnswers) {
    platform::UrlOpener::Reset();
    MainMenuController bare;
    // The receivers have defaults that log an error, so calling one before the app installs its
    // own does not hit an empty function.
    bare.onRestartGame();
    bare.onNameChanged("Kai");
    EXPECT_EQ(log.Lines(platform::LogLevel::Error), (std::vector<std::string>{"Not implemented", "Not implemented"}));
    bare.SetSeasons(FixtureSeasons(2));
    bare.SetSocialUrls(SocialUrls{});
    bare.ShowShop(ShopTab::Rubies);
    bare.HideMenuNotUser();
    bare.ExitMenu();
    std::vector<std::string> heard;
    bare.UpdateUserStatus(PlayerStatus{}, [&] { heard.push_back("status"); });  // no menu: not run
    // Five rubies would open the prize dialog; with no view to show it, the continuation runs
    // directly.
    bare.ShowLoginBonus(0, 5, [&] { heard.push_back("bonus"); });
    // A question that cannot be shown is answered with no, so nothing is confirmed on the player's
    // behalf.
    bare.ShowConfirm(std::nullopt, "Sure?", [&](bool yes) { heard.push_back(yes ? "yes" : "no"); });
    bare.ShowAd(BannerPosition::Menu, [&](bool v) { heard.push_back(v ? "ad" : "no ad"); });
    bare.ShowReview([&](int32_t s) { heard.push_back("review " + std::to_string(s)); });
    // The amounts are still compared without a menu; only the dialog is left out.
    EXPECT_FALSE(bare.CheckRequiredAssets(1, 0, 0, std::nullopt));
    EXPECT_TRUE(bare.CheckRequiredAssets(0, 0, 0, std::nullopt));
    // "status" is missing on purpose, while the other four callbacks have each run once and in
    // order.
    EXPECT_THAT(heard, ElementsAre("bonus", "no", "no ad", "review 0"));
}

}  // namespace
}  // namespace player::menutest
