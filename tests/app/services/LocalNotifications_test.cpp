/*
 * Checks local notification scheduling and cancelling, first against a recording service that
 * keeps what it is handed, then with no service installed, where the log is the evidence.
 * LocalNotifications is driven through static calls and keeps state between them, so the fixture
 * resets it around each test, and the last test, which has no fixture, does so itself.
 */
#include <gtest/gtest.h>

#include "app/services/LocalNotifications.h"
#include "platform/services/Clock.h"
#include "platform/services/Log.h"
#include "platform/services/Notifications.h"

namespace {

using namespace player;

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this reset, a channel already set up by an earlier test would not be requested
        // again, and the channel expectations would depend on test order.
        LocalNotifications::Reset();
        platform::NotificationService::SetCurrent(service);
    }
    void TearDown() override {
        platform::NotificationService::SetCurrent(nullptr);
        LocalNotifications::Reset();
    }
    std::shared_ptr<platform::RecordingNotificationService> service =
        std::make_shared<platform::RecordingNotificationService>();
};

TEST_F(LocalNotificationsTest, TheSameIdReplacesAndCancelRemoves) {
    int64_t before = platform::Clock::UtcNowMilliseconds();
    LocalNotifications::Schedule(10001, "A free ticket waits", "Tickets", 60);
    LocalNotifications::Schedule(10001, "Your ticket is ready", "Tickets!", 120);
    LocalNotifications::Schedule(10002, "Come back", "Reminder", 7 * 24 * 3600);
    EXPECT_EQ(service->channels.size(), 1u);  // one channel per process
    EXPECT_EQ(service->channels[0].id, "default");
    EXPECT_EQ(service->channels[0].name, "Game");
    EXPECT_EQ(service->channels[0].description, " ");
    ASSERT_EQ(service->pending.size(), 2u);
    // This refers to the entry inside pending, so it must not be read after the Cancel below
    // removes that entry.
    const auto& n = service->pending.at(10001);
    EXPECT_EQ(n.body, "Your ticket is ready");  // the body comes first, then the title
    EXPECT_EQ(n.title, "Tickets!");
    EXPECT_EQ(n.smallIcon, "notification_small");
    EXPECT_EQ(n.largeIcon, "notification");
    EXPECT_FLOAT_EQ(n.colour.g, 0.86f);
    // The delay is in seconds and the fire time in milliseconds: 120 becomes 120000. Clock
    // readings from before and after scheduling bracket the result, so the test needs no fixed
    // clock.
    EXPECT_GE(n.fireTimeUnixMs, before + 120000);
    EXPECT_LE(n.fireTimeUnixMs, platform::Clock::UtcNowMilliseconds() + 120000);

    LocalNotifications::Cancel(10001);
    LocalNotifications::Cancel(4242);  // nothing pending under it: nothing visible
    EXPECT_EQ(service->pending.size(), 1u);
    EXPECT_TRUE(service->pending.count(10002));
}

TEST_F(LocalNotificationsTest, PlatformFailuresAreLoggedAndAFailedChannelIsNotTriedAgain) {
    platform::LogCapture log;
    service->failWith = "no notification permission";
    LocalNotifications::Schedule(10001, "b", "t", 5);
    LocalNotifications::Schedule(10001, "b", "t", 5);
    LocalNotifications::Cancel(10001);
    // Two schedules and a cancel reach the service as three calls: the channel is requested once,
    // and only one schedule gets as far as a send. Each call fails, hence three error lines.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"channel default", "send 10001", "cancel 10001"}));
    EXPECT_EQ(log.Lines(platform::LogLevel::Error).size(), 3u);
    EXPECT_TRUE(log.HasLine("no notification permission"));
}

TEST(LocalNotificationsNull, TheNullBackEndLogsEachScheduleWithItsFireTime) {
    LocalNotifications::Reset();
    platform::LogCapture log;
    LocalNotifications::Schedule(10002, "Come back", "Reminder", 3600);
    LocalNotifications::Cancel(10002);
    EXPECT_TRUE(log.Contains("scheduled 10002 on default for "));
    EXPECT_TRUE(log.Contains(" UTC: Reminder"));
    EXPECT_TRUE(log.HasLine("Notifications: cancelled 10002"));
    LocalNotifications::Reset();
}

}  // namespace
