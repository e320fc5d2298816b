// The app controller's texts and language, the main menu's wiring and the shop's offers.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "app/services/AppServices.h"
#include "app/services/ShopPurchases.h"
#include "engine/Engine.h"
#include "net/AdsManager.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/RoutineHost.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/Log.h"
#include "platform/services/OpenUrl.h"
#include "platform/services/Preferences.h"
#include "progress/bridge/EngineBridge.h"
#include "progress/menu/MainMenuController.h"
#include "progress/menu/MinigameRegistry.h"
#include "text/I18N.h"
#include "ui/NoBreakSpaces.h"
#include "ui/loading/LoadingUI.h"
#include "ui/shop/ShopProduct.h"
#include "util/TextFormat.h"

namespace player {

// One run of Localize: what its sub-steps share, so a retry re-enters a sub-step with the same inputs.
struct AppServices::LocalizeRun {
    // Shared with the caller of Localize: ChooseLanguage writes the chosen title into this same
    // object, so later readers of the settings see it.
    std::shared_ptr<LocalUserSettings> settings;
    // Filled by DownloadLanguages, offered by ShowLanguageSelect and handed to onFinished at the
    // end of the run.
    std::vector<std::string> languages;
    Done<std::vector<std::string>> onFinished;
};

// What one InitUI set up for the life of the menu's handlers (until the next InitUI replaces them).
struct AppServices::MenuSession {
    std::shared_ptr<LocalUserSettings> settings;
    LoginData loginData;
    // The pending delayed write of the settings; an empty handle means that none is waiting.
    platform::RoutineHandle writeSettingsRoutine;
    platform::RoutineHandle waitForAvailable;
    StatusPtr newStatus;  // of the last minigame round
    // Set when a round's start was answered with "no further round for now". The menu's entry is
    // not switched off until the round's result has been shown.
    bool setUnavailable = false;
    // Unix seconds, as sent by the server; meaningful together with setUnavailable.
    int64_t nextTimeAvailable = 0;
    // What a round's win would be multiplied by after a video. Below 2 there is nothing to gain,
    // so no video is offered.
    int32_t adBonusMultiplier = 0;
};

namespace {

// Looks the key up in whatever texts I18N::SetI18N installed last, so the result depends on the
// moment of the call: stored or built-in texts before DownloadTexts has finished, the chosen
// language's afterwards. Call it when a dialog is shown rather than keeping its result.
std::string Text(const std::string& key) { return I18N::GetText(I18N(key)); }

// The instant as "HH:mm" in the device's time zone. A fixed pattern, so the text does not depend on the
// process's locale.
std::string ShortLocalTime(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    // The remainders below bound the length: the longest conceivable text, "-99:-99", takes 7
    // characters and the terminator, which is exactly 8. An ordinary "09:05" needs 6.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
    return text;
}

// Server texts may name any address; the opener takes http and https only and logs anything else.
void OpenLink(const std::string& link) {
    if (!platform::OpenUrl(link)) platform::Log::Error("AppServices: link not opened");
}

// The parameters are taken by value because a coroutine outlives its caller's arguments:
// references would dangle once the routine has suspended at its first wait.
platform::Routine WriteSettingsAfter1s(std::shared_ptr<LocalUserSettings> settings, std::function<void()> forget) {
    co_await platform::Wait::RealSeconds(1);  // a time scale of 0 must not hold the write
    if (!settings->Save()) platform::Log::Error("AppServices: the settings could not be written");
    // Runs after a failed write as well, so the owner's handle is cleared in both cases.
    forget();
}

// Counts real seconds, so a paused or slowed story does not stretch the wait. `then` is taken by
// value for the same reason as above.
platform::Routine WaitFor(double seconds, std::function<void()> then) {
    co_await platform::Wait::RealSeconds(seconds);
    then();
}

}  // namespace

// Over the menu once there is one (its dialogs lie over the story's), over the start-up's views before.
void AppServices::ShowLinkNotOpened(const std::string& url) {
    std::string text = FormatText(Text("LINK_NOT_OPENED"), {url});
    if (menu_)
        menu_->ShowMessage(std::nullopt, text, nullptr);
    else
        LoadingUI::ShowPopup(std::nullopt, text, nullptr);
}

// The unit that AddExchangeOffers puts behind a price, as in "50 pt". These are fixed words, not
// looked up in the texts; a kind without a case gives an empty unit.
std::string AppServices::ConvertCurrency(CurrencyKind kind) {
    switch (kind) {
        case CurrencyKind::Rubies: return "ruby";
        case CurrencyKind::Tickets: return "ticket";
        case CurrencyKind::Points: return "pt";
        default: return "";
    }
}

// ---- Localize ---------------------------------------------------------------------------------------------

void AppServices::Localize(const std::string& packageName, const std::shared_ptr<LocalUserSettings>& settings,
                           Done<std::vector<std::string>> onFinished) {
    // Comes before the first request: the language choice and the error dialogs need texts to
    // show, and the update and maintenance handlers must be in place when an answer calls for
    // them.
    InstallTextsAndHandlers(packageName, settings);
    // Kept alive by the callbacks that capture it, from one sub-step to the next, and freed when
    // the last of them is dropped.
    auto run = std::make_shared<LocalizeRun>();
    run->settings = settings;
    run->onFinished = std::move(onFinished);
    DownloadLanguages(run);
}

void AppServices::InstallTextsAndHandlers(const std::string& packageName,
                                          const std::shared_ptr<LocalUserSettings>& settings) {
    // Texts kept from an earlier download are preferred; the built-in ones serve when there are
    // none. Both are provisional, since DownloadTexts replaces them.
    if (auto stored = progress_->GetTranslations())
        I18N::SetI18N(*stored);
    else
        I18N::SetI18N(BuiltInTexts());

    progress_->OnUpdateRequired(Guard([this, packageName] {
        Action openStore = [packageName] {
            // Read when the button is pressed, not when the handler is installed, so an address
            // configured in between is used.
            const std::string& host = ProgressStore::socialSettings.storeHost;
            if (host.empty()) {
                platform::Log::Error("AppServices: no store address is configured");
                return;
            }
            OpenLink(host + "/store/apps/details?id=" + UrlQueryBuilder::Escape(packageName));
        };
        ServerNotAvailable(std::nullopt, Text("FORCE_UPDATE_MESSAGE"), openStore);
    }));
    progress_->OnMaintenance(Guard([this, settings](int32_t till, std::optional<std::string> link,
                                                                std::optional<std::string> linkRu) {
        ShowMaintenance(till, link, linkRu, settings);
    }));
}

// Shows the maintenance dialog in one of two forms. A `till` below 1 means that no end is known:
// the general message appears, without a link. Otherwise the message names the end as a local time
// and may offer a link.
void AppServices::ShowMaintenance(int32_t till, const std::optional<std::string>& link,
                                  const std::optional<std::string>& linkRu,
                                  const std::shared_ptr<LocalUserSettings>& settings) {
    if (till < 1) {
        ServerNotAvailable(std::nullopt, Text("MAINTENANCE_MESSAGE"), nullptr);
        return;
    }
    std::string time = NoBreakSpaces(ShortLocalTime(till));
    bool russian = settings && settings->language == std::string("Русский");
    // The Russian link needs both the Russian language and a non-empty address; in other cases the
    // general link is used. With neither, `chosen` stays empty and the dialog gets no action.
    std::string chosen = russian && linkRu && !linkRu->empty() ? *linkRu : link.value_or("");
    Action open;
    if (!chosen.empty()) open = [chosen] { OpenLink(chosen); };
    ServerNotAvailable(Text("MAINTENANCE_TITLE"), FormatText(Text("MAINTENANCE_MESSAGE2"), {time}), open);
}

// Fetches the language titles and decides whether the player has to be asked. A stored language
// that is still in the list is taken silently; otherwise two or more titles bring up the choice, a
// single title is taken as it is, and an empty list counts as a network error that can be retried.
void AppServices::DownloadLanguages(const std::shared_ptr<LocalizeRun>& run) {
    // Made before the request because both the failure callback and the empty-list case use it. It
    // holds the run, so the retry has the same settings and completion.
    Action retry = Guard([this, run] { DownloadLanguages(run); });
    progress_->DownloadLanguageList(
        Guard(
                [this, run, retry](std::vector<std::string> titles) {
                    run->languages = std::move(titles);
                    const auto& stored = run->settings->language;
                    bool known = stored && !stored->empty() &&
                                 std::find(run->languages.begin(), run->languages.end(), *stored) != run->languages.end();
                    if (known)
                        ChooseLanguage(run, *stored);
                    else if (run->languages.size() > 1)
                        ShowLanguageSelect(run);
                    else if (run->languages.size() == 1)
                        ChooseLanguage(run, run->languages.front());
                    else
                        ShowNetworkError("Language list is empty", retry);
                }),
        Guard([this, retry](const std::string& message) { ShowNetworkError(message, retry); }));
}

// Makes `language` the current one, locally in the bridge and then at the server. The settings
// take it over once the server's side has succeeded, so a failed attempt leaves the stored choice
// as it was.
void AppServices::ChooseLanguage(const std::shared_ptr<LocalizeRun>& run, const std::string& language) {
    if (bridge_) bridge_->SetLanguage(language);
    progress_->SetLanguage(
        language, Guard([this, run, language] {
            // The file is written when the language really changes, not at each start. A failed
            // write is logged and the run goes on: the choice then holds in memory for this
            // session.
            if (run->settings->language != language) {
                run->settings->language = language;
                if (!run->settings->Save()) platform::Log::Error("AppServices: the settings could not be written");
            }
            DownloadTexts(run);
        }),
        Guard([this, run, language](const std::string& message) {
            // The retry repeats this step with the same language, so the player is not asked to
            // choose again.
            ShowNetworkError(message, Guard([this, run, language] { ChooseLanguage(run, language); }));
        }));
}

// There is no way past this choice: closing the dialog without a pick opens it again, because the
// next step needs a language.
void AppServices::ShowLanguageSelect(const std::shared_ptr<LocalizeRun>& run) {
    LoadingUI::ShowOptions(Text("CHOOSE_LANGUAGE"), run->languages,
                           Guard([this, run](std::optional<std::string> chosen) {
                               if (chosen)
                                   ChooseLanguage(run, *chosen);
                               else
                                   ShowLanguageSelect(run);
                           }));
}

void AppServices::DownloadTexts(const std::shared_ptr<LocalizeRun>& run) {
    progress_->DownloadI18N(Guard(
                                    [run](ProgressStore::TextMap texts) {
                                        // The new texts go in before the completion runs, since
                                        // the steps that follow build their menus and messages
                                        // from them.
                                        I18N::SetI18N(texts);
                                        if (run->onFinished) run->onFinished(run->languages);
                                    }),
                            Guard([this, run](const std::string& message) {
                                ShowNetworkError(message, Guard([this, run] { DownloadTexts(run); }));
                            }));
}

// ---- InitUI -----------------------------------------------------------------------------------------------

void AppServices::InitUI(const LoginData& loginData, const StatusPtr& status, const ServerConstants& constants,
                         const std::shared_ptr<LocalUserSettings>& settings, const std::vector<std::string>& languages,
                         Action onFinished) {
    // Created once and kept: after a change of language the start sequence comes through here
    // again and sets the same menu up anew.
    if (!menu_) menu_ = std::make_shared<MainMenuController>(analytics_);
    const std::string& app = applicationId_;
    // An empty identifier locks nothing, even if the application id were empty too.
    if (!fixedNameIdentifier.empty() && app == fixedNameIdentifier) menu_->LockNickname();
    ApplyStatus(status, nullptr);
    menu_->languages = languages;
    menu_->settings = settings;
    // The check for empty matters: find("") succeeds at position 0 of any string, so an unset
    // segment would otherwise match every application.
    if (!makerPackageSegment.empty() && app.find(makerPackageSegment) != std::string::npos) {
        menu_->SetSocialUrls(progress_->GetSocialUrls());
        menu_->banners = progress_->GetAdBanners();
        if (!menu_->banners) platform::Log::Error("AppServices: the server sent no advert banners");
    }
    menu_->ShowLoginBonus(loginData.loginBonusTickets, loginData.loginBonusRubies, nullptr);
    menu_->appOpenTimeout = constants.appOpenTimeout;
    Engine::ApplySettings(settings.get());

    auto session = std::make_shared<MenuSession>();
    session->settings = settings;
    session->loginData = loginData;
    // Takes the place of the previous session. Handlers that hold the old one weakly find it gone
    // once nothing else keeps it, and then do nothing with it.
    menuSession_ = session;
    SetupMenuActions(session);
    ShowAnnouncements(loginData, std::move(onFinished));
}

// Connects the menu's callbacks to the engine, the server and the adverts. Runs on each InitUI and
// overwrites the earlier handlers, so that they refer to the new session.
void AppServices::SetupMenuActions(const std::shared_ptr<MenuSession>& session) {
    std::weak_ptr<MenuSession> weakSession = session;
    menu_->onSettingsChanged = Guard([weakSession](const std::shared_ptr<LocalUserSettings>& changed) {
        auto session = weakSession.lock();
        if (!changed || !session) return;
        // Each change restarts the wait. Changes at 0.0, 0.6 and 0.9 seconds lead to a single
        // write at about 1.9 seconds.
        if (session->writeSettingsRoutine.running())
            platform::RoutineHost::StopRoutine(session->writeSettingsRoutine);
        // Several changes within a second write the file once.
        session->writeSettingsRoutine =
            platform::RoutineHost::StartRoutine(WriteSettingsAfter1s(changed, [weakSession] {
                if (auto s = weakSession.lock()) s->writeSettingsRoutine = {};
            }));
        // The engine takes the change at once; the delay concerns the file alone.
        Engine::ApplySettings(changed.get());
    });

    menu_->onLanguageChosen = Guard([this, session](const std::string& title) {
        // Picking the current language again is ignored, as the steps below would throw the
        // running story away for nothing.
        if (title.empty() || session->settings->language == title) return;
        session->settings->language = title;
        // Written at once rather than through the delayed routine: a new start sequence reads the
        // settings from the file again and must find the new language there.
        if (!session->settings->Save()) platform::Log::Error("AppServices: the settings could not be written");
        menu_->ExitMenu();
        Engine::Reset();
        StartSequence();
    });
    menu_->SetOpenMenuAction([] { Engine::SetPaused(true); });
    // Opening the menu paused the story, so each way of closing it has to resume it. When the
    // player closed it, an advert comes first and the story resumes in its callback, whatever the
    // result was.
    menu_->SetOnMenuClosed(Guard([this](bool byPlayer) {
        if (!byPlayer) {
            Engine::SetPaused(false);
            return;
        }
        menu_->ShowAd(BannerPosition::Menu, [](bool) { Engine::SetPaused(false); });
    }));
    menu_->SetExitAction([] { platform::FrameLoop::RequestQuit(); });

    // Everything below relies on ads_ being set, including the minigame's result handling, which
    // uses it without a check of its own.
    if (!ads_) return;
    int32_t points = session->loginData.videoBonusPoints;
    menu_->onVideoOffer = Guard([this, points] {
        LoadingUI::SetBusy(true);
        // Engine and busy indicator are switched together, and both outcomes below must switch
        // them back. After the offer wall closes, the engine resumes first while the indicator
        // stays until the user status has arrived.
        Engine::SetEngineActive(false);
        ads_->ShowOfferWall(Guard(
                                    [this] {
                                        Engine::SetEngineActive(true);
                                        // What was earned on the offer wall is known to the
                                        // server, so the status is fetched anew instead of being
                                        // computed here. If that fails, the menu keeps the status
                                        // it had.
                                        progress_->GetUserStatus(Guard(
                                                                         [this](StatusPtr status) {
                                                                             LoadingUI::SetBusy(false);
                                                                             ApplyStatus(status, nullptr);
                                                                         }),
                                                                 [](const std::string& message) {
                                                                     LoadingUI::SetBusy(false);
                                                                     platform::Log::Error(message);
                                                                 });
                                    }),
                            Guard([this, points] {
                                Engine::SetEngineActive(true);
                                LoadingUI::SetBusy(false);
                                // No offer wall to show: the player still hears how points can be had.
                                if (points >= 1)
                                    OfferVideoBonus(points);
                                else
                                    menu_->ShowMessage(std::nullopt, Text("NO_POINTS_OFFER"), nullptr);
                            }));
    });

    if (points >= 1)
        menu_->SetVideoBonusAction(Guard([this, points] {
            // A press while the story is already paused is ignored, so this entry does not put its
            // offer over a menu or dialog that holds the pause.
            if (Engine::IsPaused()) return;
            OfferVideoBonus(points);
        }));

    ads_->noAdsBetweenChapters = session->loginData.isNewUser;
    const auto& name = session->loginData.minigameName;
    auto names = MinigameRegistry::Names();
    // A name the registry does not know is skipped, and the menu is then not given a minigame.
    if (name && std::find(names.begin(), names.end(), *name) != names.end()) SetupMinigame(session);
}

// The video bonus: the no-video message when no advert is ready, else the offer of the points for a video.
// The story keeps the pause it had (the shop's menu holds it paused) once the offer is answered.
void AppServices::OfferVideoBonus(int32_t points) {
    // Chosen once and carried through the dialog, so the advert requested after the confirmation
    // is of the kind that was ready when the offer was made.
    AdKind kind = ads_->FirstReadyKind();
    if (kind == AdKind::None) {
        menu_->ShowMessage(std::nullopt, Text("NO_AD_ERROR"), nullptr);
        return;
    }
    // The capture reads the pause state now and has to stand before the SetPaused(true) below; the
    // other way round it would record true each time and leave the story paused. From a running
    // story it holds false and `finish` resumes; from the shop's menu it holds true and the pause
    // stays.
    Action finish = [paused = Engine::IsPaused()] { Engine::SetPaused(paused); };
    Engine::SetPaused(true);
    menu_->ShowConfirm(
        std::nullopt, FormatText(Text("GET_ADBONUS_POINT"), {std::to_string(points)}),
        Guard([this, kind, finish](bool confirmed) {
            if (!confirmed) {
                finish();
                return;
            }
            LoadingUI::SetBusy(true);
            Engine::SetEngineActive(false);
            ads_->Show(kind,
                       Guard([this, finish] {
                           Engine::SetEngineActive(true);
                           // The bonus is requested after the video was shown, and the server
                           // answers with the new status. The engine is active again by then, but
                           // the story stays paused until ApplyStatus calls `finish`.
                           progress_->RequestVideoBonus(Guard([this, finish](bool, StatusPtr status) {
                                                            LoadingUI::SetBusy(false);
                                                            ApplyStatus(status, finish);
                                                        }),
                                                        [finish](const std::string& message) {
                                                            // The busy indicator goes too: nothing else would hide it.
                                                            LoadingUI::SetBusy(false);
                                                            platform::Log::Error(message);
                                                            finish();
                                                        });
                       }),
                       Guard([this, finish] {
                           Engine::SetEngineActive(true);
                           LoadingUI::SetBusy(false);
                           // Here `finish` takes the place of a retry: acknowledging the message
                           // restores the earlier pause state and the video is not requested
                           // again.
                           ShowNetworkError("Unable to request video reward", finish);
                       }));
        }));
}

// Prepares the minigame's menu entry and the three callbacks of a round: requesting the result,
// showing what it brought, and leaving. What the first learns is passed to the second through the
// session, because the game calls them at different times.
void AppServices::SetupMinigame(const std::shared_ptr<MenuSession>& session) {
    const LoginData& login = session->loginData;
    MinigameRegistry::SetAvailable(login.minigameAvailable);
    if (!login.minigameAvailable) StartAvailableTimer(session, login.minigameAvailableAt);
    session->newStatus.reset();
    session->setUnavailable = false;
    session->nextTimeAvailable = 0;
    session->adBonusMultiplier = 0;

    // A null status means that no start was answered, so there is nothing new to apply.
    auto finish = Guard([this](const StatusPtr& status) {
        if (status) ApplyStatus(status, nullptr);
    });
    menu_->SetMinigames(login.minigameBadge, Guard([this, session, finish] {
        menu_->HideMenu();
        platform::CrashMetadata::SetMetadata("ui", "mg");
        // The engine stays inactive for as long as the minigame is open; onExit activates it
        // again.
        Engine::SetEngineActive(false);

        SpinRequester onRequestResult = Guard([this, session](SpinResultReceiver receiver) {
            progress_->RequestMinigameStart(
                Guard(
                        [session, receiver](MinigameStart start, StatusPtr status) {
                            // Stored but not applied here: the game still has to present the
                            // result, and onResult applies the status afterwards.
                            session->newStatus = status;
                            // The server sends the extra share: 2 gives a multiplier of 3, while 0
                            // gives 1, for which onResult offers no video.
                            session->adBonusMultiplier = start.adBonus + 1;
                            if (!start.available) {
                                session->setUnavailable = true;
                                session->nextTimeAvailable = start.availableAt;
                            }
                            if (receiver) receiver(start.points, start.symbol);
                        }),
                Guard([this](const std::string& message) { ShowNetworkError(message, nullptr); }));
        });

        Action onResult = Guard([this, session, finish] {
            if (session->setUnavailable) {
                MinigameRegistry::SetAvailable(false);
                StartAvailableTimer(session, session->nextTimeAvailable);
            }
            // Copied now because the dialog and the video take time, and the answer to a later
            // start would overwrite the session's field.
            StatusPtr roundStatus = session->newStatus;
            AdKind kind = ads_->FirstReadyKind();
            // Without a ready advert or a real gain, the round ends here with its own status. The
            // paths below also end in `finish`: with the bonus status if the server granted it,
            // otherwise with the round's, so a declined or failed video does not cost the player
            // the win.
            if (kind == AdKind::None || session->adBonusMultiplier < 2) {
                finish(roundStatus);
                return;
            }
            menu_->ShowConfirm(
                std::nullopt,
                FormatText(Text("GET_ADBONUS_MULTIPLE_POINT"), {std::to_string(session->adBonusMultiplier)}),
                Guard([this, kind, roundStatus, finish](bool confirmed) {
                    if (!confirmed) {
                        finish(roundStatus);
                        return;
                    }
                    LoadingUI::SetBusy(true);
                    ads_->Show(kind,
                               Guard(
                                       [this, roundStatus, finish] {
                                           progress_->RequestMinigameAdBonus(
                                               Guard(
                                                       [finish](StatusPtr status) {
                                                           LoadingUI::SetBusy(false);
                                                           finish(status);
                                                       }),
                                               Guard([this, roundStatus, finish](const std::string& m) {
                                                   LoadingUI::SetBusy(false);
                                                   ShowNetworkError(m, [finish, roundStatus] { finish(roundStatus); });
                                               }));
                                       }),
                               Guard([this, roundStatus, finish] {
                                   LoadingUI::SetBusy(false);
                                   menu_->ShowMessage(std::nullopt, Text("NO_AD_ERROR"),
                                                      [finish, roundStatus] { finish(roundStatus); });
                               }));
                }));
        });

        Action onExit = Guard([this] {
            platform::CrashMetadata::SetMetadata("ui", "");
            Engine::SetEngineActive(true);
            // Active but still paused: the story must not run on behind the advert, and its
            // callback lifts the pause whether or not one was shown.
            Engine::SetPaused(true);
            menu_->ShowAd(BannerPosition::Slot, [](bool) { Engine::SetPaused(false); });
        });

        MinigameRegistry::StartGame(session->loginData.minigameName, onRequestResult, onResult, onExit);
    }));
}

// Makes the minigame available again at the given time, with one wait at most per session. With
// `availableAt` at 1000 and the clock at 940 it waits 60 seconds; at 1000 or later it switches at
// once. A time of 0 means that none is known: no wait is started and the availability stays as it
// is.
void AppServices::StartAvailableTimer(const std::shared_ptr<MenuSession>& session, int64_t availableAt) {
    // An earlier wait must go first, or it would end at its old time and open the minigame too
    // soon.
    if (session->waitForAvailable.running()) platform::RoutineHost::StopRoutine(session->waitForAvailable);
    session->waitForAvailable = {};
    if (availableAt == 0) return;
    int64_t timeUntil = availableAt - UnixNow();
    if (timeUntil < 1) {
        MinigameRegistry::SetAvailable(true);
        return;
    }
    std::weak_ptr<MenuSession> weakSession = session;
    session->waitForAvailable =
        platform::RoutineHost::StartRoutine(WaitFor(static_cast<double>(timeUntil), [weakSession] {
            // Does not depend on the session: the availability is set even if the session has been
            // replaced, and the weak pointer is needed just for clearing the handle.
            MinigameRegistry::SetAvailable(true);
            if (auto s = weakSession.lock()) s->waitForAvailable = {};
        }));
}

// Shows the announcements that are due and runs onFinished once. It runs immediately for an empty
// list, on closing the last dialog if the list's last entry is among those shown, and otherwise
// without waiting for the dialogs.
void AppServices::ShowAnnouncements(const LoginData& loginData, Action onFinished) {
    const auto& list = loginData.announcements;
    if (!list || list->empty()) {
        if (onFinished) onFinished();
        return;
    }
    auto shown = std::make_shared<std::vector<std::shared_ptr<Announcement>>>();
    bool lastShown = false;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& a = (*list)[i];
        if (!a) continue;
        if (a->triggerType == std::string("once")) {
            std::string key = "ann_" + std::to_string(a->id);
            // For id 7 the key is "ann_7". A missing key reads as -1 and lets the announcement
            // through; the stored 1 holds it back from then on. The mark is set when the
            // announcement is queued, not when it is closed.
            if (platform::Preferences::GetInt(key, -1) > 0) continue;
            platform::Preferences::SetInt(key, 1);
            platform::Preferences::Save();
        }
        shown->push_back(a);
        lastShown = i + 1 == list->size();
    }
    // One at a time, in list order: the dialog host shows its newest dialog first, and pictures arrive
    // in any order, so each one asks for the next when it is closed.
    Action after = lastShown ? onFinished : nullptr;
    // The function needs a reference to itself to show the next dialog. It holds a weak one, since
    // a strong one would be a cycle that is not freed; the strong reference travels in the open
    // dialog's onClose and keeps the chain alive until the last one.
    auto showFrom = std::make_shared<std::function<void(size_t)>>();
    *showFrom = [shown, after, weakShow = std::weak_ptr<std::function<void(size_t)>>(showFrom)](size_t index) {
        // Also covers the case that nothing is due: the first call then ends here without a
        // dialog.
        if (index >= shown->size()) return;
        const auto& a = (*shown)[index];
        bool final = index + 1 == shown->size();
        auto next = weakShow.lock();
        Action onClose = final ? after : Action([next, index] { (*next)(index + 1); });
        LoadingUI::ShowAnnouncement(I18N::GetText(I18N(a->titleKey)), I18N::GetText(I18N(a->textKey)), a->imageUrl,
                                    onClose);
    };
    (*showFrom)(0);
    if (!lastShown && onFinished) onFinished();
}

