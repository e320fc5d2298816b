#include "ui/CountdownLabelUI.h"

#include <gtest/gtest.h>

#include "platform/services/Clock.h"
#include "platform/WorldFixture.h"

namespace player {
namespace {

using platform::ui::Text;

class CountdownTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        clock = platform::Clock::UseManual(1'700'000'000'000);
        auto* o = platform::Object::Create("Counter");
        label = platform::Object::Create("Text", o)->AddComponent<Text>();
        counter = o->AddComponent<CountdownLabelUI>();
        counter->_text = label;
        counter->onFinished = [this] { ++finished; };
    }
    void TearDown() override {
        WorldTest::TearDown();
        platform::Clock::Reset();
    }
    // Moves the clock and the game time on together, half a second per frame.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.5) {
            clock->Advance(500);
            Frames(1, 0.5f);
        }
    }
    bool shown() const { return label->object()->activeSelf(); }

    std::shared_ptr<platform::ManualClock> clock;
    Text* label = nullptr;
    CountdownLabelUI* counter = nullptr;
    int finished = 0;
};

TEST_F(CountdownTest, ShowsHoursMinutesAndSecondsWithoutDays) {
    struct Case {
        int seconds;
        std::string text;
    };
    for (Case c : {Case{3661, "01:01:01"}, Case{90000, "01:00:00"}, Case{59, "00:00:59"}, Case{86399, "23:59:59"}}) {
        counter->SetTimer(c.seconds);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_TRUE(shown());
    }
    EXPECT_EQ(CountdownLabelUI::Format(-5), "00:00:00");
    EXPECT_EQ(CountdownLabelUI::NowSeconds(), 1'700'000'000 + 62'135'596'800);
}

TEST_F(CountdownTest, CountsDownHidesAndFinishesOnce) {
    counter->SetTimer(3);
    Run(1);
    EXPECT_EQ(label->text(), "00:00:02");
    Run(2);
    EXPECT_EQ(label->text(), "00:00:00");
    EXPECT_EQ(finished, 0);  // shown as zero until the next refresh
    Run(0.5);
    EXPECT_FALSE(shown());
    EXPECT_EQ(finished, 1);
    Run(5);
    EXPECT_EQ(finished, 1);

    // Set again while running: one countdown, finished once at the new end.
    counter->SetTimer(10);
    Run(2);
    counter->SetTimer(2);
    Run(4);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(platform::World::routineCount(), 0);

    // No time or time past: hidden at once, nothing finished.
    for (int s : {0, -30}) {
        counter->SetTimer(s);
        EXPECT_FALSE(shown());
    }
    Run(2);
    EXPECT_EQ(finished, 2);
}

TEST_F(CountdownTest, KeepsTheEndWhileInactiveAndAnUnsetEndIsNoTime) {
    EXPECT_EQ(counter->RemainingSeconds(), 0);  // never set: no time left, not a long countdown
    counter->UpdateTimer();
    EXPECT_FALSE(shown());
    counter->object()->SetActive(false);
    counter->SetTimer(60);
    Run(10);
    counter->object()->SetActive(true);  // counts from the stored end
    EXPECT_EQ(label->text(), "00:00:50");
    EXPECT_TRUE(shown());
    counter->object()->SetActive(false);
    Run(70);
    counter->object()->SetActive(true);  // the end passed meanwhile: hidden, nothing finished
    EXPECT_FALSE(shown());
    EXPECT_EQ(finished, 0);
    // An end far off stays within 32 bits.
    counter->SetTimer(2'000'000'000);
    clock->Advance(-2'000'000'000'000LL);
    EXPECT_EQ(counter->RemainingSeconds(), 2147483647);
}

}  // namespace
}  // namespace player
