/*
 * Binds the main menu's buttons, settings, profile controls and dialogs to actions, and routes
 * what the player does to receivers that the app installs. State setters store their value first
 * and then rebuild the buttons through UpdateMainMenu, which reads the stored seasons, links and
 * minigame data. Methods look up the menu or its dialog host when they run, and many callbacks
 * test a shared liveness flag before touching the controller. Dialog helpers answer at once when
 * there is no host, so chained continuations still go on. Adverts, the review prompt and app links
 * are flows that finish later, in callbacks or in a routine.
 */
#include "progress/menu/MainMenuController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "net/AnalyticsWriter.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/ScreenOrientation.h"
#include "platform/services/Clock.h"
#include "platform/services/Log.h"
#include "platform/services/OpenUrl.h"
#include "storage/resources/CachedWebFileProvider.h"
#include "storage/resources/TextureLoader.h"
#include "text/I18N.h"
#include "ui/loading/LoadingUI.h"
#include "util/Numbers.h"
#include "util/TextFormat.h"

namespace player {

namespace {

std::string Tr(const char* key) { return I18N::GetText(I18N(std::string(key))); }

// Callbacks handed to the views may outlive the controller; they do nothing once it is gone.
template <class F>
auto Guarded(const std::shared_ptr<bool>& alive, F f) {
    // Only a weak reference is captured, so a stored callback does not keep the flag alive. The
    // flag is tested once on entry: it tells that the controller exists at that moment, and holds
    // nothing in place while f runs.
    return [alive = std::weak_ptr<bool>(alive), f = std::move(f)](auto&&... args) {
        if (alive.lock()) f(std::forward<decltype(args)>(args)...);
    };
}

void NotImplemented() { platform::Log::Error("Not implemented"); }

// Timer values are differences of timestamps taken in 64 bits, and the views get an int. A
// difference of 3000000000 becomes 2147483647 instead of wrapping to a negative number.
int ClampSeconds(int64_t seconds) {
    return static_cast<int>(std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

// An absent text and an empty one both count as no link throughout the class.
bool NonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

MainMenuController::MainMenuController(std::shared_ptr<AnalyticsWriter> analytics)
    : onLanguageChosen([](const std::string&) { NotImplemented(); }),
      onNameChanged([](const std::string&) { NotImplemented(); }),
      onSettingsChanged([](const std::shared_ptr<LocalUserSettings>&) { NotImplemented(); }),
      onVideoOffer([] { NotImplemented(); }),
      onRestartGame([] { NotImplemented(); }),
      settings(std::make_shared<LocalUserSettings>()),
      analytics_(std::move(analytics)),
      menu_(MenuUI::instance()) {
    // Left to the constructor body because the button callbacks copy alive_, the last member
    // declared, which must exist by then.
    UpdateMainMenu();
}

// Guarded callbacks notice the end through alive_, but the routine of AsyncOpenApp makes no such
// check, so it has to be stopped here.
MainMenuController::~MainMenuController() {
    // The wait reads this object; it must not wake after it.
    if (openAppTask_.running()) platform::RoutineHost::StopRoutine(openAppTask_);
}

// Null when the menu is gone or has no dialog host. Callers ask again each time instead of keeping
// the pointer, because callbacks may run long after the menu has changed.
MenuModalUI* MainMenuController::modal() const {
    MenuUI* m = menuView();
    return m ? m->modal() : nullptr;
}

// ---- Menu state

void MainMenuController::UpdateMainMenu() {
    MenuUI* m = menuView();
    if (!m) return;
    using ID = MainMenuUI::ButtonID;
    // Guarded twice: the outer guard covers the tap, the inner one the answer, which can arrive
    // after the controller is gone.
    m->SetMainMenuButton(ID::Restart, Guarded(alive_, [this] {
                             ShowConfirm(Tr("BUTTON_RESTART_GAME"), Tr("EPISODE_DATA_RESET"),
                                         Guarded(alive_, [this](bool yes) {
                                             if (yes && onRestartGame) {
                                                 // Runs from a copy, so a receiver that replaces
                                                 // onRestartGame does not destroy the function being
                                                 // executed.
                                                 auto restart = onRestartGame;
                                                 restart();
                                             }
                                         }));
                         }),
                         false);
    // With seasons, one settings button prepares both the settings and the profile. Without them,
    // settings and profile have a button each. Both branches set the same three buttons, so a
    // change of hasSeasons_ leaves no action from the other layout behind.
    if (hasSeasons_) {
        m->SetMainMenuButton(ID::Seasons, Guarded(alive_, [this] { ShowSeasons(true); }), false);
        m->SetMainMenuButton(ID::Settings, Guarded(alive_, [this] {
                                 // The controls are filled before the screen is shown, so it opens
                                 // with the current values.
                                 SetupSettings();
                                 SetupProfile();
                                 if (MenuUI* view = menuView()) view->ShowGeneralSettings();
                             }),
                             false);
        m->SetMainMenuButton(ID::Profile, nullptr, false);
    } else {
        m->SetMainMenuButton(ID::Seasons, nullptr, false);
        m->SetMainMenuButton(ID::Settings, Guarded(alive_, [this] {
                                 SetupSettings();
                                 if (MenuUI* view = menuView()) view->ShowGameSettings();
                             }),
                             false);
        m->SetMainMenuButton(ID::Profile, Guarded(alive_, [this] {
                                 SetupProfile();
                                 if (MenuUI* view = menuView()) view->ShowUserSettings();
                             }),
                             false);
    }
    m->SetMainMenuButton(ID::Shop, Guarded(alive_, [this] { ShowShop(ShopTab::Rubies); }), false);
    m->SetMainMenuButton(ID::Minigame, minigameAction_, minigameBadge_ > 0);
    if (HasDramaListLink())
        m->SetMainMenuButton(ID::MoreStories, Guarded(alive_, [this] {
                                 ReportClick("gl_url");
                                 OpenDramaList();
                             }),
                             false);
    else
        m->SetMainMenuButton(ID::MoreStories, nullptr, false);
    // Without links a default SocialUrls stands in, so the same four calls run either way and
    // replace whatever earlier links had bound.
    const SocialUrls urls = socialUrls_.value_or(SocialUrls{});
    SetSocialBtn(ID::Facebook, "fb", urls.facebookUrl, urls.facebookAppUrl);
    // There is no app link here, so a tap goes through OpenApp straight to the page.
    SetSocialBtn(ID::VKGroup, "vk", urls.vkUrl, std::nullopt);
    SetSocialBtn(ID::Twitter, "twitter", urls.twitterUrl, urls.twitterAppUrl);
    SetSocialBtn(ID::Instagram, "instagram", urls.instagramUrl, urls.instagramAppUrl);
}

// The page address decides whether the button gets an action; an app link alone is not enough. The
// addresses are copied into the callback, but metric is kept as a bare pointer, so it must outlive
// the button, as the string literals passed by UpdateMainMenu do.
void MainMenuController::SetSocialBtn(MainMenuUI::ButtonID id, const char* metric,
                                      const std::optional<std::string>& url,
                                      const std::optional<std::string>& appUrl) {
    MenuUI* m = menuView();
    if (!m) return;
    if (!NonEmpty(url)) {
        m->SetMainMenuButton(id, nullptr, false);
        return;
    }
    m->SetMainMenuButton(id, Guarded(alive_, [this, metric, url, appUrl] {
                             ReportClick(metric);
                             OpenApp(appUrl, url);
                         }),
                         false);
}

void MainMenuController::ReportClick(const char* value) {
    if (analytics_) analytics_->reportMetric("click", {value});
}

void MainMenuController::SetSeasons(const std::optional<std::vector<SeasonEntry>>& seasons) {
    if (MenuUI* m = menuView()) m->SetSeasons(seasons);
    // A missing list counts as no seasons, and a single season gives nothing to choose from.
    const bool has = seasons && seasons->size() > 1;
    // The buttons are rebuilt only when the answer flips: going from 1 season to 2 rebuilds them,
    // going from 3 to 5 does not, although the season screen got the new list in both cases.
    if (has == hasSeasons_) return;
    hasSeasons_ = has;
    UpdateMainMenu();
}

void MainMenuController::SetCurrentSeason(const std::optional<std::string>& episodeId) {
    if (MenuUI* m = menuView()) m->SetSelected(episodeId);
}

void MainMenuController::ShowSeasons(bool closable) {
    if (MenuUI* m = menuView()) m->ShowSeasons(closable);
}

void MainMenuController::SetSocialUrls(const std::optional<SocialUrls>& urls) {
    // Stored before the rebuild, which reads socialUrls_ both for the social buttons and for the
    // story list link.
    socialUrls_ = urls;
    UpdateMainMenu();
}

void MainMenuController::SetMinigames(int32_t badge, Action action) {
    minigameBadge_ = badge;
    // An empty action is stored as null and not wrapped, because the wrapper would itself be a
    // non-empty function and the button would look bound.
    if (!action) {
        minigameAction_ = nullptr;
        UpdateMainMenu();
        return;
    }
    minigameAction_ = Guarded(alive_, [this, action = std::move(action)] {
        // Rebuilding the buttons replaces this very action: work from copies.
        MainMenuController* self = this;
        Action run = action;
        // The count is zeroed before the rebuild, which reads it. With a badge of 3, the first tap
        // sets it to 0, rebuilds the buttons and runs the action; the next tap only runs the
        // action.
        if (self->minigameBadge_ > 0) {
            self->minigameBadge_ = 0;
            self->UpdateMainMenu();
        }
        if (run) run();
    });
    UpdateMainMenu();
}

void MainMenuController::SetShopProducts(std::optional<std::vector<ShopProduct>> products, ShopOpener opener) {
    if (MenuUI* m = menuView())
        m->SetProducts(std::move(products), Guarded(alive_, [this] {
                           // The receiver is read at the time of the tap, so one installed after
                           // the products were set is still used, and it runs from a copy.
                           if (auto offer = onVideoOffer) offer();
                       }));
    // The opener doubles as a flag: while it is set the offers still have to be fetched, and
    // ShowShop runs it first. Null means that the shop can open directly.
    shopOpener_ = std::move(opener);
}

void MainMenuController::ShowShop(ShopTab tab) {
    if (!shopOpener_) {
        if (MenuUI* m = menuView()) m->ShowShop(tab);
        return;
    }
    // The opener usually clears itself (the offers arrived), which would destroy it while it runs.
    ShopOpener opener = shopOpener_;
    opener(Guarded(alive_, [this, tab] {
        // The opener's continuation judges success by shopOpener_. If SetShopProducts was called
        // meanwhile with a null opener, the requested tab opens; if an opener is still set, the
        // offers did not arrive and the network error is shown.
        if (!shopOpener_) {
            if (MenuUI* m = menuView()) m->ShowShop(tab);
        } else {
            ShowMessage(std::nullopt, Tr("NETWORK_DEFAULT_ERROR"), nullptr);
        }
    }));
}

void MainMenuController::SetVideoBonusAction(Action action) {
    if (MenuUI* m = menuView()) m->ShowVideoButton(std::move(action));
}

void MainMenuController::SetOpenMenuAction(Action action) {
    if (MenuUI* m = menuView()) m->onMenuOpened = std::move(action);
}

void MainMenuController::SetExitAction(Action action) {
    if (MenuUI* m = menuView()) m->onExitConfirmed = std::move(action);
}

void MainMenuController::SetBackHandler(std::function<bool()> handler) {
    if (MenuUI* m = menuView()) m->backOverride = std::move(handler);
}

void MainMenuController::SetOnMenuClosed(std::function<void(bool)> receiver) {
    // Kept here as well as in the menu, because HideMenuNotUser has to bind it again with the
    // other argument.
    onMenuClosedHandler_ = std::move(receiver);
    MenuUI* m = menuView();
    if (!m) return;
    // The menu's callback holds its own copy of the receiver and not this controller, so it needs
    // no guard.
    if (auto handler = onMenuClosedHandler_)
        m->onMenuClosed = [handler] { handler(true); };
    else
        m->onMenuClosed = nullptr;
}

// Tells the app's own hiding from the player's by swapping the menu's callback for the length of
// the Hide call. The false is reported only if the menu raises onMenuClosed before Hide returns,
// since the callback that reports true is put back right after.
void MainMenuController::HideMenuNotUser() {
    MenuUI* m = menuView();
    if (!m) return;
    auto handler = onMenuClosedHandler_;
    if (!handler) {
        m->Hide();
        return;
    }
    m->onMenuClosed = [handler] { handler(false); };
    m->Hide();
    // The menu is looked up again because the receiver has just had a chance to run and the menu
    // may be gone.
    if (MenuUI* still = menuView()) still->onMenuClosed = [handler] { handler(true); };
}

void MainMenuController::ExitMenu() {
    if (MenuModalUI* host = modal()) host->CloseAllModals();
    HideMenuNotUser();
}

void MainMenuController::SetMenuVisible(bool visible) {
    if (MenuUI* m = menuView()) m->ShowView(visible);
}

void MainMenuController::SetHomeButtonVisible(bool visible) {
    if (MenuUI* m = menuView()) m->ShowMenuButtons(visible);
}

void MainMenuController::ShowRubyCounter(bool shown) {
    // Remembered even when there is no menu, because CanShowAd reads the flag; the same holds for
    // the ticket counter.
    rubyCounter_ = shown;
    if (MenuUI* m = menuView()) m->SetRubyCounterVisible(shown);
}

void MainMenuController::ShowTicketCounter(bool shown) {
    ticketCounter_ = shown;
    if (MenuUI* m = menuView()) m->SetTicketCounterVisible(shown);
}

// ---- Player status

int32_t MainMenuController::UnixNow() {
    return static_cast<int32_t>(platform::Clock::UtcNowMilliseconds() / 1000);
}

void MainMenuController::UpdateUserStatus(const std::optional<PlayerStatus>& newStatus, Action continuation) {
    // Computed before status_ is overwritten, and in 64 bits so that the subtraction cannot
    // overflow. Going from 120 to 150 points gives 30; the first status, having nothing to compare
    // with, gives 0.
    const int64_t gained = newStatus && status_ ? int64_t{newStatus->points} - status_->points : 0;
    // Stored before the menu is looked at, since CheckRequiredAssets and SetupProfile depend on it
    // and not on the views.
    status_ = newStatus;
    MenuUI* m = menuView();
    if (!m || !newStatus) return;
    const int64_t now = UnixNow();
    m->SetRubies(newStatus->rubies);
    m->SetTickets(newStatus->tickets);
    // The status carries absolute times and the views get the seconds left. A time already past
    // gives a negative number: 1000 at a now of 1060 passes -60.
    m->SetTicketRefillTimer(ClampSeconds(newStatus->freeTicketTimestamp - now));
    m->SetEarnPoints(newStatus->points);
    m->SetVideoTimer(ClampSeconds(newStatus->videoBonusTimestamp - now));
    if (!continuation) return;
    // A loss of points gives a negative value and is treated like no change: the continuation runs
    // at once, without a message.
    if (gained < 1) {
        continuation();
        return;
    }
    ShowMessage(std::nullopt, FormatText(Tr("POINT_GET_COMPLETE"), {FormatInt(gained)}), std::move(continuation));
}

void MainMenuController::ShowBonus(bool login, int32_t tickets, int32_t rubies, Action continuation) {
    // The tickets are the player's already (the status says so); only their announcement is missing, which
    // is no fault of this run.
    if (tickets > 0)
        platform::Log::Info(login ? "Login bonus: tickets bonus not implemented"
                                  : "Episode bonus: tickets bonus not implemented");
    MenuModalUI* host = modal();
    if (rubies > 0 && host) {
        // An empty continuation is replaced by one that does nothing, so the dialog gets a
        // function it can call.
        Action onClose = continuation ? std::move(continuation) : Action([] {});
        if (login)
            host->ShowLoginBonus(rubies, std::move(onClose));
        else
            host->ShowEpisodeBonus(rubies, std::move(onClose));
        return;
    }
    // Without a dialog host there is nothing to wait for.
    if (continuation) continuation();
}

void MainMenuController::ShowEpisodeBonus(int32_t tickets, int32_t rubies, Action continuation) {
    ShowBonus(false, tickets, rubies, std::move(continuation));
}

void MainMenuController::ShowLoginBonus(int32_t tickets, int32_t rubies, Action continuation) {
    ShowBonus(true, tickets, rubies, std::move(continuation));
}

void MainMenuController::ShowConfirm(std::optional<std::string> title, std::optional<std::string> text,
                                     std::function<void(bool)> answer) {
    if (MenuModalUI* host = modal()) {
        host->ShowConfirm(std::move(title), std::move(text), std::move(answer));
        return;
    }
    platform::Log::Warning("No menu for the question: " + text.value_or(""));
    // A question that cannot be asked counts as refused, so the caller still gets its answer and
    // nothing unconfirmed happens.
    if (answer) answer(false);
}

void MainMenuController::ShowMessage(std::optional<std::string> title, std::optional<std::string> text,
                                     Action onClose) {
    if (MenuModalUI* host = modal()) {
        host->ShowMessage(std::move(title), std::move(text), std::move(onClose));
        return;
    }
    platform::Log::Warning("No menu for the message: " + text.value_or(""));
    // Treated as closed at once, so steps chained behind a message, such as the continuation of
    // UpdateUserStatus, are not held up.
    if (onClose) onClose();
}

// ---- Profile and settings

void MainMenuController::SettingsChanged() {
    // The receiver gets the shared settings object itself, not a snapshot, so later changes show
    // through a pointer it keeps.
    if (auto changed = onSettingsChanged) changed(settings);
}

// Each control gets its present value and a receiver that writes back. The comparison in each
// receiver keeps an echo from counting as a change: a volume of 0.5 reported back as 0.5 does not
// reach SettingsChanged. The receivers read the settings member when they run, so they write to
// whichever object it holds then.
void MainMenuController::SetupSettings() {
    MenuUI* m = menuView();
    if (!m) return;
    using ID = GameSettingsUI::SliderID;
    m->SetSettingsSlider(ID::MainVolume, settings->mainVolume, Guarded(alive_, [this](float v) {
                             if (settings->mainVolume == v) return;  // the screens echo a value set by code
                             settings->mainVolume = v;
                             SettingsChanged();
                         }));
    m->SetSettingsSlider(ID::TextBackgroundAlpha, settings->textBackgroundAlpha, Guarded(alive_, [this](float v) {
                             if (settings->textBackgroundAlpha == v) return;  // the screens echo a value set by code
                             settings->textBackgroundAlpha = v;
                             SettingsChanged();
                         }));
    m->SetSettingsSlider(ID::AutoModeSpeed, settings->autoModeSpeed, Guarded(alive_, [this](float v) {
                             if (settings->autoModeSpeed == v) return;  // the screens echo a value set by code
                             settings->autoModeSpeed = v;
                             SettingsChanged();
                         }));
    m->SetTextAnimation(settings->textAnimation, Guarded(alive_, [this](bool on) {
                            if (settings->textAnimation == on) return;
                            settings->textAnimation = on;
                            SettingsChanged();
                        }));
}

void MainMenuController::SetupProfile() {
    MenuUI* m = menuView();
    if (!m) return;
    // Without a status or a user ID the view keeps what it showed before.
    if (status_ && !status_->userId.empty()) m->SetUserID(status_->userId);
    using ID = UserSettingsUI::ButtonID;
    if (nicknameLocked_)
        m->SetUserButton(ID::ChangeName, nullptr);
    else
        m->SetUserButton(ID::ChangeName, Guarded(alive_, [this] { EditNickname(true); }));
    m->SetUserButton(ID::Language, Guarded(alive_, [this] {
                         MenuModalUI* host = modal();
                         if (!host) return;
                         // The list is read on the tap, so languages filled in after SetupProfile
                         // are still offered.
                         host->ShowList(Tr("CHOOSE_LANGUAGE"), languages,
                                        Guarded(alive_, [this](const std::optional<std::string>& chosen) {
                                            if (chosen && onLanguageChosen) onLanguageChosen(*chosen);
                                        }));
                     }));
}

void MainMenuController::EditNickname(bool cancelable) {
    // A locked name is not asked for again. The current one is reported at once, so a caller
    // waiting on onNameChanged still gets a name.
    if (nicknameLocked_) {
        if (onNameChanged) onNameChanged(nickname);
        return;
    }
    MenuModalUI* host = modal();
    if (!host) {
        platform::Log::Warning("No menu to ask for a name");
        return;
    }
    host->ShowNameInput(Tr("SETTING_NAME"), nickname, kMaxNameLength, cancelable,
                        Guarded(alive_, [this](const std::optional<std::string>& name) {
                            // The nickname field is not written here; the new name only goes to
                            // the receiver.
                            if (name && onNameChanged) onNameChanged(*name);
                        }));
}

void MainMenuController::LockNickname() {
    nicknameLocked_ = true;
    // Run again so that the change-name button loses the action bound earlier. Nothing in this
    // class lifts the lock.
    SetupProfile();
}

// ---- Adverts, review, currency checks and links

std::string MainMenuController::PositionName(BannerPosition position) {
    // The names go into the advert metrics as the place of display, so changing one changes what
    // is reported.
    switch (position) {
        case BannerPosition::Launch: return "launch";
        case BannerPosition::Start: return "start";
        case BannerPosition::Menu: return "menu";
        case BannerPosition::Back: return "back";
        case BannerPosition::Slot: return "slot";
        default: return "";
    }
}

bool MainMenuController::IsLandscape() {
    using platform::ScreenOrientation;
    using platform::ScreenOrientationSetting;
    const ScreenOrientation o = ScreenOrientationSetting::orientation();
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight ||
           ScreenOrientationSetting::autorotateToLandscapeLeft() ||
           ScreenOrientationSetting::autorotateToLandscapeRight();
}

// No advert appears while either counter is shown, or when the screen is or may turn landscape.
bool MainMenuController::CanShowAd() const { return !IsLandscape() && !rubyCounter_ && !ticketCounter_; }

std::optional<size_t> MainMenuController::PickBanner(BannerPosition position) {
    if (!banners) return std::nullopt;
    std::vector<size_t> candidates;
    int64_t sum = 0;  // 64 bits: the server's 32-bit weights cannot overflow it
    for (size_t i = 0; i < banners->size(); ++i) {
        const AdBanner& b = (*banners)[i];
        // A banner without a list of positions fits none of them, rather than all.
        if (!b.positions || std::find(b.positions->begin(), b.positions->end(), position) == b.positions->end())
            continue;
        candidates.push_back(i);
        sum += std::max<int32_t>(b.weight, 0);
    }
    if (candidates.empty() || sum == 0) return std::nullopt;
    platform::Random& rng = random ? *random : platform::Random::Global();
    int64_t r;
    // The comparison is strict because sum + 1 must still fit into 32 bits; a sum of exactly
    // 2147483647 takes the other branch.
    if (sum < std::numeric_limits<int32_t>::max()) {
        r = rng.RangeInt(1, static_cast<int32_t>(sum) + 1);
    } else {
        // Beyond the engine's 32-bit draw: two words make a 64-bit one.
        const uint64_t word = (uint64_t{rng.NextUInt32()} << 32) | rng.NextUInt32();
        // The remainder lies in 0 to sum - 1, and adding 1 gives the draw from 1 to sum that the
        // walk below expects.
        r = static_cast<int64_t>(word % static_cast<uint64_t>(sum)) + 1;
    }
    int64_t running = 0;
    // Walks the running total up to the draw. Weights 1, 0 and 3 add up to 4: a draw of 1 picks
    // the first banner, 2 to 4 the third. The second never wins, because it does not raise the
    // total and the draw starts at 1.
    for (size_t i : candidates) {
        running += std::max<int32_t>((*banners)[i].weight, 0);
        if (running >= r) return i;
    }
    return candidates.back();
}

void MainMenuController::ShowAd(BannerPosition position, std::function<void(bool)> onResult) {
    // Wraps the receiver so that the later steps can call it without testing for an empty one.
    auto result = [onResult](bool clicked) {
        if (onResult) onResult(clicked);
    };
    if (!CanShowAd() || !banners) {
        result(false);
        return;
    }
    const std::optional<size_t> index = PickBanner(position);
    if (!index) {
        result(false);
        return;
    }
    ShowAdPicture(*index, position, std::move(result));
}

void MainMenuController::ShowAdPicture(size_t index, BannerPosition position, std::function<void(bool)> result) {
    if (!bannerCache) bannerCache = CachedWebFileProvider::InTemporaryCache(CachedWebFileProvider::kAdBannersFolder);
    // Copied because banners is a public field that may be replaced while the picture loads, which
    // would leave the index pointing at something else.
    const AdBanner banner = (*banners)[index];
    LoadingUI::SetBusy(true);
    std::weak_ptr<bool> alive = alive_;
    TextureLoader::Load(
        banner.image,
        [this, alive, banner, position, result](TextureLoader::TexturePtr texture) {
            // Comes before every check, so the busy state ends on a failed load too, or when the
            // controller is gone.
            LoadingUI::SetBusy(false);
            // The liveness test has to come first, since modal() reads this object.
            MenuModalUI* host = alive.lock() ? modal() : nullptr;
            if (!texture || !host) {
                // A picture that arrived with no dialog host to show it is given back here.
                if (texture) TextureLoader::Release(texture);
                if (!texture) platform::Log::Warning("Advert picture not loaded: " + banner.image);
                result(false);
                return;
            }
            host->ShowAd(texture, [this, alive, banner, position, result](bool clicked) {
                if (alive.lock()) {
                    const std::string where = PositionName(position);
                    // Display is reported when the dialog answers, not when it opens. A click
                    // therefore sends two metrics, "disp" and then "jump", before the link opens.
                    if (analytics_) analytics_->reportMetric("ad", {banner.package, "disp", where});
                    if (clicked) {
                        if (analytics_) analytics_->reportMetric("ad", {banner.package, "jump", where});
                        OpenUrl(banner.url);
                    }
                }
                // Outside the liveness check, so the receiver hears the answer even after the
                // controller is gone.
                result(clicked);
            });
        },
        bannerCache);
}

void MainMenuController::ShowReview(std::function<void(int32_t)> onScore) {
    const int32_t now = UnixNow();
    // Taken before the stored time is overwritten, and in 64 bits so that the subtraction cannot
    // overflow.
    const int64_t elapsed = int64_t{now} - settings->lastAskedForReviewTime;
    settings->lastAskedForReviewTime = now;
    // Has to precede the test below, which reads the flag. After 70 days (6048000 seconds) a
    // perfect score is forgotten and the prompt may appear; after 30 days (2592000) the week is
    // over but the score still holds it back.
    if (elapsed > kPerfectReviewMemory) settings->userReviewedAsPerfect = false;
    SettingsChanged();
    MenuModalUI* host = modal();
    if (elapsed < kReviewInterval || settings->userReviewedAsPerfect || !host) {
        if (onScore) onScore(0);
        return;
    }
    auto finish = [onScore](int32_t score) {
        if (onScore) onScore(score);
    };
    // Checks liveness by hand instead of using Guarded, which would drop the call: the receiver
    // must get its score even when the controller is gone.
    host->ShowReview([this, alive = std::weak_ptr<bool>(alive_), finish](int score) {
        if (!alive.lock()) {
            finish(score);
            return;
        }
        if (score > 0 && analytics_) analytics_->reportReview(score);
        // The top score is remembered and leads to the store page. Scores from 1 to 4 get a
        // thank-you message, and the receiver hears them only once it closes.
        if (score == 5) {
            settings->userReviewedAsPerfect = true;
            SettingsChanged();
            if (socialUrls_) OpenUrl(socialUrls_->storeUrl);
            finish(score);
        } else if (score > 0) {
            ShowMessage(std::nullopt, Tr("REVIEW_THANK_YOU_MESSAGE"), [finish, score] { finish(score); });
        } else {
            finish(score);
        }
    });
}

bool MainMenuController::CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points,
                                             const std::optional<std::string>& messageKey) {
    // Before the first status arrives, a default PlayerStatus stands in for what the player owns.
    const PlayerStatus have = status_.value_or(PlayerStatus{});
    std::optional<std::string> message;
    if (messageKey) message = I18N::GetText(I18N(*messageKey));
    MenuModalUI* host = modal();
    // The checks run in a fixed order and stop at the first shortage. With 5 rubies and no tickets
    // against a price of 10 and 1, only the ruby dialog appears. The result is false even if there
    // is no host to show it.
    if (have.rubies < rubies) {
        if (host)
            host->ShowNotEnoughRuby(message, Guarded(alive_, [this](bool yes) {
                                        if (yes) ShowShop(ShopTab::Rubies);
                                    }));
        return false;
    }
    if (have.tickets < tickets) {
        if (host)
            host->ShowNotEnoughTicket(message, Guarded(alive_, [this](bool yes) {
                                          if (yes) ShowShop(ShopTab::Tickets);
                                      }));
        return false;
    }
    if (have.points >= points) return true;
    // Unlike the other two shortages, this one is a plain message that leads to no shop tab.
    ShowMessage(std::nullopt, Tr("MS_NOT_ENOUGH_POINT"), nullptr);
    return false;
}

void MainMenuController::OpenApp(const std::optional<std::string>& appUrl,
                                 const std::optional<std::string>& fallbackUrl) {
    if (!NonEmpty(appUrl)) {
        if (NonEmpty(fallbackUrl)) OpenUrl(fallbackUrl);
        return;
    }
    // One attempt at a time: a second tap during the wait is ignored. Otherwise the handle of the
    // first routine would be overwritten and the destructor could no longer stop it.
    if (openAppTask_.running()) return;
    // The routine takes its strings by value, because it goes on after the caller's arguments are
    // gone.
    openAppTask_ = platform::RoutineHost::StartRoutine(AsyncOpenApp(*appUrl, fallbackUrl.value_or("")));
}

platform::Routine MainMenuController::AsyncOpenApp(std::string appUrl, std::string fallbackUrl) {
    OpenUrl(appUrl);
    // Whole milliseconds, truncated; a negative or undefined wait is no wait.
    const double ms = std::isfinite(appOpenTimeout) && appOpenTimeout > 0 ? std::trunc(appOpenTimeout * 1000.0) : 0;
    // A timeout of 1.5 waits 1500 ms, while 0.0005 truncates to 0. appPaused is read only after
    // this wait, so it reflects what happened since the app link was opened.
    co_await platform::Wait::RealSeconds(ms / 1000.0);
    // Still in the foreground: no app took over, so the page opens instead.
    if (!appPaused && !fallbackUrl.empty()) OpenUrl(fallbackUrl);
}

void MainMenuController::OpenUrl(const std::optional<std::string>& url) {
    // The opener itself refuses, with a log line, anything but http and https.
    if (NonEmpty(url)) platform::OpenUrl(*url);
}

// Decides both whether the button gets an action and whether OpenDramaList does anything, so the
// two cannot disagree.
bool MainMenuController::HasDramaListLink() const { return socialUrls_ && NonEmpty(socialUrls_->appListUrl); }

void MainMenuController::OpenDramaList() {
    // Tested again because this method can be called without the button, and socialUrls_ must hold
    // a value before it is dereferenced.
    if (HasDramaListLink()) OpenUrl(socialUrls_->appListUrl);
}

}  // namespace player
