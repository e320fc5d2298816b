// The app services' duties while a story plays: the save's upload, the app's pause and resume, a new player
// status with the ticket countdown, and the reminders.
#include "app/services/PlayTimeServices.h"

#include <climits>
#include <string>

#include "app/services/AppServices.h"
#include "app/services/LocalNotifications.h"
#include "data/SaveData.h"
#include "engine/Engine.h"
#include "net/CrashMetadata.h"
#include "platform/core/RoutineHost.h"
#include "platform/services/Log.h"
#include "progress/SaveDataStore.h"
#include "progress/menu/MainMenuController.h"
#include "progress/menu/MinigameRegistry.h"
#include "storage/DataLoader.h"
#include "text/I18N.h"

namespace player {

std::function<void(double)> PlayTimeServices::refillWaitObserver;

namespace {

constexpr int64_t kWeekSeconds = 604800;
constexpr int64_t kMinutesBetweenPauseUploads = 6;

std::string Text(const std::string& key) { return I18N::GetText(I18N(key)); }

// A save without a command id stands at the beginning of its chapter, which the log spells out.
std::string Described(const std::optional<std::string>& commandId) { return commandId ? *commandId : "(the start)"; }

}  // namespace

// The return type is deduced from the body, so this definition has to stand above the first use in
// the file.
template <class F>
auto PlayTimeServices::Guard(F f) const {
    return services_.lifetime().Guard(std::move(f));
}

// The finished action may be empty. It also runs when there is nothing to upload, so a caller can
// wait for it in every case; only an answer that arrives after the services' lifetime ended leaves
// it uncalled.
void PlayTimeServices::UploadSave(Action finished, bool showNetworkErrors) {
    auto finish = [finished] {
        if (finished) finished();
    };
    SaveDataStore* store = services_.saveStore();
    std::shared_ptr<SaveData> save = store ? store->Get() : nullptr;
    if (!save || !store->HasNickName() || !services_.uploadAllowed()) return finish();
    // Skips the request when the save matches what the server last accepted. Before the first
    // upload there is nothing to compare with and null is passed.
    if (save->Compare(lastUploadedSave_.get())) return finish();
    // The copy is taken as the save is sent: the live save moves on while the answer is on its way, and
    // what the server got is what later saves are compared with.
    std::shared_ptr<SaveData> sent = DeepCopy(*save);
    services_.progress().SaveGameProgress(
        save,
        Guard([this, sent, finish](std::shared_ptr<SaveData> stored) {
            // Looked up again rather than captured, because the store may have changed or gone
            // while the request was under way.
            SaveDataStore* current = services_.saveStore();
            if (stored && current && current->record) {
                // The server's copy becomes the local save; the engine plays on with its variables.
                bool folding = current->FoldsEngineVariables();
                current->record->data = stored;
                if (folding) current->PlaybackTookVariables();
                current->Save();
            }
            // Set for each accepted upload, even when the copy failed. In that case the comparison
            // keeps using the older copy, so the next call may upload the same save again.
            lastUploadTime_ = AppServices::UnixNow();
            if (sent) {
                lastUploadedSave_ = sent;
                platform::Log::Info("AppServices: uploaded the save at command " + Described(sent->commandId) +
                                    " of chapter " + sent->chapterId + " (episode " + sent->episodeId + ")");
            }
            finish();
        }),
        Guard([this, finish, showNetworkErrors](const std::string& message) {
            // The action is handed on with the message here, so it is up to ShowNetworkError when
            // the caller continues.
            if (showNetworkErrors) return services_.ShowNetworkError(message, finish);
            platform::Log::Warning("AppServices: the save was not uploaded: " + message);
            finish();
        }));
}

// Copies by writing the record to bytes and reading it back, so that no nested object is shared
// with the live save. Gives null on failure, and the upload goes ahead without a copy.
std::shared_ptr<SaveData> PlayTimeServices::DeepCopy(const SaveData& save) {
    try {
        auto bytes = DataLoader::SerializeRecord(&save, WriteOptions{false, Compression::None});
        if (bytes) return DataLoader::Deserialize<SaveData>(*bytes);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("AppServices: the save could not be copied: ") + e.what());
    }
    return nullptr;
}

