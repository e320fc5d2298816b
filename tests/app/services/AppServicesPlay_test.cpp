// The play-side steps against the story server, on a manual clock: uploads when the app is paused, the
// ticket countdown with its notice, the weekly reminder, and the backlog file of each episode.
#include "app/services/AppServicesFixture.h"

#include "app/services/LocalNotifications.h"
#include "app/services/PlayTimeServices.h"
#include "data/SaveData.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Time.h"
#include "platform/services/Notifications.h"
#include "progress/SaveDataStore.h"
#include "storage/LocalStorage.h"

namespace apptest {
namespace {

using player::SaveData;

constexpr int64_t kStart = 1'800'000'000;  // Unix seconds of the manual clock's start

class AppServicesPlayTest : public AppServicesTest {
protected:
    void SetUp() override {
        AppServicesTest::SetUp();
        clock = platform::Clock::UseManual(kStart * 1000);
        notifications = std::make_shared<platform::RecordingNotificationService>();
        platform::NotificationService::SetCurrent(notifications);
        player::LocalNotifications::Reset();
    }
    void TearDown() override {
        player::PlayTimeServices::refillWaitObserver = nullptr;
        AppServicesTest::TearDown();
        platform::NotificationService::SetCurrent(nullptr);
        player::LocalNotifications::Reset();
    }

    // Signed in, the local save loaded and its episode picked, and Play started: it allows uploads before
    // it loads the chapter (whose scene file this story lacks, so it stops at its dialog).
    void StartPlaying() {
        MakeApp();
        SettleLanguage();
        bool done = false;
        app->Login(app->applicationId(), [&](std::shared_ptr<player::Drama> d, player::ServerConstants, player::LoginData,
                                              AppServices::StatusPtr s) {
            drama = d;
            status = s;
            done = true;
        });
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done; }));
        std::shared_ptr<player::WebResourceProvider> provider;
        app->SetupResourcesProvider(drama->package, [&](std::shared_ptr<player::WebResourceProvider> p) { provider = p; });
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return provider != nullptr; }));
        app->LoadSaveStore(status->userId, std::string("English"));
        std::shared_ptr<SaveData> save;
        app->SetupSeasons(drama, [&](std::shared_ptr<SaveData> s) { save = s; });
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return save != nullptr; }));
        EXPECT_FALSE(app->uploadAllowed());
        app->Play(provider, drama, std::string("English"));
        EXPECT_TRUE(app->uploadAllowed());
        ASSERT_TRUE(WaitForDialog());
        save->nickName = "Wren";
    }
    // Pauses the app at `minutes` after the start, with the save moved on to `command` first; whether the
    // pause sent the save.
    bool PauseUploads(int64_t minutes, const std::string& command) {
        clock->Set((kStart + minutes * 60) * 1000);
        app->saveStore()->Get()->commandId = command;
        size_t before = CountCommand("050004");
        app->ProcessApplicationPause(true);
        testsupport::PumpFramesFor(0.3);
        app->ProcessApplicationPause(false);
        testsupport::PumpFramesFor(0.3);
        return CountCommand("050004") > before;
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<platform::RecordingNotificationService> notifications;
    std::shared_ptr<player::Drama> drama;
    AppServices::StatusPtr status;
};

// Six whole minutes after the last accepted upload a pause uploads again, however many hours have passed.
TEST_F(AppServicesPlayTest, APauseUploadsOnceSixMinutesHavePassedSinceTheLastUpload) {
    StartStory();
    StartPlaying();
    struct Case {
        int64_t minutes;  // after the start
        bool uploads;
    } cases[] = {
        {0, true},   // the first pause of the process
        {5, false},  // 5 minutes after that upload
        {7, true},   // 7 minutes after it
        {72, true},  // 65 minutes after the last one
        {72, false}, // at once again
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string command = "cmd" + std::to_string(++n);
        EXPECT_EQ(PauseUploads(c.minutes, command), c.uploads) << "at minute " << c.minutes;
    }
    // The change held back goes with the next due pause; an unchanged save is not sent again.
    EXPECT_TRUE(PauseUploads(200, "cmd5"));
    EXPECT_FALSE(PauseUploads(300, "cmd5"));
    EXPECT_EQ(app->saveStore()->Get()->commandId, "cmd5");
}

