// The menu overlay's behaviour: navigation and the back key, its dialogs, the settings, the shop, the
// season list, the currency header and the video button, driven by taps and keys.
#include "app/screens/MenuFixture.h"

#include <gmock/gmock.h>

#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"

namespace player::menutest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a menu overlay for each test and drives it as a player would, with taps, typed text and
// the back key, then reads the outcome from the overlay's own fields. Screen() and Ui() reduce the
// navigation state to two strings: which screens are active, and which note the menu left in the
// crash metadata. Most tests pass handlers that append to a local vector, so one comparison proves
// the order of the reports, their values and their number. Time moves only when a test asks for
// it, through Frames or the clock.
class MenuTest : public MenuTestBase {
protected:
    // The base class is set up before the overlay is built, and modal is taken from the finished
    // overlay, so these steps cannot change places. One frame passes before the test body starts.
    void SetUp() override {
        MenuTestBase::SetUp();
        menu = app::BuildMenuOverlay();
        modal = menu->modal();
        Frames(1);
    }
    // Uses the object found by name without a null check, so it is for buttons the layout is known
    // to have; ButtonIn is the variant that gives null for a missing name.
    platform::ui::Button* MainButton(MainMenuUI::ButtonID id) {
        return Named(menu->_mainMenu->object(), "Btn" + MainMenuUI::ButtonName(id))->GetComponent<platform::ui::Button>();
    }
    platform::ui::Button* ButtonIn(const platform::Component* view, const std::string& name) {
        platform::Object* o = Named(view->object(), name);
        return o ? o->GetComponent<platform::ui::Button>() : nullptr;
    }
    // Joins the names of all active children of the menu root. Two screens left on together would
    // read like "MainMenu+Shop" and fail a comparison with one name, so every check of Screen()
    // also proves that the other screens are hidden.
    std::string Screen() const {
        std::string shown;
        for (platform::Object* s : menu->_menuRoot->object()->children())
            if (s->activeSelf()) shown += (shown.empty() ? "" : "+") + s->name();
        return shown.empty() ? "(closed)" : shown;
    }
    // "(none)" means the note was never written, which differs from the empty string the menu
    // writes when it closes.
    std::string Ui() const { return platform::CrashMetadata::GetMetadata("ui").value_or("(none)"); }

    MenuUI* menu = nullptr;
    MenuModalUI* modal = nullptr;
};

// ---- Navigation and the back key ---------------------------------------------------------------------------

TEST_F(MenuTest, TheBackKeyWalksFromADialogToTheScreenTheMainMenuAndTheExitQuestion) {
    std::vector<std::string> heard;
    menu->onMenuOpened = [&] { heard.push_back("opened"); };
    menu->onMenuClosed = [&] { heard.push_back("closed"); };
    menu->onExitConfirmed = [&] { heard.push_back("exit"); };
    // The action given here is what opens the settings when the button is tapped later in the
    // test.
    menu->SetMainMenuButton(MainMenuUI::ButtonID::Settings, [&] { menu->ShowGameSettings(); }, false);

    Tap(ButtonIn(menu, "MenuBtn"));
    EXPECT_EQ(Screen(), "MainMenu");
    EXPECT_EQ(Ui(), "mm");
    Tap(MainButton(MainMenuUI::ButtonID::Settings));
    EXPECT_EQ(Screen(), "GameSettings");
    EXPECT_EQ(Ui(), "gs");
    // The answer is recorded so that dismissing the dialog with the back key can be told apart
    // from confirming it: it must arrive as "no".
    modal->ShowConfirm("Caption", "Sure?", [&](bool yes) { heard.push_back(yes ? "yes" : "no"); });
    Frames(1);

    Back();  // the dialog only
    EXPECT_FALSE(modal->HasModal());
    EXPECT_EQ(Screen(), "GameSettings");
    Back();  // the screen, back to the main menu
    EXPECT_EQ(Screen(), "MainMenu");
    Back();  // the menu
    EXPECT_EQ(Screen(), "(closed)");
    EXPECT_EQ(Ui(), "");
    EXPECT_FALSE(menu->_fade->activeSelf());
    // The question comes up only because onExitConfirmed is set; the next test shows the same key
    // press doing nothing without it.
    Back();  // nothing open: the question to leave
    ASSERT_TRUE(modal->HasModal());
    EXPECT_EQ(modal->_confirm->_message->text(), "Leave the game?");
    Tap(ButtonIn(modal->_confirm.get(), "OK"));
    // "opened" is heard for each screen that comes up: the main menu, the settings, and the main
    // menu again on the way back. "no" falls between because the dialog was dismissed before the
    // screen was left, and "exit" comes only after the OK tap.
    EXPECT_THAT(heard, ElementsAre("opened", "opened", "no", "opened", "closed", "exit"));
    EXPECT_FALSE(modal->HasModal());
}

TEST_F(MenuTest, TheBackKeyOnTheBareSceneAsksNothingWhenHandledElsewhereOrWithNoExitAction) {
    // No exit action is set yet, so there is nothing to ask about.
    Back();
    EXPECT_FALSE(modal->HasModal());
    int asked = 0;
    // The exit action stays set from here on, so the two presses below differ only in what
    // backOverride returns.
    menu->onExitConfirmed = [] {};
    // Counts the call and returns true, since ++asked is at least 1; true means the key has been
    // used up and the menu must not ask.
    menu->backOverride = [&] { return ++asked > 0; };
    Back();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(modal->HasModal());
    // False hands the key back to the menu, which then asks its question.
    menu->backOverride = [] { return false; };
    Back();
    EXPECT_TRUE(modal->HasModal());
}

TEST_F(MenuTest, ClosingWithNothingOpenRunsNoCloseActionButClearsTheScreenNote) {
    int closed = 0;
    menu->onMenuClosed = [&] { ++closed; };
    // The note is written by hand while no screen is open, which separates the two duties of Hide:
    // the note is cleared in any case, but the close action runs only if something was open.
    platform::CrashMetadata::SetMetadata("ui", "gs");
    menu->Hide();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Ui(), "");
    menu->ShowUserSettings();
    menu->Hide();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Screen(), "(closed)");
}

