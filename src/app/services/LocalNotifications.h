#pragma once

#include <cstdint>
#include <string>

namespace player {

// Schedules and cancels the notices the system shows later (the free ticket, the weekly reminder) on the
// platform's notification service, on the channel "default", registered once per process before the first
// notice. A later notice or cancel with the same id replaces or removes it. Nothing leaves either operation:
// every platform failure goes to the error log.
class LocalNotifications {
public:
    static constexpr int32_t kFreeTicketId = 10001;
    static constexpr int32_t kWeeklyReminderId = 10002;

    // Body first, then title.
    static void Schedule(int32_t id, const std::string& body, const std::string& title, int32_t delaySeconds);
    static void Cancel(int32_t id);

    static const std::string& channelId();  // empty until the channel was registered (or tried)
    static void Reset();                    // tests: no channel yet
};

}  // namespace player