// With a free ticket 1,000 s away the countdown waits a tenth of what is left, then half a second in the
// last 100 s, asks for the ticket once it is due and shows the new status; its notice says when.
TEST_F(AppServicesPlayTest, TheTicketCountdownShrinksItsWaitsThenAsksForTheTicket) {
    StartStory();
    StartPlaying();
    player::I18N::SetI18N(player::I18N::Table{{"TICKET_REFILL_TITLE", "A free ticket"},
                                              {"TICKET_REFILL_MESSAGE", "Your ticket is ready."}});
    std::vector<double> waits;
    player::PlayTimeServices::refillWaitObserver = [&](double s) { waits.push_back(s); };
    size_t refills = CountCommand("050011");

    player::PlayerStatus none;
    app->UpdateRefillTimers(none);
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(notifications->pending.empty());

    player::PlayerStatus due;
    due.freeTicketTimestamp = static_cast<int32_t>(kStart + 1000);
    app->UpdateRefillTimers(due);
    ASSERT_EQ(notifications->pending.count(player::LocalNotifications::kFreeTicketId), 1u);
    const auto& notice = notifications->pending.at(player::LocalNotifications::kFreeTicketId);
    EXPECT_EQ(notice.title, "A free ticket");
    EXPECT_EQ(notice.body, "Your ticket is ready.");
    EXPECT_EQ(notice.fireTimeUnixMs, (kStart + 1000) * 1000);

    // The clock and the frames move together, one frame a wait (a hair longer, so the wait is over).
    float maxDelta = platform::Time::maximumDeltaTime();
    platform::Time::SetMaximumDeltaTime(1000);
    for (int frame = 0; frame < 400 && CountCommand("050011") == refills; ++frame) {
        double wait = waits.empty() ? 0.5 : waits.back();
        size_t seen = waits.size();
        clock->Advance(static_cast<int64_t>(wait * 1000));
        platform::HeadlessDriver::Step(static_cast<float>(wait) + 0.001f);
        if (waits.size() == seen) break;  // the countdown is over: the request is on its way
    }
    platform::Time::SetMaximumDeltaTime(maxDelta);
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return CountCommand("050011") > refills; }));
    ASSERT_GE(waits.size(), 5u);
    EXPECT_EQ(std::vector<double>(waits.begin(), waits.begin() + 4), (std::vector<double>{100, 90, 81, 72}));
    EXPECT_EQ(waits.back(), 0.5);
    size_t halfSeconds = static_cast<size_t>(std::count(waits.begin(), waits.end(), 0.5));
    EXPECT_GE(halfSeconds, 180u);  // the last 100 s or so, polled every half second
    EXPECT_LE(halfSeconds, 201u);
    EXPECT_EQ(CountCommand("050011"), refills + 1);
    // A second status replaces the countdown: one routine at a time, and a refill time already past
    // leaves the notice alone.
    waits.clear();
    player::PlayerStatus past;
    past.freeTicketTimestamp = static_cast<int32_t>(clock->UnixMilliseconds() / 1000 - 5);
    size_t calls = notifications->calls.size();
    app->UpdateRefillTimers(past);
    EXPECT_EQ(notifications->calls.size(), calls);
}

// The weekly reminder moves to seven days after each call and needs both of its texts.
TEST_F(AppServicesPlayTest, TheWeekReminderMovesWithEachLoginAndNeedsItsTexts) {
    MakeApp();
    app->ScheduleWeekReminder();
    EXPECT_TRUE(notifications->pending.empty());
    player::I18N::SetI18N(player::I18N::Table{{"REMIND_USER_IN_A_WEEK_TITLE", "We miss you"},
                                              {"REMIND_USER_IN_A_WEEK", "The story goes on."}});
    app->ScheduleWeekReminder();
    clock->Advance(3600 * 1000);
    app->ScheduleWeekReminder();
    ASSERT_EQ(notifications->pending.count(player::LocalNotifications::kWeeklyReminderId), 1u);
    const auto& notice = notifications->pending.at(player::LocalNotifications::kWeeklyReminderId);
    EXPECT_EQ(notice.title, "We miss you");
    EXPECT_EQ(notice.body, "The story goes on.");
    EXPECT_EQ(notice.fireTimeUnixMs, (kStart + 3600 + 604800) * 1000);
}

TEST(AppServicesBacklog, EachEpisodeHasItsOwnFile) {
    auto drama = player::FromJsonText<player::Drama>(
        R"({"id": "tale", "episodes": [{"id": "ep1", "chapters": []}, {"id": "ep2", "chapters": []},
                                         {"id": "ep3", "chapters": []}]})");
    ASSERT_TRUE(drama);
    const std::pair<const char*, const char*> cases[] = {
        {"ep1", "English/backlog"}, {"ep2", "English/backlog2"}, {"ep3", "English/backlog3"}, {"gone", "English/backlog0"}};
    for (auto [episode, file] : cases) EXPECT_EQ(AppServices::BacklogFileName(*drama, "English", episode), file) << episode;

    // A language kept as it stands wherever that is a name local storage holds; past that, in the save's
    // folder for it (a title too long for a file name would otherwise keep no backlog at all).
    const std::string tooLong(300, 'x');
    const std::pair<std::string, std::string> languages[] = {
        {"中文/繁體", "中文/繁體/backlog2"},
        {"100%", "100%/backlog2"},
        {"", "%/backlog2"},
        {"..", "%2E%2E/backlog2"},
        {tooLong, player::SaveDataStore::FolderForTitle(tooLong) + "/backlog2"},
    };
    for (const auto& [language, file] : languages) {
        EXPECT_EQ(AppServices::BacklogFileName(*drama, language, "ep2"), file) << language;
        EXPECT_FALSE(player::LocalStorage::FullPath(file).empty()) << language;
    }
}

}  // namespace
}  // namespace apptest