TEST_F(MenuTest, EachScreenRecordsItsNoteAndWhetherClosingReturnsToTheMainMenu) {
    // One row for each way to open a screen: the call, the screen and note it must leave, and
    // whether closing it leads back to the main menu.
    struct Case {
        std::function<void()> show;
        std::string screen, note;
        bool returns;
    };
    const std::vector<Case> cases = {
        {[&] { menu->ShowMainMenu(); }, "MainMenu", "mm", false},
        {[&] { menu->ShowGameSettings(); }, "GameSettings", "gs", true},
        {[&] { menu->ShowUserSettings(); }, "UserSettings", "us", true},
        {[&] { menu->ShowGeneralSettings(); }, "GeneralSettings", "gns", true},
        {[&] { menu->ShowSeasons(true); }, "SeasonSelection", "ss", false},
        {[&] { menu->ShowShop(ShopTab::Rubies); }, "Shop", "sh", false},
    };
    for (const Case& c : cases) {
        // Each case must start from a closed menu, because the way back depends on where a screen
        // was opened from. The seasons return nowhere here but do return to the main menu further
        // down, where ShowMainMenu comes first.
        menu->Hide();
        c.show();
        EXPECT_EQ(Screen(), c.screen);
        EXPECT_EQ(Ui(), c.note);
        EXPECT_EQ(menu->returnToMainMenu(), c.returns) << c.screen;
        EXPECT_TRUE(menu->IsMenuOpen()) << c.screen;
        EXPECT_TRUE(menu->_fade->activeSelf());
    }
    // Reached from the main menu, the shop and the seasons go back there; the season list's back button
    // shows only then.
    menu->ShowMainMenu();
    // False means the list may not be closed outright. Coming from the main menu it still offers
    // the back button, while the close button stays hidden.
    menu->ShowSeasons(false);
    EXPECT_TRUE(menu->returnToMainMenu());
    EXPECT_TRUE(menu->_seasonSelection->_backBtn->activeSelf());
    EXPECT_FALSE(menu->_seasonSelection->_closeBtn->activeSelf());
    Frames(1);
    Tap(menu->_seasonSelection->_backBtn.get());
    EXPECT_EQ(Screen(), "MainMenu");
    // A season list that cannot be closed, opened on its own, is no open menu: back leaves it up.
    menu->Hide();
    menu->ShowSeasons(false);
    EXPECT_FALSE(menu->IsMenuOpen());
    EXPECT_FALSE(menu->_seasonSelection->_backBtn->activeSelf());
}

TEST_F(MenuTest, TheShopOpenedAgainOnlyChangesItsTabAndTheHeaderFollowsTheCounterFlags) {
    menu->SetProducts(FixtureProducts(), nullptr);
    menu->ShowMainMenu();
    menu->ShowShop(ShopTab::Rubies);
    Frames(2);
    EXPECT_TRUE(menu->returnToMainMenu());
    EXPECT_TRUE(menu->_shopHeader->object()->activeSelf());
    // The shop is already up, so this may only switch the tab. The way back to the main menu, set
    // by the first call, has to survive it.
    menu->ShowShop(ShopTab::Tickets);
    Frames(1);
    EXPECT_TRUE(menu->returnToMainMenu());
    EXPECT_EQ(menu->_shop->currentTab(), ShopTab::Tickets);
    EXPECT_TRUE(menu->_shop->_ticketsTab->isOn());
    // On the tickets tab the header shows the ticket counter alone.
    EXPECT_FALSE(menu->_shopHeader->_rubyRect->activeSelf());
    EXPECT_TRUE(menu->_shopHeader->_ticketRect->activeSelf());

    // Once the shop is closed, the header on other screens follows the two counter flags instead
    // of the shop's tab.
    menu->Hide();
    menu->SetRubyCounterVisible(true);
    menu->SetTicketCounterVisible(false);
    menu->ShowUserSettings();
    EXPECT_TRUE(menu->_shopHeader->object()->activeSelf());
    EXPECT_TRUE(menu->_shopHeader->_rubyRect->activeSelf());
    EXPECT_FALSE(menu->_shopHeader->_ticketRect->activeSelf());
    menu->SetRubyCounterVisible(false);
    // With both counters off the header object itself goes inactive, not just its parts, and this
    // happens at once, while the screen is still open.
    EXPECT_FALSE(menu->_shopHeader->object()->activeSelf());
}

// ---- The dialog host -------------------------------------------------------------------------------------

TEST_F(MenuTest, StackedDialogsCloseOneAtATimeAndReportOnce) {
    std::vector<std::string> heard;
    // Opened first, so it lies under the list. It must hide while the list is up and return
    // unchanged when the list closes.
    modal->ShowLoginBonus(5, [&] { heard.push_back("prize"); });
    modal->ShowList("Pick one", {"English", "Deutsch"}, [&](std::optional<std::string> v) {
        heard.push_back("list:" + v.value_or("(none)"));
    });
    Frames(1);
    EXPECT_FALSE(modal->_prizeRuby->shown());
    EXPECT_TRUE(modal->_list->shown());

    auto* dropDown = modal->_list->_dropDown.get();
    Tap(dropDown);
    ASSERT_TRUE(dropDown->IsExpanded());
    // The items keep the order of the options, so index 1 is "Deutsch".
    Tap(dropDown->ListItems()[1]);
    Tap(ButtonIn(modal->_list.get(), "OK"));
    EXPECT_THAT(heard, ElementsAre("list:Deutsch"));
    EXPECT_TRUE(modal->_prizeRuby->shown());  // the older dialog is back
    modal->_list->OnOK();                     // a late second report of the closed dialog
    EXPECT_THAT(heard, ElementsAre("list:Deutsch"));

    EXPECT_EQ(modal->_prizeRuby->_message->text(), "Welcome back! Here are 5 rubies.");
    Tap(ButtonIn(modal->_prizeRuby.get(), "OK"));
    // Calls the handler directly on a dialog that has already closed; "prize" must still be heard
    // only once.
    modal->_prizeRuby->OnOK();
    EXPECT_THAT(heard, ElementsAre("list:Deutsch", "prize"));
    EXPECT_FALSE(modal->HasModal());
    // The host object switches off with the last dialog.
    EXPECT_FALSE(modal->object()->activeSelf());
}

