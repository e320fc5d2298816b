#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/services/Random.h"
#include "progress/LocalUserSettings.h"
#include "progress/ProgressTypes.h"
#include "ui/menu/MenuUI.h"
#include "ui/menu/SeasonEntry.h"
#include "ui/shop/ShopProduct.h"
#include "ui/shop/ShopTab.h"

namespace player {

class AnalyticsWriter;
class ResourceProvider;

// The app-side logic of the menu that floats over the story. It holds no views: it drives the current
// `MenuUI` (found at construction) and its dialog host, pushes the player's status into the shop header,
// binds the main-menu buttons, settings and profile controls, and reports the player's changes through
// receivers the app controller installs. It also guards paid actions (CheckRequiredAssets), shows the
// house adverts and the review prompt, and opens links and other apps. Without a menu object every view
// operation does nothing. Made once per app run, after login; main thread only.
//
// Links come from the server: only http and https addresses are ever opened (the URL opener's rule);
// anything else is logged and dropped.
class MainMenuController {
public:
    using Action = std::function<void()>;
    using TextReceiver = std::function<void(const std::string&)>;
    using SettingsReceiver = std::function<void(const std::shared_ptr<LocalUserSettings>&)>;
    using ShopOpener = std::function<void(Action continuation)>;

    // Seconds of the review prompt's rules: a week between prompts, a perfect score kept for 63 days.
    static constexpr int64_t kReviewInterval = 604800;
    static constexpr int64_t kPerfectReviewMemory = 5443200;
    static constexpr int kMaxNameLength = 10;

    // Runs UpdateMainMenu over the menu object current now.
    explicit MainMenuController(std::shared_ptr<AnalyticsWriter> analytics = nullptr);
    ~MainMenuController();
    MainMenuController(const MainMenuController&) = delete;
    MainMenuController& operator=(const MainMenuController&) = delete;

    // ---- Receivers and settings written by the app controller (the receivers only log "Not implemented"
    // until replaced).
    TextReceiver onLanguageChosen;
    TextReceiver onNameChanged;
    SettingsReceiver onSettingsChanged;  // the settings after any change, to be stored
    Action onVideoOffer;                 // the shop's earn-points entry
    Action onRestartGame;                // a confirmed restart (set by the engine bridge)
    float appOpenTimeout = 1.0f;         // seconds before a fallback page opens after an app link
    bool appPaused = false;              // kept by the app controller from its pause notifications
    std::string nickname;
    std::vector<std::string> languages;
    std::optional<std::vector<AdBanner>> banners;
    std::shared_ptr<LocalUserSettings> settings;  // never null: defaults at construction
    // Where banner pictures come from; made over the "adbanners" cache folder on the first advert when
    // the app set none.
    std::shared_ptr<ResourceProvider> bannerCache;
    // Draws of the advert choice; none: the engine's global generator.
    platform::Random* random = nullptr;

    // ---- Menu state
    void UpdateMainMenu();
    // Hands the seasons to the season screen; more than one entry shows the seasons button.
    void SetSeasons(const std::optional<std::vector<SeasonEntry>>& seasons);
    void SetCurrentSeason(const std::optional<std::string>& episodeId);
    void ShowSeasons(bool closable);
    void SetSocialUrls(const std::optional<SocialUrls>& urls);
    // A badge count above 0 shows the minigame badge; the first tap clears it before `action` runs.
    void SetMinigames(int32_t badge, Action action);
    // The offers and, when they still have to be fetched, what fetches them before the shop opens.
    void SetShopProducts(std::optional<std::vector<ShopProduct>> products, ShopOpener opener);
    void ShowShop(ShopTab tab);
    void SetVideoBonusAction(Action action);
    void SetOpenMenuAction(Action action);
    void SetExitAction(Action action);
    // Asked by the back key once no dialog, sub-screen or screen of the menu is left to close; false
    // offers "TXT_CONFIRM_EXIT".
    void SetBackHandler(std::function<bool()> handler);
    // Hears every closing of the menu: true when the player closed it, false when the app did.
    void SetOnMenuClosed(std::function<void(bool)> receiver);
    void HideMenuNotUser();
    void HideMenu() { HideMenuNotUser(); }
    void ExitMenu();  // closes every menu dialog, then hides the menu
    void SetMenuVisible(bool visible);
    void SetHomeButtonVisible(bool visible);
    void ShowRubyCounter(bool shown);
    void ShowTicketCounter(bool shown);
    bool rubyCounterShown() const { return rubyCounter_; }
    bool ticketCounterShown() const { return ticketCounter_; }

