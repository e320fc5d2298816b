/*
 * Switches the menu overlay between its screens and passes the menu logic's data on to them. Each
 * Show method that changes the screen goes through OpenMenu(true), which hides all screens, then
 * shows its own and sets returnToMainMenu_. That flag and the screens' active states are all that
 * IsMenuOpen, the close buttons and the back key go by. Each frame, Update polls the back key and
 * LateUpdate decides whether the video button must step aside.
 */
#include "ui/menu/MenuUI.h"

#include "net/CrashMetadata.h"
#include "platform/input/Input.h"
#include "text/I18N.h"
#include "ui/dialogs/GameModalUI.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/GameUIView.h"

namespace player {

namespace {
platform::Ref<MenuUI>& Current() {
    static platform::Ref<MenuUI> current;
    return current;
}
}  // namespace

MenuUI::MenuUI() { Current() = this; }

MenuUI* MenuUI::instance() { return Current().get(); }

void MenuUI::OnDestroy() {
    // A newer menu may already have taken the slot, and destroying the older one must not clear
    // it.
    if (Current().get() == this) Current() = nullptr;
}

// Leaves no screen up even when opening: the caller shows its own afterwards. onMenuOpened runs on
// every opening call, moves between screens included, while onMenuClosed runs only if IsMenuOpen
// was true.
void MenuUI::OpenMenu(bool open) {
    if (open) {
        // The callback is copied before the call, so it can replace onMenuOpened while running
        // without destroying the function being executed.
        if (auto opened = onMenuOpened) opened();
    } else {
        CrashMetadata::SetUiState("");
        // Must be read before the loop below, because IsMenuOpen looks at the active state of the
        // screens the loop turns off.
        bool wasOpen = IsMenuOpen();
        if (wasOpen && onMenuClosed) {
            auto closed = onMenuClosed;
            closed();
        }
    }
    if (platform::ui::RectTransform* root = _menuRoot.get())
        for (platform::Object* screen : root->object()->children()) screen->SetActive(false);
    if (platform::Object* fade = _fade.get()) fade->SetActive(open);
    if (ShopHeaderUI* header = _shopHeader.get()) {
        header->SetRubyVisible(showRubyCounter_);
        header->SetTicketVisible(showTicketCounter_);
    }
}

// The settings screens are not checked directly: showing one sets returnToMainMenu_, which answers
// for them. A season selection that is not closable does not count as open by itself, so after
// ShowSeasons(false) from outside the main menu the close buttons do nothing.
bool MenuUI::IsMenuOpen() const {
    if (returnToMainMenu_) return true;
    if (const ShopUI* shop = _shop.get(); shop && shop->object()->activeSelf()) return true;
    if (const MainMenuUI* menu = _mainMenu.get(); menu && menu->object()->activeSelf()) return true;
    const SeasonSelectionUI* seasons = _seasonSelection.get();
    return seasons && seasons->object()->activeSelf() && seasons->closable();
}

void MenuUI::ShowMainMenu() {
    CrashMetadata::SetUiState("mm");
    OpenMenu(true);
    if (MainMenuUI* menu = _mainMenu.get()) menu->SetShown(true);
    // The main menu is the top level, so back from here closes the menu. The flag changes only
    // after OpenMenu, so onMenuOpened still sees the previous value.
    returnToMainMenu_ = false;
}

void MenuUI::ShowGameSettings() {
    CrashMetadata::SetUiState("gs");
    OpenMenu(true);
    if (GameSettingsUI* s = _gameSettings.get()) s->SetShown(true);
    // Back from a settings screen leads to the main menu, wherever the screen was opened from.
    returnToMainMenu_ = true;
}

void MenuUI::ShowUserSettings() {
    CrashMetadata::SetUiState("us");
    OpenMenu(true);
    if (UserSettingsUI* s = _userSettings.get()) s->SetShown(true);
    returnToMainMenu_ = true;
}

void MenuUI::ShowGeneralSettings() {
    CrashMetadata::SetUiState("gns");
    OpenMenu(true);
    if (GeneralSettingsUI* s = _generalSettings.get()) s->SetShown(true);
    returnToMainMenu_ = true;
}

void MenuUI::ShowSeasons(bool closable) {
    CrashMetadata::SetUiState("ss");
    MainMenuUI* menu = _mainMenu.get();
    // Read before OpenMenu hides the main menu; afterwards the answer would be lost and back would
    // not lead there.
    bool fromMainMenu = menu && menu->object()->activeSelf();
    OpenMenu(true);
    SeasonSelectionUI* seasons = _seasonSelection.get();
    if (seasons) seasons->SetShown(true);
    returnToMainMenu_ = fromMainMenu;
    if (seasons) {
        seasons->SetBackVisible(fromMainMenu);
        seasons->SetClosable(closable);
    }
}

void MenuUI::ShowShop(ShopTab tab) {
    CrashMetadata::SetUiState("sh");
    ShopUI* shop = _shop.get();
    // With the shop already up only the tab changes. Going on would find the main menu hidden, set
    // returnToMainMenu_ to false and lose the way back for a shop opened from there.
    if (shop && shop->object()->activeSelf()) {
        shop->SelectTab(tab);
        return;
    }
    MainMenuUI* menu = _mainMenu.get();
    bool fromMainMenu = menu && menu->object()->activeSelf();
    OpenMenu(true);
    if (ShopHeaderUI* header = _shopHeader.get()) header->SetShown(true);
    if (shop) {
        shop->SetShown(true);
        shop->SelectTab(tab);
    }
    returnToMainMenu_ = fromMainMenu;
}

void MenuUI::Hide() { OpenMenu(false); }

void MenuUI::ShowView(bool shown) { object()->SetActive(shown); }

void MenuUI::ShowMenuButtons(bool shown) {
    if (platform::Object* buttons = _buttons.get()) buttons->SetActive(shown);
}

void MenuUI::SetRubies(int rubies) {
    if (ShopHeaderUI* header = _shopHeader.get()) header->SetRubies(rubies);
}

void MenuUI::SetTickets(int tickets) {
    if (ShopHeaderUI* header = _shopHeader.get()) header->SetTickets(tickets);
}

void MenuUI::SetTicketRefillTimer(int seconds) {
    if (ShopHeaderUI* header = _shopHeader.get())
        if (CountdownLabelUI* counter = header->_counter.get()) counter->SetTimer(seconds);
}

// The header stays while anything needs it: turning both counters off under an open shop leaves it
// up, and with the shop closed one counter is enough to keep it.
void MenuUI::UpdateHeaderShown() {
    ShopHeaderUI* header = _shopHeader.get();
    if (!header) return;
    const ShopUI* shop = _shop.get();
    header->SetShown((shop && shop->object()->activeSelf()) || showRubyCounter_ || showTicketCounter_);
}

void MenuUI::SetRubyCounterVisible(bool visible) {
    showRubyCounter_ = visible;
    UpdateHeaderShown();
    if (ShopHeaderUI* header = _shopHeader.get()) header->SetRubyVisible(visible);
}

void MenuUI::SetTicketCounterVisible(bool visible) {
    showTicketCounter_ = visible;
    UpdateHeaderShown();
    if (ShopHeaderUI* header = _shopHeader.get()) header->SetTicketVisible(visible);
}

void MenuUI::SetEarnPoints(int points) {
    if (ShopUI* shop = _shop.get()) shop->SetPoints(points);
}

void MenuUI::ShowVideoButton(std::function<void()> onPressed) {
    if (VideoAdsBtnUI* button = _videoBtn.get()) {
        button->SetVisible(true);
        button->onPressed = std::move(onPressed);
    }
}

void MenuUI::SetVideoTimer(int seconds) {
    if (VideoAdsBtnUI* button = _videoBtn.get()) button->SetTimer(seconds);
}

void MenuUI::SetProducts(std::optional<std::vector<ShopProduct>> products, std::function<void()> onEarnPoints) {
    ShopUI* shop = _shop.get();
    if (!shop) return;
    shop->SetProducts(std::move(products));
    shop->SetEarnPointsAction(std::move(onEarnPoints));
}

// Two screens carry the same setting, so both get the value and the callback. The callback is not
// moved, since moving it into the first could leave the second without one.
void MenuUI::SetSettingsSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onChange) {
    if (GameSettingsUI* game = _gameSettings.get()) game->SetSlider(id, value, onChange);
    if (GeneralSettingsUI* general = _generalSettings.get()) general->SetSlider(id, value, onChange);
}