TEST_F(MenuTest, PrizeAndShortageDialogsShowTheirTextsAndAnswerAsTheyShould) {
    // Pairs a call with the dialog view it must fill. All rows use the same view, so each opening
    // also has to replace the texts left by the row before.
    struct Case {
        std::function<void()> open;
        ModalPrize* prize;
        std::string caption, message;
    };
    // The count picks the wording: 1 gives "a ruby" without a number, while 5 and 12 give the
    // plural with the number filled in.
    const std::vector<Case> prizes = {
        {[&] { modal->ShowLoginBonus(1, nullptr); }, modal->_prizeRuby.get(), "Daily bonus", "Welcome back! Here is a ruby."},
        {[&] { modal->ShowLoginBonus(5, nullptr); }, modal->_prizeRuby.get(), "Daily bonus",
         "Welcome back! Here are 5 rubies."},
        {[&] { modal->ShowEpisodeBonus(1, nullptr); }, modal->_prizeRuby.get(), "Chapter complete", "You earned a ruby."},
        {[&] { modal->ShowEpisodeBonus(12, nullptr); }, modal->_prizeRuby.get(), "Chapter complete", "You earned 12 rubies."},
    };
    for (const Case& c : prizes) {
        c.open();
        EXPECT_EQ(c.prize->_caption->text(), c.caption);
        EXPECT_EQ(c.prize->_message->text(), c.message);
        EXPECT_TRUE(c.prize->_icon->activeSelf());  // no picture: the default icon
        EXPECT_FALSE(c.prize->_customIcon->object()->activeSelf());
        // The action is null in these cases, so this also covers closing a prize with no one to
        // tell.
        Back();  // acts as OK
        EXPECT_FALSE(modal->HasModal());
    }

    std::vector<std::string> heard;
    // Makes a handler that labels its answer, such as "ticket:yes". The label is captured by value
    // because the handler outlives this call; heard is captured by reference and lives as long as
    // the test.
    auto note = [&](std::string what) { return [&heard, what](bool v) { heard.push_back(what + (v ? ":yes" : ":no")); }; };
    // Without a text the dialog uses its own default message; a given text, as in the next call,
    // replaces it.
    modal->ShowNotEnoughTicket(std::nullopt, note("ticket"));
    EXPECT_EQ(modal->_notEnoughTicket->_message->text(), "No tickets left. Get more now?");
    Frames(1);
    Tap(ButtonIn(modal->_notEnoughTicket.get(), "OK"));
    modal->ShowNotEnoughRuby("Only 3 rubies", note("ruby"));
    EXPECT_EQ(modal->_notEnoughRuby->_message->text(), "Only 3 rubies");
    // Unlike on a prize, the back key here counts as a refusal, just as the close button does
    // below.
    Back();
    modal->ShowNotEnoughRuby(std::nullopt, note("ruby"));
    EXPECT_EQ(modal->_notEnoughRuby->_message->text(), "Not enough rubies. Get more?");
    Frames(1);
    Tap(ButtonIn(modal->_notEnoughRuby.get(), "CloseBtn"));
    EXPECT_THAT(heard, ElementsAre("ticket:yes", "ruby:no", "ruby:no"));
}

TEST_F(MenuTest, StarsTouchedThreeThenOneGiveTwoAndAReopenedRatingStartsEmpty) {
    std::vector<int> ratings;
    modal->ShowReview([&](int stars) { ratings.push_back(stars); });
    Frames(1);
    // The same reference is used again after the dialog is reopened, which relies on the rating
    // view being reused and not rebuilt.
    auto& stars = modal->_review->_stars;
    Tap(stars[2].get());
    EXPECT_EQ(modal->_review->StarsOn(), 3);
    // Touching the star at index i lights i + 1 stars, whether that means more or fewer than
    // before: index 2 gives 3, index 0 then gives 1, and index 1 gives 2.
    Tap(stars[0].get());
    EXPECT_EQ(modal->_review->StarsOn(), 1);
    Tap(stars[1].get());
    EXPECT_EQ(modal->_review->StarsOn(), 2);
    Tap(stars[1].get());  // touching a lit star keeps it lit
    EXPECT_EQ(modal->_review->StarsOn(), 2);
    Tap(ButtonIn(modal->_review.get(), "Submit"));
    EXPECT_THAT(ratings, ElementsAre(2));

    modal->ShowReview([&](int stars) { ratings.push_back(stars); });
    Frames(1);
    EXPECT_EQ(modal->_review->StarsOn(), 0);
    // Five stars are lit and then cancelled, and later four are left with the back key. Both
    // report 0, so a rating that was only touched never counts as submitted.
    Tap(stars[4].get());
    Tap(ButtonIn(modal->_review.get(), "Cancel"));
    modal->ShowReview([&](int stars) { ratings.push_back(stars); });
    Frames(1);
    Tap(stars[3].get());
    Back();
    EXPECT_THAT(ratings, ElementsAre(2, 0, 0));
}