    // ---- Player status
    // Shows the new status; with a continuation, a gain of points is announced first.
    void UpdateUserStatus(const std::optional<PlayerStatus>& status, Action continuation);
    const std::optional<PlayerStatus>& status() const { return status_; }
    void ShowEpisodeBonus(int32_t tickets, int32_t rubies, Action continuation);
    void ShowLoginBonus(int32_t tickets, int32_t rubies, Action continuation);
    void ShowConfirm(std::optional<std::string> title, std::optional<std::string> text,
                     std::function<void(bool)> answer);
    void ShowMessage(std::optional<std::string> title, std::optional<std::string> text, Action onClose);

    // ---- Profile and settings
    void SetupProfile();
    void SetupSettings();
    void EditNickname(bool cancelable);
    void ChangeName(bool cancelable) { EditNickname(cancelable); }
    void LockNickname();
    bool nicknameLocked() const { return nicknameLocked_; }

    // ---- Adverts, review, currency checks and links
    // One house advert for the position, or none; the receiver hears whether the player clicked it.
    void ShowAd(BannerPosition position, std::function<void(bool)> onResult);
    bool CanShowAd() const;
    // The review prompt, at most once a week; the receiver gets the score (0 when nothing was given).
    void ShowReview(std::function<void(int32_t)> onScore);
    // True when the player has enough of all three; otherwise shows the fitting shortage dialog.
    bool CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points,
                             const std::optional<std::string>& messageKey);
    // Opens the app link, and the fallback page when no app took over within appOpenTimeout.
    void OpenApp(const std::optional<std::string>& appUrl, const std::optional<std::string>& fallbackUrl);
    bool openAppPending() const { return openAppTask_.running(); }
    // A non-empty http or https link goes to the system's link handler; anything else is logged.
    void OpenUrl(const std::optional<std::string>& url);
    bool HasDramaListLink() const;
    void OpenDramaList();
    // Landscape, or allowed to rotate to landscape (the engine's orientation setting).
    static bool IsLandscape();

    // The weighted choice among the banners for a position: the index into `banners`, or none when no
    // banner lists it or their weights add up to 0. Weights add up in 64 bits; a negative one counts as 0.
    std::optional<size_t> PickBanner(BannerPosition position);

    // Whole UTC seconds since 1970, as the settings store them.
    static int32_t UnixNow();
    static std::string PositionName(BannerPosition position);

private:
    MenuUI* menuView() const { return menu_.get(); }
    MenuModalUI* modal() const;
    void SetSocialBtn(MainMenuUI::ButtonID id, const char* metric, const std::optional<std::string>& url,
                      const std::optional<std::string>& appUrl);
    void ReportClick(const char* value);
    void ShowBonus(bool login, int32_t tickets, int32_t rubies, Action continuation);
    void SettingsChanged();
    void ShowAdPicture(size_t index, BannerPosition position, std::function<void(bool)> onResult);
    platform::Routine AsyncOpenApp(std::string appUrl, std::string fallbackUrl);

    std::shared_ptr<AnalyticsWriter> analytics_;
    platform::Ref<MenuUI> menu_;
    platform::RoutineHandle openAppTask_;
    bool nicknameLocked_ = false;
    bool hasSeasons_ = false;
    std::optional<PlayerStatus> status_;
    std::optional<SocialUrls> socialUrls_;
    std::function<void(bool)> onMenuClosedHandler_;
    Action minigameAction_;
    int32_t minigameBadge_ = 0;
    ShopOpener shopOpener_;
    bool rubyCounter_ = false;
    bool ticketCounter_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // lets late callbacks see the controller went
};

}  // namespace player
