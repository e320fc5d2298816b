#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/menu/GameSettingsUI.h"
#include "ui/menu/GeneralSettingsUI.h"
#include "ui/menu/MainMenuUI.h"
#include "ui/menu/SeasonEntry.h"
#include "ui/menu/SeasonSelectionUI.h"
#include "ui/menu/UserSettingsUI.h"
#include "ui/menu/VideoAdsBtnUI.h"
#include "ui/shop/ShopHeaderUI.h"
#include "ui/shop/ShopProduct.h"
#include "ui/shop/ShopUI.h"

namespace player {

// The menu overlay of the main scene: which of its screens (main menu, shop, three settings screens,
// season selection) shows, what the back key does, and which callbacks run as it opens and closes. It has
// no game logic: the menu logic pushes data and callbacks in and reacts to the callbacks. Closed, no
// screen is up; open, exactly one (the currency header may show beside it). Callbacks are replaced,
// never combined. One per scene; the latest made is the instance. Main thread only.
class MenuUI : public platform::Behaviour {
public:
    MenuUI();
    static MenuUI* instance();

    platform::Ref<platform::ui::RectTransform> _menuRoot;  // each direct child is one screen
    platform::Ref<MainMenuUI> _mainMenu;
    platform::Ref<ShopUI> _shop;
    platform::Ref<GameSettingsUI> _gameSettings;
    platform::Ref<UserSettingsUI> _userSettings;
    platform::Ref<GeneralSettingsUI> _generalSettings;
    platform::Ref<SeasonSelectionUI> _seasonSelection;
    platform::Ref<MenuModalUI> _modal;
    platform::Ref<platform::Object> _fade;
    platform::Ref<platform::Object> _buttons;
    platform::Ref<ShopHeaderUI> _shopHeader;
    platform::Ref<VideoAdsBtnUI> _videoBtn;

    std::function<void()> onMenuOpened;
    std::function<void()> onMenuClosed;
    std::function<void()> onExitConfirmed;
    std::function<bool()> backOverride;  // true: the back key was handled there

    // Navigation.
    void ShowMainMenu();
    void ShowGameSettings();
    void ShowUserSettings();
    void ShowGeneralSettings();
    void ShowSeasons(bool closable);
    void ShowShop(ShopTab tab);
    void Hide();
    void OpenMenu(bool open);
    bool IsMenuOpen() const;
    void ShowView(bool shown);
    void ShowMenuButtons(bool shown);
    MenuModalUI* modal() const { return _modal.get(); }
    bool returnToMainMenu() const { return returnToMainMenu_; }

    // Data from the menu logic.
    void SetRubies(int rubies);
    void SetTickets(int tickets);
    void SetTicketRefillTimer(int seconds);
    void SetRubyCounterVisible(bool visible);
    void SetTicketCounterVisible(bool visible);
    void SetEarnPoints(int points);
    void ShowVideoButton(std::function<void()> onPressed);
    void SetVideoTimer(int seconds);
    void SetProducts(std::optional<std::vector<ShopProduct>> products, std::function<void()> onEarnPoints);
    void SetSettingsSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onChange);
    void SetTextAnimation(bool on, std::function<void(bool)> onChange);
    void SetUserID(const std::string& id);
    void SetUserButton(UserSettingsUI::ButtonID id, std::function<void()> onClick);
    void SetMainMenuButton(MainMenuUI::ButtonID id, std::function<void()> onClick, bool badge);
    void SetSeasons(const std::optional<std::vector<SeasonEntry>>& seasons);
    void SetSelected(std::optional<std::string> seasonId);

    // Bound to the overlay's buttons.
    void OnHomeBtn() { ShowMainMenu(); }
    void OnShopRuby() { ShowShop(ShopTab::Rubies); }
    void OnShopTicket() { ShowShop(ShopTab::Tickets); }
    void OnCloseBtn();
    void OnCloseAllBtn();
    // What the back key does: the newest dialog, the screen, the menu, then the question to leave.
    void OnBack();

protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void UpdateHeaderShown();
    // The advert button steps aside while the story is covered (the backlog, a dialog of the story screen
    // or of this menu), and comes back after: the overlay would draw it over them.
    void KeepVideoButtonClear();
    bool videoHiddenForCover_ = false;

    bool returnToMainMenu_ = false;
    bool showRubyCounter_ = false;
    bool showTicketCounter_ = false;
};

}  // namespace player