void PlayTimeServices::ProcessApplicationPause(bool paused) {
    if (!services_.saveStore()) {
        CrashMetadata::SetSuspendState(paused ? "pn" : "");
        return;
    }
    // One value is set on entry and another on leaving, so crash data can tell whether the
    // handling of a pause or resume had finished.
    CrashMetadata::SetSuspendState(paused ? "ps" : "us");
    if (paused) {
        // Whole minutes since the last accepted upload; none yet counts as long ago.
        bool due = lastUploadTime_ == INT64_MIN ||
                   (AppServices::UnixNow() - lastUploadTime_) / 60 >= kMinutesBetweenPauseUploads;
        if (due) UploadSave(nullptr, false);
    } else {
        // The countdown may be out of date after time in the background, so it is rebuilt from a
        // fresh status. Only the timers change; the menu is not updated here.
        services_.progress().GetUserStatus(Guard([this](StatusPtr status) {
                                               if (status) UpdateRefillTimers(*status);
                                           }),
                                           [](const std::string& message) {
                                               platform::Log::Error("AppServices: no status after the resume: " +
                                                                    message);
                                           });
        MainMenuController* menu = services_.menu();
        // An engine that is already paused, for example by an open backlog, gets no ad, because
        // the ad's callback would resume it. That callback unpauses whatever result it is given.
        if (services_.hasPlayed() && !Engine::IsPaused() && menu)
            menu->ShowAd(BannerPosition::Back, [](bool) { Engine::SetPaused(false); });
    }
    if (MainMenuController* menu = services_.menu()) menu->appPaused = paused;
    CrashMetadata::SetSuspendState(paused ? "pe" : "");
}

void PlayTimeServices::ApplyStatus(const StatusPtr& status, Action done) {
    if (!status) return;
    MinigameRegistry::SetPoints(status->points);
    // Replaces any running countdown, so each new status restarts both the wait and the notice.
    UpdateRefillTimers(*status);
    if (MainMenuController* menu = services_.menu()) menu->UpdateUserStatus(*status, std::move(done));
}

void PlayTimeServices::UpdateRefillTimers(const PlayerStatus& status) {
    // At most one countdown runs at a time; a second one would send a second refill request.
    if (refillRoutine_.running()) platform::RoutineHost::StopRoutine(refillRoutine_);
    refillRoutine_ = {};
    // Zero or less means no refill is pending. A time already past still starts the routine, which
    // then skips its loop and asks for the refill at once.
    if (status.freeTicketTimestamp <= 0) return;
    ScheduleTicketRefillNotice(status.freeTicketTimestamp - AppServices::UnixNow());
    refillRoutine_ = platform::RoutineHost::StartRoutine(TicketUpdateRoutine(status.freeTicketTimestamp));
}

platform::Routine PlayTimeServices::TicketUpdateRoutine(int64_t refillAt) {
    for (;;) {
        // Worked out anew from the clock after each wait, so errors in the waits do not add up.
        int64_t remaining = refillAt - AppServices::UnixNow();
        if (remaining <= 0) break;
        // Long waits far from the refill, half a second near it: the request goes at most that late.
        double wait = remaining > 100 ? static_cast<double>(remaining / 10) : 0.5;
        if (refillWaitObserver) refillWaitObserver(wait);
        co_await platform::Wait::Seconds(wait);
    }
    // Cleared before the request, because its answer leads through ApplyStatus to
    // UpdateRefillTimers, which should find no countdown to stop and may start the next one.
    refillRoutine_ = {};
    services_.progress().RequestTicketRefill(Guard([this](bool, StatusPtr status) { ApplyStatus(status, nullptr); }),
                                             [](const std::string&) {});
}

void PlayTimeServices::ScheduleTicketRefillNotice(int64_t seconds) {
    // A refill due now or already past needs no notice; one scheduled earlier is left alone.
    if (seconds < 1) return;
    // Cancelled before the texts are checked, so a notice with an outdated time goes away even if
    // no new one can be written.
    LocalNotifications::Cancel(LocalNotifications::kFreeTicketId);
    if (!I18N::Has("TICKET_REFILL_TITLE") || !I18N::Has("TICKET_REFILL_MESSAGE")) return;
    // Clamped instead of cut off: 3000000000 seconds become 2147483647, where a plain cast would
    // not keep the value.
    int32_t delay = seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
    LocalNotifications::Schedule(LocalNotifications::kFreeTicketId, Text("TICKET_REFILL_MESSAGE"),
                                 Text("TICKET_REFILL_TITLE"), delay);
}

void PlayTimeServices::ScheduleWeekReminder() {
    // Each call restarts the week: called again on day 3, the reminder moves from day 7 to day 10.
    LocalNotifications::Cancel(LocalNotifications::kWeeklyReminderId);
    if (!I18N::Has("REMIND_USER_IN_A_WEEK_TITLE") || !I18N::Has("REMIND_USER_IN_A_WEEK")) return;
    LocalNotifications::Schedule(LocalNotifications::kWeeklyReminderId, Text("REMIND_USER_IN_A_WEEK"),
                                 Text("REMIND_USER_IN_A_WEEK_TITLE"), static_cast<int32_t>(kWeekSeconds));
}

}  // namespace player