// ---- Shop offers ------------------------------------------------------------------------------------------

void AppServices::SetupShopOffers(Action onFinished) {
    // The currency products and offers came with the login; a login without them simply has none. The
    // products' prices are the store's, which may answer later.
    auto products = progress_->GetCurrencyProducts().value_or(std::vector<CurrencyProduct>{});
    purchases_->Load(products, Guard([this, onFinished](std::vector<ShopProduct> entries) {
        // The exchange offers are appended behind the store's products, and the menu receives the
        // finished list in one piece.
        AddExchangeOffers(entries);
        if (menu_) menu_->SetShopProducts(std::move(entries), nullptr);
        if (onFinished) onFinished();
    }));
}

void AppServices::AddExchangeOffers(std::vector<ShopProduct>& items) {
    auto offers = progress_->GetShopProducts().value_or(std::vector<ExchangeItem>{});
    for (const ExchangeItem& offer : offers) {
        ShopProduct item;
        item.tab = ShopTab::Exchange;
        // The shop entry knows two currencies, so whatever is not rubies is shown as tickets.
        item.currency = offer.kind != CurrencyKind::Rubies ? ShopCurrency::Ticket : ShopCurrency::Ruby;
        item.price = std::to_string(offer.cost) + " " + ConvertCurrency(offer.costKind);
        item.amount = offer.amount;
        // Captures the offer by value, because the list it comes from is local and gone by the
        // time the player buys.
        item.onBuy = Guard([this, offer] { Exchange(offer); });
        items.push_back(std::move(item));
    }
}

// Buys one exchange offer. The server carries it out and returns the new status, which is applied
// before the success message so that the menu already shows the new amounts. On failure the player
// gets a general text and the server's message goes to the log.
void AppServices::Exchange(const ExchangeItem& offer) {
    // Points are checked here; rubies and tickets are left to the server.
    if (offer.costKind == CurrencyKind::Points && !menu_->CheckRequiredAssets(0, 0, offer.cost, std::nullopt)) return;
    LoadingUI::SetBusy(true);
    progress_->RequestExchange(offer.id,
                               Guard(
                                       [this](StatusPtr status) {
                                           LoadingUI::SetBusy(false);
                                           ApplyStatus(status, nullptr);
                                           menu_->ShowMessage(std::nullopt, Text("EXCHANGE_COMPLETE"), nullptr);
                                       }),
                               Guard([this](const std::string& message) {
                                   LoadingUI::SetBusy(false);
                                   platform::Log::Error(message);
                                   menu_->ShowMessage(std::nullopt, Text("EXCHANGE_FAILED"), nullptr);
                               }));
}

}  // namespace player