TEST_F(MenuTest, AnAdWithoutAPictureAnswersAtOnceAndAShownOneFreesItsPictureAfterTheAnswer) {
    std::vector<bool> answers;
    // Lies underneath on purpose: after the ad without a picture has answered, the single entry
    // left is this one, which shows that the ad was never added to the stack.
    modal->ShowLoginBonus(2, nullptr);
    modal->ShowAd(nullptr, [&](bool v) { answers.push_back(v); });
    EXPECT_THAT(answers, ElementsAre(false));
    EXPECT_EQ(modal->entries().size(), 1u);
    modal->CloseAllModals();

    // The test keeps its own handle to the texture, so it can still ask whether it was destroyed
    // after the dialog has let go of it.
    auto picture = app::art::Landscape(400, 300, 7)->texture();
    modal->ShowAd(picture, [&](bool v) {
        answers.push_back(v);
        EXPECT_FALSE(picture->IsDestroyed());  // still whole while the caller hears the answer
    });
    Frames(1);
    EXPECT_EQ(modal->_ad->_image->texture(), picture);
    Tap(ButtonIn(modal->_ad.get(), "OK"));
    EXPECT_THAT(answers, ElementsAre(false, true));
    EXPECT_TRUE(picture->IsDestroyed());
    // The image must drop the texture along with the dialog, or it would go on pointing at a
    // destroyed one.
    EXPECT_NE(modal->_ad->_image->texture(), picture);

    // A built-in texture is never freed.
    const auto& black = platform::Texture2D::blackTexture();
    // Built-in textures are shared: the season tiles without a thumbnail use this same black one,
    // so destroying it here would break them.
    modal->ShowAd(black, nullptr);
    Back();
    EXPECT_FALSE(black->IsDestroyed());
    EXPECT_EQ(log.Lines(platform::LogLevel::Error).size(), 0u);
}

TEST_F(MenuTest, TheNameDialogTakesLettersAndDigitsOnlyWithinItsLimit) {
    std::vector<std::string> names;
    auto keep = [&](std::optional<std::string> v) { names.push_back(v.value_or("(none)")); };
    // The limit of 6 cuts "Ann-Marie Lee" to "Ann-Ma". The hyphen stays, so the initial text is
    // shortened but not filtered; the letters-and-digits rule applies to what is typed.
    modal->ShowNameInput("Your name", "Ann-Marie Lee", 6, true, keep);
    Frames(1);
    auto* field = modal->_input->_inputField.get();
    EXPECT_EQ(field->text(), "Ann-Ma");  // the limit cuts the initial text too
    Tap(field);
    // Six backspaces, one for each character of "Ann-Ma", with frames between them so that each
    // key press is handled by itself.
    for (int i = 0; i < 6; ++i) {
        platform::InputFeed::KeyTap(platform::Key::Backspace);
        Frames(2);
    }
    EXPECT_EQ(field->text(), "");
    // The spaces, the hyphen, the four-byte UTF-8 character and the underscore are dropped;
    // accented letters count as letters. The five characters that remain take seven bytes, so a
    // limit of 6 counted in bytes would already cut the name.
    platform::InputFeed::Text("é 1-\xF0\x9F\x98\x80_Zoë");
    Frames(2);
    EXPECT_EQ(field->text(), "é1Zoë");
    // Five of the six places are taken, so only the "x" fits and the rest is dropped.
    platform::InputFeed::Text("xyz");
    Frames(2);
    EXPECT_EQ(field->text(), "é1Zoëx");
    Tap(ButtonIn(modal->_input.get(), "OK"));

    // The false makes the dialog one that must be answered: both ways out are hidden and the back
    // key does nothing.
    modal->ShowNameInput("Your name", "", 10, false, keep);
    Frames(1);
    EXPECT_FALSE(modal->_input->_closeBtn->activeSelf());
    EXPECT_FALSE(modal->_input->_backBtn->activeSelf());
    Back();  // cannot be dismissed
    EXPECT_TRUE(modal->_input->shown());
    // OK on an empty field reports an empty string, which stays distinct from the missing value
    // that the close button reports below.
    Tap(ButtonIn(modal->_input.get(), "OK"));
    modal->ShowNameInput("Your name", "Kai", 10, true, keep);
    Frames(1);
    Tap(ButtonIn(modal->_input.get(), "CloseBtn"));
    EXPECT_THAT(names, ElementsAre("é1Zoëx", "", "(none)"));
}

// A dialog's labels are translated when it is shown, not at its first frame update, so the frame that first
// draws it never shows a key; a later table relabels them.
TEST_F(MenuTest, DialogsShowTheirLabelsInTheLanguageFromTheirFirstFrameAndFollowALaterTable) {
    // A label whose text is itself a key in the table has not been translated. Returning an
    // assertion result lets a failure name that key.
    auto shows = [](const platform::Ref<platform::ui::Text>& label) {
        return !I18N::Has(label->text()) ? ::testing::AssertionSuccess()
                                          : ::testing::AssertionFailure() << "shows the key " << label->text();
    };
    // No frame runs between opening the dialogs and reading their labels, so a translation done in
    // a frame update would come too late to pass.
    modal->ShowNameInput("Your name", "Kai", 10, true, [](std::optional<std::string>) {});
    EXPECT_EQ(modal->_input->_buttonText->text(), "OK");
    modal->ShowList("Pick one", {"a"}, [](std::optional<std::string>) {});
    EXPECT_EQ(modal->_list->_buttonText->text(), "OK");
    modal->ShowLoginBonus(5, [] {});
    EXPECT_TRUE(shows(modal->_prizeRuby->_buttonText));
    modal->ShowNotEnoughRuby(std::nullopt, [](bool) {});
    EXPECT_TRUE(shows(modal->_notEnoughRuby->_buttonText));
    modal->ShowReview([](int) {});
    for (auto* label : {&modal->_review->_caption, &modal->_review->_submitText, &modal->_review->_cancelText})
        EXPECT_TRUE(shows(*label));

    Frames(2);
    I18N::Table later = FixtureTexts();
    later["BUTTON_OK"] = "Okay";
    I18N::SetI18N(later);
    // Both dialogs lie under newer ones by now, so a new table has to reach covered dialogs as
    // well as the one on top.
    EXPECT_EQ(modal->_input->_buttonText->text(), "Okay");
    EXPECT_EQ(modal->_list->_buttonText->text(), "Okay");
}