void MenuUI::SetTextAnimation(bool on, std::function<void(bool)> onChange) {
    if (GameSettingsUI* game = _gameSettings.get()) game->SetTextAnimation(on, onChange);
    if (GeneralSettingsUI* general = _generalSettings.get()) general->SetTextAnimation(on, onChange);
}

void MenuUI::SetUserID(const std::string& id) {
    if (UserSettingsUI* user = _userSettings.get()) user->SetUserID(id);
    if (GeneralSettingsUI* general = _generalSettings.get()) general->SetUserID(id);
}

void MenuUI::SetUserButton(UserSettingsUI::ButtonID id, std::function<void()> onClick) {
    if (UserSettingsUI* user = _userSettings.get()) user->SetButton(id, onClick);
    if (GeneralSettingsUI* general = _generalSettings.get()) general->SetButton(id, onClick);
}

void MenuUI::SetMainMenuButton(MainMenuUI::ButtonID id, std::function<void()> onClick, bool badge) {
    if (MainMenuUI* menu = _mainMenu.get()) menu->SetButton(id, std::move(onClick), badge);
}

void MenuUI::SetSeasons(const std::optional<std::vector<SeasonEntry>>& seasons) {
    if (SeasonSelectionUI* s = _seasonSelection.get()) s->SetSeasons(seasons);
}

