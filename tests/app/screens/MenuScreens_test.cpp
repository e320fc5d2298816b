// Every menu screen, dialog and loading view as the app builds it, with a fixture model, drawn headless
// at 540 × 960 and compared with its reviewed picture; taps lead to the later states.
#include "app/screens/MenuFixture.h"

#include <functional>
#include <map>

#include "platform/graphics/PngWriter.h"
#include "platform/ui/Dropdown.h"
#include "storage/resources/LocalFolderProvider.h"
#include "support/TestSupport.h"

namespace player::menutest {
namespace {

// Each test instance takes one name from the Screens() table, runs the setup stored under it and
// compares the drawn result with the picture of the same name. The using-declarations make the
// inherited protected helpers public, because the setups are lambdas outside the class.
class MenuScreensTest : public MenuTestBase, public ::testing::WithParamInterface<std::string> {
public:
    using MenuTestBase::Back;
    using MenuTestBase::Frames;
    using MenuTestBase::Tap;

    // Builds the overlay and fills it with the same fixed values for each screen, so a setup only
    // adds what sets its picture apart. Call it once per test, since each call builds another
    // overlay.
    MenuUI* Menu() {
        menu = app::BuildMenuOverlay();
        menu->SetRubies(1250);
        menu->SetTickets(3);
        menu->SetTicketRefillTimer(754);
        menu->SetRubyCounterVisible(true);
        menu->SetTicketCounterVisible(true);
        menu->SetProducts(FixtureProducts(), [] {});
        menu->SetEarnPoints(860);
        menu->SetUserID("U-48151623");
        using B = MainMenuUI::ButtonID;
        // These buttons get an action that can be called but does nothing, while the three further
        // down get a null one, so the pictures cover both cases.
        for (B id : {B::Restart, B::Seasons, B::Profile, B::Settings, B::MoreStories, B::Facebook, B::Twitter})
            menu->SetMainMenuButton(id, [] {}, false);
        menu->SetMainMenuButton(B::Shop, [] {}, true);
        for (B id : {B::Minigame, B::Instagram, B::VKGroup}) menu->SetMainMenuButton(id, nullptr, false);
        menu->SetUserButton(UserSettingsUI::ButtonID::ChangeName, [] {});
        menu->SetUserButton(UserSettingsUI::ButtonID::Language, [] {});
        using S = GameSettingsUI::SliderID;
        menu->SetSettingsSlider(S::MainVolume, 1.0f, nullptr);
        menu->SetSettingsSlider(S::TextBackgroundAlpha, 0.6f, nullptr);
        menu->SetSettingsSlider(S::AutoModeSpeed, 0.5f, nullptr);
        menu->SetTextAnimation(true, nullptr);
        menu->ShowVideoButton([] {});
        menu->SetVideoTimer(0);
        Frames(1);
        return menu;
    }
    // The frame comes first because the screen always shows itself on starting; a setup that wants
    // it hidden must call SetShown(false) after this function.
    LoadingUI* Loading() {
        loading = app::BuildLoadingViews();
        Frames(1);
        // Replaces the app's real version, so the pictures do not change with each release.
        LoadingUI::SetVersion("Version 0.1.0");
        return loading;
    }
    MenuUI* menu = nullptr;
    LoadingUI* loading = nullptr;
    // Belongs to the fixture and not to a setup, so files written there still exist while the test
    // body runs its frames and draws.
    testsupport::TempDir folder;
};

using Setup = std::function<void(MenuScreensTest&)>;

// Declared ahead because the test body below uses the table before its definition.
const std::map<std::string, Setup>& Screens();

TEST_P(MenuScreensTest, LooksAsReviewed) {
    // at() throws for an unknown name, but the parameters are taken from the keys of this same
    // table.
    Screens().at(GetParam())(*this);
    Frames(2);
    EXPECT_TRUE(LooksLike(GetParam()));
}

const std::map<std::string, Setup>& Screens() {
    // Built on the first call, which comes when gtest collects the parameters and no fixture
    // exists yet. Only the names are read then; a setup runs later, inside its own test. To add a
    // screen, add an entry here and a reviewed picture of the same name.
    static const std::map<std::string, Setup> screens = {
        {"menu_closed", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->SetVideoTimer(95);
         }},
        {"menu_main", [](MenuScreensTest& t) { t.Menu()->ShowMainMenu(); }},
        {"menu_shop_rubies", [](MenuScreensTest& t) { t.Menu()->ShowShop(ShopTab::Rubies); }},
        {"menu_shop_tickets_after_tap", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->ShowShop(ShopTab::Rubies);
             // Lets the shop open and settle before the tap, because Tap() needs a visible target
             // and aims at its current centre.
             t.Frames(2);
             t.Tap(m->_shop->_ticketsTab.get());
         }},
        {"menu_shop_tickets_none", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             std::vector<ShopProduct> rubiesOnly;
             // The filter goes by tab and not by currency, so the exchange's ticket offer stays:
             // five of the seven products remain. The tickets tab is then opened with nothing to
             // list.
             for (ShopProduct& p : FixtureProducts())
                 if (p.tab != ShopTab::Tickets) rubiesOnly.push_back(p);
             m->SetProducts(rubiesOnly, [] {});
             m->ShowShop(ShopTab::Tickets);
         }},
        {"menu_shop_exchange_after_tap", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->ShowShop(ShopTab::Rubies);
             t.Frames(2);
             t.Tap(m->_shop->_exchangeTab.get());
         }},
        {"menu_game_settings", [](MenuScreensTest& t) { t.Menu()->ShowGameSettings(); }},
        {"menu_user_settings_copied", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->ShowUserSettings();
             t.Frames(1);
             t.Tap(m->_userSettings->_userID.get());
         }},
        {"menu_general_settings", [](MenuScreensTest& t) { t.Menu()->ShowGeneralSettings(); }},
        {"menu_seasons", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->SetSeasons(FixtureSeasons(3));
             // Matches the id of the second of the three fixture seasons.
             m->SetSelected("season-2");
             m->ShowMainMenu();
             m->ShowSeasons(true);
         }},
        {"menu_seasons_scrolling", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             // Five entries instead of three, enough to make the list scroll. The list is opened
             // directly here, without the main menu before it.
             m->SetSeasons(FixtureSeasons(5));
             m->SetSelected("season-1");
             m->ShowSeasons(false);
         }},
        {"menu_back_to_main_menu", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             // The order matters: the settings are opened from the main menu, so the back key has
             // to return there and not close the overlay.
             m->ShowMainMenu();
             m->ShowGeneralSettings();
             t.Frames(1);
             t.Back();
         }},
        {"menu_exit_question_after_back", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             // Nothing is open when the back key arrives, so it leads to the exit question.
             m->onExitConfirmed = [] {};
             t.Back();
         }},
        {"dialog_language_list", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->ShowGeneralSettings();
             m->modal()->ShowList("Choose your language", {"English", "Deutsch", "日本語"}, nullptr);
         }},
        {"dialog_language_list_open", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->modal()->ShowList("Choose your language", {"English", "Deutsch", "日本語"}, nullptr);
             // The dialog needs a frame to appear before its dropdown can be tapped open.
             t.Frames(1);
             t.Tap(m->modal()->_list->_dropDown.get());
         }},
        {"dialog_name_input", [](MenuScreensTest& t) {
             t.Menu()->modal()->ShowNameInput("What is your name?", "Aiko", 12, true, nullptr);
         }},
        {"dialog_login_bonus", [](MenuScreensTest& t) { t.Menu()->modal()->ShowLoginBonus(5, nullptr); }},
        {"dialog_not_enough_ruby", [](MenuScreensTest& t) { t.Menu()->modal()->ShowNotEnoughRuby(std::nullopt, nullptr); }},
        {"dialog_not_enough_ticket",
         [](MenuScreensTest& t) { t.Menu()->modal()->ShowNotEnoughTicket(std::nullopt, nullptr); }},
        {"dialog_review_after_taps", [](MenuScreensTest& t) {
             MenuUI* m = t.Menu();
             m->modal()->ShowReview(nullptr);
             t.Frames(1);
             // The fifth star is tapped first and then the fourth, so the picture shows whether a
             // later, lower rating replaces the earlier one.
             t.Tap(m->modal()->_review->_stars[4].get());
             t.Tap(m->modal()->_review->_stars[3].get());
         }},
        {"dialog_ad", [](MenuScreensTest& t) {
             t.Menu()->modal()->ShowAd(app::art::Landscape(640, 560, 3)->texture(), nullptr);
         }},
        {"loading_screen", [](MenuScreensTest& t) {
             t.Loading();
             // 6656 KB of 20480 KB read as 6.5MB / 20MB, and 6656 / 20480 = 0.325, so the bar
             // below agrees with the text.
             LoadingUI::SetDataSize(6656, 20480);
             LoadingUI::SetProgress(0.325f);
         }},
        {"loading_busy", [](MenuScreensTest& t) {
             t.Loading();
             // The busy indicator is not shown over the loading screen, so the screen must be
             // hidden for it to appear in the picture.
             LoadingUI::SetShown(false);
             LoadingUI::SetBusy(true);
         }},
        {"loading_message", [](MenuScreensTest& t) {
             t.Loading();
             LoadingUI::ShowPopup(std::nullopt, "There is not enough free space on the device.", nullptr);
         }},
        {"loading_language_list", [](MenuScreensTest& t) {
             t.Loading();
             LoadingUI::ShowOptions("Choose your language", {"English", "Español", "日本語"}, nullptr);
         }},
        {"loading_announcement", [](MenuScreensTest& t) {
             auto picture = app::art::Landscape(720, 400, 5)->texture();
             // GetPixels32 is called on Texture2D, so the pointer is cast down unchecked; this
             // relies on the drawn landscape being such a texture.
             auto* texture = static_cast<platform::Texture2D*>(picture.get());
             std::vector<uint8_t> rgba;
             // Flattens the colours into four bytes per pixel, the layout the PNG writer is given.
             // The picture goes through a file because announcements name their picture and load
             // it from a source.
             for (const platform::Color32& c : texture->GetPixels32()) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
             platform::PngWriter::Write((t.folder.path() / "festival.png").string(), rgba.data(), rgba.size(), 720, 400, true);
             // Copied into the factory by value, since the factory is called after this setup's
             // locals may be gone.
             std::string root = t.folder.path().string();
             LoadingModalUI::announcementProviderFactory = [root] { return std::make_shared<LocalFolderProvider>(root); };
             t.Loading();
             LoadingUI::SetShown(false);
             LoadingUI::ShowAnnouncement("Summer festival", "Two new stories arrive this weekend.", std::string("festival.png"),
                                         nullptr);
         }},
    };
    return screens;
}

// The names come out in alphabetical order, as the map keeps its keys sorted.
std::vector<std::string> ScreenNames() {
    std::vector<std::string> names;
    for (const auto& [name, setup] : Screens()) names.push_back(name);
    return names;
}

// The screen names double as test names, so a key may hold only letters, digits and underscores;
// the map already keeps them unique.
INSTANTIATE_TEST_SUITE_P(Views, MenuScreensTest, ::testing::ValuesIn(ScreenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace player::menutest