// The same for the menu's screens, each opened for the first time: no label shown holds a key.
TEST_F(MenuTest, ScreensShowTheirLabelsInTheLanguageFromTheirFirstFrame) {
    // Filled before any screen opens, so that the texts of the season tiles and shop rows are
    // searched too.
    menu->SetSeasons(FixtureSeasons(2));
    menu->SetProducts(FixtureProducts(), nullptr);
    // Collects every offending key instead of stopping at the first, so a failure lists them all
    // next to the screen's name.
    auto keysShown = [&] {
        std::string keys;
        for (auto* text : menu->_menuRoot->GetComponentsInChildren<platform::ui::Text>())
            if (I18N::Has(text->text())) keys += " " + text->text();
        return keys;
    };
    const std::pair<const char*, std::function<void()>> screens[] = {
        {"main menu", [&] { menu->ShowMainMenu(); }},
        {"game settings", [&] { menu->ShowGameSettings(); }},
        {"user settings", [&] { menu->ShowUserSettings(); }},
        {"general settings", [&] { menu->ShowGeneralSettings(); }},
        {"seasons", [&] { menu->ShowSeasons(true); }},
        {"shop", [&] { menu->ShowShop(ShopTab::Rubies); }},
    };
    for (auto& [name, show] : screens) {
        show();
        // Checked before the frame below, for the same reason as with the dialogs.
        EXPECT_EQ(keysShown(), "") << name;
        Frames(1);
    }
}

TEST_F(MenuTest, AListConfirmedWithNoOptionsReportsNone) {
    std::vector<std::string> heard;
    // With no options there is no item to return, so even OK has to report a missing value.
    modal->ShowList("Nothing to pick", {}, [&](std::optional<std::string> v) { heard.push_back(v.value_or("(none)")); });
    Frames(1);
    Tap(ButtonIn(modal->_list.get(), "OK"));
    EXPECT_THAT(heard, ElementsAre("(none)"));
}

// ---- Settings --------------------------------------------------------------------------------------------

TEST_F(MenuTest, SettingTheTogglesNeverReportsWhileAPlayersChangeDoesAndSlidersTellTheirOldHandler) {
    std::vector<std::string> heard;
    menu->SetTextAnimation(true, [&](bool v) { heard.push_back(std::string("anim:") + (v ? "on" : "off")); });
    // Sets a different value and a new handler at once. Neither handler may hear of it, because
    // the change did not come from the player.
    menu->SetTextAnimation(false, [&](bool v) { heard.push_back(std::string("anim2:") + (v ? "on" : "off")); });
    EXPECT_THAT(heard, IsEmpty());
    menu->ShowGameSettings();
    Frames(1);
    // The toggle was last set to off, so one tap turns it on, and only the handler bound last is
    // told.
    Tap(menu->_gameSettings->_textAnimation.get());
    EXPECT_THAT(heard, ElementsAre("anim2:on"));

    heard.clear();
    using S = GameSettingsUI::SliderID;
    // The first call has no earlier handler to tell, so it leaves nothing in the list. The text is
    // cut to four characters: 0.25 becomes "0.250000" and then "0.25".
    menu->SetSettingsSlider(S::MainVolume, 1.0f, [&](float v) { heard.push_back("old:" + std::to_string(v).substr(0, 4)); });
    menu->SetSettingsSlider(S::MainVolume, 0.25f, [&](float v) { heard.push_back("new:" + std::to_string(v).substr(0, 4)); });
    // Both panels showing the slider tell the handler bound before of the value set.
    EXPECT_THAT(heard, ElementsAre("old:0.25", "old:0.25"));
    heard.clear();
    auto* slider = Named(menu->_gameSettings->object(), "SliderMainVolume")->GetComponent<platform::ui::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // Corners 0 and 2 lie diagonally opposite, so their mean height is the middle of the track;
    // the tap lands 2 units inside its right edge.
    auto k = slider->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
    Tap({k[2].x - 2, (k[0].y + k[2].y) * 0.5f});  // the right end of the track
    // One report only, although two panels carry this slider: a player's change must not be echoed
    // by the other panel.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "new:1.00");
}

