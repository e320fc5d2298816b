/*
 * Makes the app's services in dependency order, hooks them to the frame and to pausing, and then
 * starts the cold start if asked. Callbacks wrapped by Guard go quiet once the destructor ends the
 * lifetime. The dialogs for failed steps are here too, while uploads, pauses, statuses and
 * reminders are passed on to PlayTimeServices.
 */
#include "app/services/AppServices.h"

#include <utility>

#include "app/services/ColdStart.h"
#include "app/services/PlayTimeServices.h"
#include "app/services/ShopPurchases.h"
#include "config/ScrambledConstants.h"
#include "net/AdsManager.h"
#include "net/AnalyticsWriter.h"
#include "net/DeviceInfo.h"
#include "platform/core/Time.h"
#include "platform/services/Clock.h"
#include "platform/services/Log.h"
#include "platform/services/OpenUrl.h"
#include "progress/SaveDataStore.h"
#include "progress/bridge/EngineBridge.h"
#include "progress/menu/MinigameRegistry.h"
#include "storage/resources/WebResourceProvider.h"
#include "text/I18N.h"
#include "ui/loading/LoadingUI.h"

namespace player {

std::optional<ServerSettings> AppServices::server;
std::string AppServices::defaultApplicationId = ScrambledConstants::AppId().value_or("");
std::string AppServices::fixedNameIdentifier = ScrambledConstants::FixedNameAppId().value_or("");
std::string AppServices::makerPackageSegment = ScrambledConstants::MakerPackageSegment().value_or("");

// Repeats the initialisers above, so a change to one of them belongs here as well.
void AppServices::ResetBuildSettings() {
    defaultApplicationId = ScrambledConstants::AppId().value_or("");
    fixedNameIdentifier = ScrambledConstants::FixedNameAppId().value_or("");
    makerPackageSegment = ScrambledConstants::MakerPackageSegment().value_or("");
}

AppServices::AppServices(Start start) {
    platform::Log::Info("AppServices: started");
    // Settled first, because the analytics and the progress store are both made with it. A package
    // name that is set wins over the default.
    applicationId_ = server && server->packageName ? *server->packageName : defaultApplicationId;
    // Minigames register as their objects wake, which may be before the menu exists.
    MinigameRegistry::Install();

    identity_ = std::make_unique<UserIdentity>();
    ads_ = AdsManager::Create(identity_->uuid);
    analytics_ = std::make_shared<AnalyticsWriter>(applicationId_);
    if (server) {
        // Works on a copy: the identity's values fill the gaps here, while the static `server`
        // stays as the caller set it.
        ServerSettings settings = *server;
        settings.packageName = applicationId_;
        if (settings.userName.empty()) settings.userName = identity_->uuid;
        if (settings.password.empty()) settings.password = identity_->guid;
        progress_ = std::make_shared<ProgressStore>(applicationId_, std::move(settings), DeviceInfo::GetAppVersion(),
                                                    analytics_);
    } else {
        progress_ = std::make_shared<ProgressStore>(applicationId_, identity_->uuid, identity_->guid, analytics_);
    }
    bridge_ = std::make_shared<EngineBridge>(analytics_);
    playTime_ = std::make_unique<PlayTimeServices>(*this);
    // The menu is passed as a getter because `menu_` is still null here; a pointer taken now would
    // stay null after the menu is made.
    purchases_ = std::make_shared<ShopPurchases>(progress_, [this] { return menu_.get(); },
                                                 [this](const StatusPtr& status) { ApplyStatus(status, nullptr); });
    // Whatever asked for a link (the menu, a dialog, a banner), the player sees when it cannot be opened.
    platform::UrlOpener::SetFailureHandler(
        Guard([this](const std::string& url, const std::string&) { ShowLinkNotOpened(url); }));
    // Made after `playTime_`, which the pause callback uses without a null check.
    hook_ = std::make_unique<LifecycleHook>(
        nullptr,
        [this] {
            ++frames_;
            TickSaveStore();
        },
        nullptr,
        [this](bool paused) {
            platform::Log::Info(paused ? "AppServices: paused" : "AppServices: resumed");
            ProcessApplicationPause(paused);
        });
    // Comes last, since the sequence is handed this object and may use the services made above.
    if (start == Start::Sequence) StartSequence();
}

// Members are destroyed only after this body, so guarded callbacks are already off while the
// services go one by one.
AppServices::~AppServices() {
    lifetime_.End();  // answers still on their way find nobody
}

void AppServices::StartSequence() { ColdStart::Run(*this); }

// `message` may be a text key or a raw error. A known key is shown in its translation; anything
// else goes to the log only, and the player reads the default network text. Both ways the popup
// carries `retry`.
void AppServices::ShowNetworkError(const std::string& message, Action retry) {
    std::string text;
    if (I18N::Has(message)) {
        text = I18N::GetText(I18N(message));
        platform::Log::Error(text);
    } else {
        platform::Log::Error(message);
        text = I18N::GetText(I18N("NETWORK_DEFAULT_ERROR"));
    }
    LoadingUI::ShowPopup(std::nullopt, text, std::move(retry));
}

void AppServices::ServerNotAvailable(std::optional<std::string> title, const std::string& message, Action action) {
    LoadingUI::SetShown(true);
    LoadingUI::SetBusy(false);
    ShowUnavailableDialog(std::move(title), message, std::move(action));
}

// The sequence must not go on: every OK follows the action and shows the same dialog again.
void AppServices::ShowUnavailableDialog(std::optional<std::string> title, std::string message, Action action) {
    // Title, message and action are captured by copy, not moved, because each OK needs them again
    // for the next dialog. The action runs first, so the new dialog appears after whatever it did.
    LoadingUI::ShowPopup(title, message, Guard([this, title, message, action] {
        if (action) action();
        ShowUnavailableDialog(title, message, action);
    }));
}

// A missing id matches anything, and the first match in list order wins; null entries are skipped.
// With episode A holding chapters 1 and 2 and episode B holding 3: B without a chapter gives 3,
// chapter 2 without an episode gives 2, and A with 3 gives null.
std::shared_ptr<Drama::Chapter> AppServices::FindChapter(const Drama* drama, const std::optional<std::string>& episodeId,
                                                         const std::optional<std::string>& chapterId) {
    if (!drama) return nullptr;
    for (const auto& episode : drama->episodes) {
        if (!episode || (episodeId && episode->id != *episodeId)) continue;
        for (const auto& chapter : episode->chapters) {
            if (!chapter) continue;
            if (!chapterId || chapter->id == *chapterId) return chapter;
        }
    }
    return nullptr;
}

// For example, 1999 ms gives 1 and -1999 ms gives -1.
int64_t AppServices::UnixNow() {
    // Whole seconds, truncated toward zero like a division of the two instants' ticks.
    return platform::Clock::UtcNowMilliseconds() / 1000;
}

// The constructor makes no save store, so frames before one is set do nothing here.
void AppServices::TickSaveStore() {
    if (saveStore_) saveStore_->Tick(platform::Time::deltaTime());
}

void AppServices::UploadSave(Action finished, bool showNetworkErrors) {
    playTime_->UploadSave(std::move(finished), showNetworkErrors);
}

void AppServices::ProcessApplicationPause(bool paused) { playTime_->ProcessApplicationPause(paused); }

// `done` may be empty: the shop's purchases pass null when they hand over a new status.
void AppServices::ApplyStatus(const StatusPtr& status, Action done) { playTime_->ApplyStatus(status, std::move(done)); }

void AppServices::UpdateRefillTimers(const PlayerStatus& status) { playTime_->UpdateRefillTimers(status); }

void AppServices::ScheduleTicketRefillNotice(int64_t seconds) { playTime_->ScheduleTicketRefillNotice(seconds); }

void AppServices::ScheduleWeekReminder() { playTime_->ScheduleWeekReminder(); }

}  // namespace player
