#pragma once

// Stand-in for the phone's local-notification service: channels, notifications with explicit ids that the
// system shows at their fire time, and cancelling by id. The null back end (the default) logs each
// schedule with its fire time and each cancel; no notice can be shown after the player has left. The
// recorder keeps the pending notifications for tests and can be made to fail.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int32_t importance = 3;  // the service's default importance
};

struct Colour4 {
    float r = 0, g = 0, b = 0, a = 1;
};

struct Notification {
    std::string title;
    std::string body;
    std::string smallIcon;
    std::string largeIcon;
    Colour4 colour;
    int64_t fireTimeUnixMs = 0;  // when the system shows it
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // A notification with an id already pending replaces it.
    virtual void Send(const Notification& notification, const std::string& channelId, int32_t id) = 0;
    virtual void Cancel(int32_t id) = 0;

    static NotificationService& Current();
    static void SetCurrent(std::shared_ptr<NotificationService> service);  // none: the null back end
};

class RecordingNotificationService final : public NotificationService {
public:
    void RegisterChannel(const NotificationChannel& channel) override;
    void Send(const Notification& notification, const std::string& channelId, int32_t id) override;
    void Cancel(int32_t id) override;

    std::vector<NotificationChannel> channels;
    std::map<int32_t, Notification> pending;
    std::vector<std::string> calls;         // "channel <id>", "send <id>", "cancel <id>"
    std::optional<std::string> failWith;    // every call throws std::runtime_error with this message
};

}  // namespace platform