TEST_F(MenuTest, UserButtonsShowRunOnlyTheirLatestActionAndAMissingOneWarnsOnce) {
    std::vector<std::string> heard;
    menu->SetUserButton(UserSettingsUI::ButtonID::Language, [&] { heard.push_back("first"); });
    menu->SetUserButton(UserSettingsUI::ButtonID::Language, [&] { heard.push_back("second"); });
    menu->ShowUserSettings();
    Frames(1);
    auto* language = ButtonIn(menu->_userSettings.get(), "BtnLanguage");
    Tap(language);
    EXPECT_THAT(heard, ElementsAre("second"));
    // A null action means there is nothing to offer, so the button is hidden.
    menu->SetUserButton(UserSettingsUI::ButtonID::Language, nullptr);
    EXPECT_FALSE(language->object()->activeSelf());

    platform::Destroy(Named(menu->_userSettings->object(), "BtnChangeName"));
    Frames(1);
    // Called on the panel itself after a frame has let the destroyed button go, so the single
    // warning below belongs to this one call.
    menu->_userSettings->SetButton(UserSettingsUI::ButtonID::ChangeName, [] {});
    EXPECT_EQ(log.Lines(platform::LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log.Contains("Button BtnChangeName not found"));
}

TEST_F(MenuTest, TappingTheUserIdCopiesItAndTheNoticeFadesWithinFullStrength) {
    menu->SetUserID("U-48151623");
    menu->ShowUserSettings();
    Frames(1);
    UserSettingsUI* user = menu->_userSettings.get();
    EXPECT_EQ(user->_userID->text(), "UserID: U-48151623");
    // Fetched before the tap that brings up the popup, hence the true, which includes inactive
    // objects in the search.
    platform::ui::Text* notice = user->_popup->GetComponentInChildren<platform::ui::Text>(true);
    Tap(user->_userID.get());
    EXPECT_EQ(platform::Clipboard::GetText(), "U-48151623");
    ASSERT_TRUE(user->_popup->activeSelf());
    EXPECT_FLOAT_EQ(notice->color().a, 1.0f);  // never above full strength
    // A frame is 0.1 s, and in the last second the alpha equals the seconds left. If 1.4 s remain
    // here, five frames later both the time and the alpha stand at 0.9.
    const float left = user->noticeTime();
    ASSERT_GT(left, 1.0f);
    Frames(5);  // 0.5 s more: into the fade of the last second
    EXPECT_NEAR(notice->color().a, left - 0.5f, 0.01f);
    Tap(user->_userID.get());  // again: the fade starts over
    EXPECT_FLOAT_EQ(notice->color().a, 1.0f);
    // Two more seconds outlast the notice, so the popup has to be switched off and not merely be
    // transparent.
    Frames(20);
    EXPECT_FALSE(user->_popup->activeSelf());
}

TEST_F(MenuTest, MainMenuButtonsShowWithTheirBadgeAndAMissingOneOnlyWarns) {
    std::vector<std::string> heard;
    menu->SetMainMenuButton(MainMenuUI::ButtonID::Minigame, [&] { heard.push_back("one"); }, true);
    menu->ShowMainMenu();
    Frames(1);
    auto* minigame = MainButton(MainMenuUI::ButtonID::Minigame);
    platform::Object* badge = Named(minigame->object(), "Badge");
    EXPECT_TRUE(minigame->object()->activeSelf());
    EXPECT_TRUE(badge->activeSelf());
    // The second call replaces both the action and the badge; the tap below must reach "two"
    // alone.
    menu->SetMainMenuButton(MainMenuUI::ButtonID::Minigame, [&] { heard.push_back("two"); }, false);
    EXPECT_FALSE(badge->activeSelf());
    Tap(minigame);
    EXPECT_THAT(heard, ElementsAre("two"));
    menu->SetMainMenuButton(MainMenuUI::ButtonID::Shop, [] {}, true);
    // A null action hides the button and leaves the badge as the call before set it.
    menu->SetMainMenuButton(MainMenuUI::ButtonID::Shop, nullptr, false);
    EXPECT_FALSE(MainButton(MainMenuUI::ButtonID::Shop)->object()->activeSelf());
    EXPECT_TRUE(Named(MainButton(MainMenuUI::ButtonID::Shop)->object(), "Badge")->activeSelf());  // left as it was
    // A value outside the enum gives the name "Btn42", which no object has. It must end in a
    // warning, and the count of one also shows that the valid calls above logged none.
    menu->SetMainMenuButton(static_cast<MainMenuUI::ButtonID>(42), [] {}, true);
    EXPECT_EQ(log.Lines(platform::LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log.Contains("Button Btn42 not found"));
    // Labels that are keys are translated, the others stay as laid out.
    EXPECT_EQ(MainButton(MainMenuUI::ButtonID::Restart)->GetComponentInChildren<platform::ui::Text>()->text(),
              "Restart the chapter");
    // This button was never given an action here, so its label is searched for with inactive
    // objects included.
    EXPECT_EQ(MainButton(MainMenuUI::ButtonID::Facebook)->GetComponentInChildren<platform::ui::Text>(true)->text(), "Facebook");
}

// ---- Shop ------------------------------------------------------------------------------------------------

std::vector<std::string> Rows(ShopUI* shop) {
    // Gives each row as its amount and price in display order, for example "10 rubies $0.99".
    std::vector<std::string> out;
    for (ShopItemUI* row : shop->rows()) out.push_back(row->_info->text() + " " + row->_price->text());
    return out;
}

TEST_F(MenuTest, TabsListTheirOffersWithTheLastFlaggedHotDealAndTapsBuy) {
    std::vector<std::string> bought;
    auto products = FixtureProducts(&bought);
    // A second flagged ruby offer besides the fixture's 60 rubies, added last so that it should
    // take the hot deal place.
    products.push_back({ShopTab::Rubies, ShopCurrency::Ruby, "$19.99", 300, true, [&] { bought.push_back("r300"); }});
    menu->SetProducts(products, [&] { bought.push_back("earn"); });
    menu->ShowShop(ShopTab::Rubies);
    Frames(2);
    ShopUI* shop = menu->_shop.get();
    // The flagged offers also stay in the plain list; the hot deal is shown in addition to their
    // rows.
    EXPECT_THAT(Rows(shop), ElementsAre("10 rubies $0.99", "60 rubies $4.99", "130 rubies $9.99", "300 rubies $19.99"));
    ASSERT_TRUE(shop->_rubyHotDeal->object()->activeSelf());
    EXPECT_FALSE(shop->_ticketHotDeal->object()->activeSelf());
    EXPECT_EQ(shop->_rubyHotDeal->_title->text(), "300 rubies");  // the last flagged offer
    Tap(shop->_rubyHotDeal.get());
    // Index 1 is the offer of 60 rubies, which records "r60" after the "r300" of the hot deal.
    Tap(shop->rows()[1]);

    Tap(shop->_ticketsTab.get());
    EXPECT_EQ(shop->currentTab(), ShopTab::Tickets);
    EXPECT_THAT(Rows(shop), ElementsAre("3 tickets $1.99", "7 tickets $3.99"));
    EXPECT_TRUE(shop->_ticketHotDeal->object()->activeSelf());
    EXPECT_FALSE(shop->_rubyHotDeal->object()->activeSelf());
    EXPECT_FALSE(menu->_shopHeader->_rubyRect->activeSelf());

    Tap(shop->_exchangeTab.get());
    // The number and "points" are joined by a no-break space, so a price never wraps between them;
    // a plain space here would not match.
    EXPECT_THAT(Rows(shop), ElementsAre("5 rubies 300\u00A0points", "2 tickets 500\u00A0points"));
    EXPECT_FALSE(shop->_ticketHotDeal->object()->activeSelf());
    EXPECT_TRUE(shop->_earnPoints->object()->activeSelf());
    // The exchange tab offers both currencies, so the header shows both counters.
    EXPECT_TRUE(menu->_shopHeader->_rubyRect->activeSelf());
    EXPECT_TRUE(menu->_shopHeader->_ticketRect->activeSelf());
    // Set while the shop is open, so the panel has to update in place.
    menu->SetEarnPoints(1250);
    EXPECT_EQ(shop->_earnPoints->_points->text(), "1250");
    Tap(Named(shop->_earnPoints->object(), "EarnBtn")->GetComponent<platform::ui::Button>());
    EXPECT_THAT(bought, ElementsAre("r300", "r60", "earn"));
}

TEST_F(MenuTest, RowIconsClampToTheLastPictureAndAnEmptyListKeepsTheTemplatesIcon) {
    ShopUI* shop = menu->_shop.get();
    auto first = app::art::Disc(8, {1, 0, 0, 1}), second = app::art::Disc(8, {0, 1, 0, 1});
    shop->_ticketIcons = {first, second};
    // Kept for comparison, because rows whose currency has no pictures fall back to the template's
    // own icon.
    auto templateIcon = shop->_rubyItem->_icon->sprite();
    shop->_rubyIcons.clear();
    std::vector<ShopProduct> products;
    // All five offers sit on the tickets tab but in two currencies, so the icon list must be
    // chosen by currency and not by tab. The third ticket offer has only two pictures to choose
    // from and takes the second. The ruby list is empty, so clamping to its last index would give
    // no valid one.
    for (int i = 0; i < 3; ++i) products.push_back({ShopTab::Tickets, ShopCurrency::Ticket, "$1", i + 1, false, nullptr});
    for (int i = 0; i < 2; ++i) products.push_back({ShopTab::Tickets, ShopCurrency::Ruby, "$2", 10, false, nullptr});
    menu->SetProducts(products, nullptr);
    menu->ShowShop(ShopTab::Tickets);
    Frames(2);
    auto rows = shop->rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]->_icon->sprite(), first);
    EXPECT_EQ(rows[1]->_icon->sprite(), second);
    EXPECT_EQ(rows[2]->_icon->sprite(), second);
    EXPECT_EQ(rows[3]->_icon->sprite(), templateIcon);
    EXPECT_EQ(rows[4]->_icon->sprite(), templateIcon);
}

