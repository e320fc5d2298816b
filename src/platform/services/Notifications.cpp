/*
 * Provides the current notification service, a null one that logs its calls, and a recorder for
 * tests. Current() returns the installed service, or the null one while none is set. The recorder
 * notes each call first, then throws if told to fail, and changes its channels or pending list
 * last, so a failed call shows in calls but leaves the rest as it was.
 */
#include "platform/services/Notifications.h"

#include <stdexcept>

#include "platform/services/Clock.h"
#include "platform/services/Log.h"

namespace platform {

namespace {

std::string FireTimeText(int64_t unixMs) {
    auto p = Clock::ToParts(unixMs);
    char text[32];
    // The usual four-digit year gives 23 characters, as in "2024-01-02 03:04:05 UTC", which fits
    // with its final null; snprintf would cut a longer text instead of overrunning the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return text;
}

class NullNotificationService final : public NotificationService {
public:
    void RegisterChannel(const NotificationChannel& channel) override {
        Log::Info("Notifications: channel " + channel.id);
    }
    void Send(const Notification& n, const std::string& channelId, int32_t id) override {
        Log::Info("Notifications: scheduled " + std::to_string(id) + " on " + channelId + " for " +
                  FireTimeText(n.fireTimeUnixMs) + ": " + n.title);
    }
    void Cancel(int32_t id) override { Log::Info("Notifications: cancelled " + std::to_string(id)); }
};

std::shared_ptr<NotificationService>& Installed() {
    static std::shared_ptr<NotificationService> service;
    return service;
}

}  // namespace

NotificationService& NotificationService::Current() {
    static NullNotificationService none;
    auto& installed = Installed();
    return installed ? *installed : none;
}

void NotificationService::SetCurrent(std::shared_ptr<NotificationService> service) { Installed() = std::move(service); }

void RecordingNotificationService::RegisterChannel(const NotificationChannel& channel) {
    calls.push_back("channel " + channel.id);
    if (failWith) throw std::runtime_error(*failWith);
    // Registering the same id again adds a second entry, unlike pending, which is keyed by id.
    channels.push_back(channel);
}

void RecordingNotificationService::Send(const Notification& notification, const std::string&, int32_t id) {
    calls.push_back("send " + std::to_string(id));
    if (failWith) throw std::runtime_error(*failWith);
    // Assigning by id replaces a notification already pending under it. The channel id is not
    // recorded.
    pending[id] = notification;
}

void RecordingNotificationService::Cancel(int32_t id) {
    calls.push_back("cancel " + std::to_string(id));
    if (failWith) throw std::runtime_error(*failWith);
    // Erasing an id that is not pending does nothing, so cancelling twice is harmless.
    pending.erase(id);
}

}  // namespace platform
