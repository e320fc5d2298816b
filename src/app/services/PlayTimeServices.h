#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Routine.h"
#include "progress/ProgressStore.h"
#include "progress/ProgressTypes.h"

namespace player {

class AppServices;
struct SaveData;

// What the app services do while a story plays: the save's upload (on the story's saving points, a season
// change, and when the app is paused and the last upload is a while ago), the app's pause and resume, a
// new player status with the free-ticket countdown and its notice, and the weekly reminder. One per app
// services, which reach it through their own operations of the same names. Main thread only.
class PlayTimeServices {
public:
    using Action = std::function<void()>;
    using StatusPtr = ProgressStore::StatusPtr;

    explicit PlayTimeServices(AppServices& services) : services_(services) {}

    void UploadSave(Action finished, bool showNetworkErrors);
    void ProcessApplicationPause(bool paused);
    void ApplyStatus(const StatusPtr& status, Action done);
    void UpdateRefillTimers(const PlayerStatus& status);
    void ScheduleTicketRefillNotice(int64_t seconds);
    void ScheduleWeekReminder();

    // Hears every wait of the ticket routine, in seconds (tests).
    static std::function<void(double seconds)> refillWaitObserver;

private:
    // A callback that runs only while the app services live.
    template <class F>
    auto Guard(F f) const;
    platform::Routine TicketUpdateRoutine(int64_t refillAt);
    static std::shared_ptr<SaveData> DeepCopy(const SaveData& save);

    AppServices& services_;
    std::shared_ptr<SaveData> lastUploadedSave_;
    int64_t lastUploadTime_ = INT64_MIN;  // Unix seconds of the last accepted upload; the minimum until then
    platform::RoutineHandle refillRoutine_;
};

}  // namespace player