TEST_F(MenuTest, AMoneyTabWithoutOffersShowsNoRowsAndNoHotDeal) {
    // The only offer is flagged but belongs to the rubies tab, so it must not show up as a hot
    // deal on the tickets tab.
    menu->SetProducts(std::vector<ShopProduct>{{ShopTab::Rubies, ShopCurrency::Ruby, "$1", 5, true, nullptr}}, nullptr);
    menu->ShowShop(ShopTab::Tickets);
    Frames(2);
    EXPECT_THAT(menu->_shop->rows(), IsEmpty());
    EXPECT_FALSE(menu->_shop->_rubyHotDeal->object()->activeSelf());
    EXPECT_FALSE(menu->_shop->_ticketHotDeal->object()->activeSelf());
}

TEST_F(MenuTest, ATabSelectedBeforeTheShopFirstShowsIsTheOneItOpensOn) {
    menu->SetProducts(FixtureProducts(), nullptr);
    // Selected while the shop has never been shown; the toggles' first activation must not set the
    // tab back to rubies.
    menu->_shop->SelectTab(ShopTab::Exchange);
    menu->ShowShop(ShopTab::Exchange);
    Frames(2);
    EXPECT_EQ(menu->_shop->currentTab(), ShopTab::Exchange);
    EXPECT_TRUE(menu->_shop->_exchangeTab->isOn());
    EXPECT_FALSE(menu->_shop->_rubiesTab->isOn());
    EXPECT_EQ(menu->_shop->rows().size(), 2u);
}

TEST_F(MenuTest, ALanguageSwitchRelabelsTheShopWhenItOpensAgain) {
    menu->SetProducts(FixtureProducts(), nullptr);
    menu->ShowShop(ShopTab::Rubies);
    Frames(2);
    // The table changes while the shop is closed, so the new texts have to be applied on opening.
    menu->Hide();
    I18N::Table german = FixtureTexts();
    german["SHOP_TITLE"] = "Laden";
    german["SHOP_TAB_RUBIES"] = "Rubine";
    // The amount is put in place of {0}, so 10 becomes "10 Rubine" in the row, and the flagged
    // offer of 60 becomes the hot deal's title.
    german["SHOP_RUBIES_AMOUNT"] = "{0} Rubine";
    german["SHOP_HOT_DEAL"] = "Angebot";
    I18N::SetI18N(german);
    menu->ShowShop(ShopTab::Rubies);
    Frames(1);
    ShopUI* shop = menu->_shop.get();
    EXPECT_EQ(shop->_title->text(), "Laden");
    EXPECT_EQ(Named(shop->_rubiesTab->object(), "Text")->GetComponent<platform::ui::Text>()->text(), "Rubine");
    EXPECT_EQ(Named(shop->_rubyHotDeal->object(), "Text")->GetComponent<platform::ui::Text>()->text(), "Angebot");
    EXPECT_EQ(shop->rows()[0]->_info->text(), "10 Rubine");
    EXPECT_EQ(shop->_rubyHotDeal->_title->text(), "60 Rubine");
}

// ---- Seasons ---------------------------------------------------------------------------------------------

