/*
 * Sends local notices through the platform's notification service, with the id of the registered
 * channel as its one piece of state. An empty id makes the next Schedule register the channel
 * first, while Cancel does not touch it.
 */
#include "app/services/LocalNotifications.h"

#include "platform/services/Clock.h"
#include "platform/services/Log.h"
#include "platform/services/Notifications.h"

namespace player {

namespace {

// Built on first use, so it does not depend on the order in which other statics are set up.
std::string& Channel() {
    static std::string id;
    return id;
}

}  // namespace

const std::string& LocalNotifications::channelId() { return Channel(); }

void LocalNotifications::Reset() { Channel().clear(); }

void LocalNotifications::Schedule(int32_t id, const std::string& body, const std::string& title, int32_t delaySeconds) {
    auto& service = platform::NotificationService::Current();
    if (Channel().empty()) {
        platform::NotificationChannel channel{"default", "Game", " ", 3};
        Channel() = channel.id;  // kept before registering: a failed registration is not tried again
        try {
            service.RegisterChannel(channel);
        } catch (const std::exception& e) {
            platform::Log::Error(e.what());
            // Only the notice that met the failed registration is dropped; later ones find the id
            // kept and go straight to sending.
            return;
        }
    }
    platform::Notification notification;
    try {
        notification.title = title;
        notification.body = body;
        notification.smallIcon = "notification_small";
        notification.colour = {0.0f, 0.86f, 1.0f, 1.0f};
        notification.largeIcon = "notification";
        // Widened before multiplying: a delay of 2592000 seconds gives 2592000000 ms, which does
        // not fit in 32 bits.
        notification.fireTimeUnixMs = platform::Clock::UtcNowMilliseconds() + int64_t{delaySeconds} * 1000;
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        return;
    }
    try {
        service.Send(notification, Channel(), id);
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
    }
}

void LocalNotifications::Cancel(int32_t id) {
    try {
        platform::NotificationService::Current().Cancel(id);
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
    }
}

}  // namespace player