void MenuUI::SetSelected(std::optional<std::string> seasonId) {
    if (SeasonSelectionUI* s = _seasonSelection.get()) s->SetSelected(std::move(seasonId));
}

// Goes up one level, unlike OnCloseAllBtn, which skips the main menu and closes at once.
void MenuUI::OnCloseBtn() {
    if (returnToMainMenu_)
        ShowMainMenu();
    else if (IsMenuOpen())
        OpenMenu(false);
}

void MenuUI::OnCloseAllBtn() {
    if (IsMenuOpen()) OpenMenu(false);
}

// One press takes one step, the first that applies. returnToMainMenu_ has to be tested before
// IsMenuOpen, which is also true while the flag is set and would close the menu instead of going
// up.
void MenuUI::OnBack() {
    MenuModalUI* modal = _modal.get();
    if (modal && modal->HasModal()) {
        modal->CloseTopmost();
        return;
    }
    if (returnToMainMenu_) {
        ShowMainMenu();
        return;
    }
    if (IsMenuOpen()) {
        OpenMenu(false);
        return;
    }
    // Asked only when no dialog or menu is left to close; returning true ends the press here,
    // before the question to leave.
    if (backOverride && backOverride()) return;
    if (!onExitConfirmed || !modal) return;
    // The answer can come long after this call, so the dialog's callback holds a reference it
    // checks instead of a bare this.
    platform::Ref<MenuUI> self(this);
    modal->ShowConfirm(std::nullopt, I18N::GetText(I18N(std::string("TXT_CONFIRM_EXIT"))), [self](bool yes) {
        MenuUI* menu = self.get();
        if (yes && menu && menu->onExitConfirmed) {
            auto exit = menu->onExitConfirmed;
            exit();
        }
    });
}

void MenuUI::Update() {
    if (platform::Input::KeyPressed(platform::Key::Escape)) OnBack();
}

void MenuUI::LateUpdate() { KeepVideoButtonClear(); }

void MenuUI::KeepVideoButtonClear() {
    VideoAdsBtnUI* button = _videoBtn.get();
    if (!button) return;
    bool covered = _modal && _modal->HasModal();
    if (GameUIView* story = GameUIView::instance()) {
        BacklogUI* backlog = story->_backlog.get();
        covered = covered || (backlog && backlog->visible()) || (story->_modal && story->_modal->HasModal());
    }
    // The flag records that the button was hidden here. A button already off when the cover
    // appeared leaves it false, so it is not switched on when the cover goes.
    if (covered && !videoHiddenForCover_ && button->object()->activeSelf()) {
        button->SetVisible(false);
        videoHiddenForCover_ = true;
    } else if (!covered && videoHiddenForCover_) {
        button->SetVisible(true);
        videoHiddenForCover_ = false;
    }
}

}  // namespace player