TEST_F(MenuTest, ThreeSeasonsSitInTheListAndMoreGoIntoTheScrollViewScrolledToTheTop) {
    SeasonSelectionUI* seasons = menu->_seasonSelection.get();
    // The selection is remembered by its id, so it can be set first and is applied when the tiles
    // are built; "season-2" is the tile at index 1.
    menu->SetSelected("season-2");  // before the tiles exist
    menu->SetSeasons(FixtureSeasons(3));
    menu->ShowSeasons(true);
    Frames(1);
    EXPECT_FALSE(seasons->_scroll->object()->activeSelf());
    EXPECT_EQ(seasons->_content->object()->childCount(), 3);
    ASSERT_EQ(seasons->items().size(), 3u);
    EXPECT_TRUE(seasons->items()[1].view->selected());
    EXPECT_FALSE(seasons->items()[0].view->selected());

    // Five tiles no longer fit the plain list. All of them move to the scroll view and none may
    // stay behind in the old container.
    menu->SetSeasons(FixtureSeasons(5));
    Frames(1);
    EXPECT_TRUE(seasons->_scroll->object()->activeSelf());
    EXPECT_EQ(seasons->_scroll->content()->object()->childCount(), 5);
    EXPECT_EQ(seasons->_content->object()->childCount(), 0);
    EXPECT_TRUE(seasons->items()[1].view->selected());  // the selection survives the rebuild
    // Position 0 is the bottom and 1 the top, so the jump made by ScrollTo is plain to see.
    seasons->_scroll->SetVerticalNormalizedPosition(0);
    seasons->ScrollTo();
    EXPECT_NEAR(seasons->_scroll->verticalNormalizedPosition(), 0, 1e-4);  // not before the end of the frame
    Frames(1);
    EXPECT_NEAR(seasons->_scroll->verticalNormalizedPosition(), 1, 1e-4);

    // A missing list empties the screen instead of keeping the old tiles.
    menu->SetSeasons(std::nullopt);
    Frames(1);
    EXPECT_THAT(seasons->items(), IsEmpty());
    EXPECT_EQ(seasons->_scroll->content()->object()->childCount(), 0);
}

TEST_F(MenuTest, TappingAnotherSeasonRunsItsActionWhileTheMarkedOneRunsNothing) {
    std::vector<std::string> picked;
    auto entries = FixtureSeasons(3, &picked);
    // The third tile gets neither title nor thumbnail, to show what stands in for them.
    entries[2].title = "";
    entries[2].thumbnail = nullptr;
    menu->SetSeasons(entries);
    menu->SetSelected("season-1");
    menu->ShowSeasons(true);
    Frames(2);
    auto items = menu->_seasonSelection->items();
    // This tile is already marked, so its tap must add nothing to picked.
    Tap(items[0].view.get());
    Tap(items[1].view.get());
    EXPECT_THAT(picked, ElementsAre("season-2"));
    EXPECT_TRUE(items[0].view->selected());  // only SetSelected moves the mark
    // An empty title hides its whole strip. The missing picture becomes the black texture,
    // stretched to fill the tile, while a real thumbnail keeps its proportions.
    EXPECT_FALSE(items[2].view->_titleRect->activeSelf());
    EXPECT_EQ(items[2].view->_image->sprite()->texture(), platform::Texture2D::blackTexture());
    EXPECT_FALSE(items[2].view->_image->preserveAspect());
    EXPECT_TRUE(items[0].view->_image->preserveAspect());
}

// ---- Currency header and video button --------------------------------------------------------------------

TEST_F(MenuTest, TheVideoButtonTakesPressesOnlyWhenNoCoolDownRuns) {
    int pressed = 0;
    menu->ShowVideoButton([&] { ++pressed; });
    VideoAdsBtnUI* video = menu->_videoBtn.get();
    Frames(1);
    Tap(video);  // never set: ready
    EXPECT_EQ(pressed, 1);
    struct Case {
        int timer;
        bool on, off;
        int pressesAfterTap;
    };
    // The press counts run on from the one above: 0 and -5 both mean ready and raise it to 2 and
    // 3, while 30 starts a cool-down and leaves it at 3.
    const Case cases[] = {{0, true, false, 2}, {-5, true, false, 3}, {30, false, true, 3}};
    for (const Case& c : cases) {
        menu->SetVideoTimer(c.timer);
        Frames(1);
        EXPECT_EQ(video->_on->activeSelf(), c.on) << c.timer;
        EXPECT_EQ(video->_off->activeSelf(), c.off) << c.timer;
        Tap(video);
        EXPECT_EQ(pressed, c.pressesAfterTap) << c.timer;
    }
    EXPECT_EQ(video->_counter->_text->text(), "00:00:30");
    // One second more than the 30 of the last case, so the cool-down is over; the frames then let
    // the button switch itself back on.
    clock->Advance(31'000);
    Frames(6);
    EXPECT_TRUE(video->_on->activeSelf());
    Tap(video);
    EXPECT_EQ(pressed, 4);
}

TEST_F(MenuTest, TheHeaderShowsTheCountsAndTheRefillCountdownAndItsCountersOpenTheShop) {
    menu->SetRubies(42);
    menu->SetTickets(3);
    // 754 seconds are 12 minutes and 34 seconds, shown as "00:12:34".
    menu->SetTicketRefillTimer(754);
    menu->SetRubyCounterVisible(true);
    menu->SetTicketCounterVisible(true);
    Frames(1);
    EXPECT_EQ(menu->_shopHeader->_ruby->text(), "42");
    EXPECT_EQ(menu->_shopHeader->_ticket->text(), "3");
    EXPECT_EQ(menu->_shopHeader->_counter->_text->text(), "00:12:34");
    // The counter tapped decides the tab, and it works from the bare scene, with no screen open
    // before.
    Tap(menu->_shopHeader->_ticketRect.get());
    EXPECT_EQ(Screen(), "Shop");
    EXPECT_EQ(menu->_shop->currentTab(), ShopTab::Tickets);
}

}  // namespace
}  // namespace player::menutest
