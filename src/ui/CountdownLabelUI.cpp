/*
 * Drives the label with a single routine that reads the clock afresh at each step, so late or
 * missed waits add no drift.
 */
#include "ui/CountdownLabelUI.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/services/Clock.h"

namespace player {

namespace {
constexpr int64_t kUnixEpochInSeconds = 62135596800;  // 0001-01-01 to 1970-01-01
}

int64_t CountdownLabelUI::NowSeconds() { return platform::Clock::UtcNowSeconds() + kUnixEpochInSeconds; }

void CountdownLabelUI::SetTimer(int seconds) {
    endSeconds_ = NowSeconds() + seconds;
    UpdateTimer();
}

int CountdownLabelUI::RemainingSeconds() const {
    // An end never set is no time left; the difference is taken in 64 bits and kept within 32.
    if (endSeconds_ == 0) return 0;
    int64_t left = endSeconds_ - NowSeconds();
    return static_cast<int>(std::clamp<int64_t>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string CountdownLabelUI::Format(int seconds) {
    int s = std::max(0, seconds);
    char buf[16];
    // Hours wrap at a day: 90000 seconds show as 01:00:00.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (s / 3600) % 24, (s / 60) % 60, s % 60);
    return buf;
}

void CountdownLabelUI::UpdateTimer() {
    if (!object()->activeInHierarchy()) return;
    // Without this a second SetTimer would leave two routines running, each calling the finish
    // action.
    StopAllRoutines();
    timeLeft_ = RemainingSeconds();
    if (platform::ui::Text* t = _text.get()) t->object()->SetActive(timeLeft_ > 0);
    // An end already past only hides the text; the finish action is called from the routine alone.
    if (timeLeft_ > 0) StartRoutine(Countdown());
}

platform::Routine CountdownLabelUI::Countdown() {
    while (true) {
        // Tested before the refresh, so 00:00:00 stays visible for one wait before the text is
        // hidden.
        if (timeLeft_ <= 0) {
            if (platform::ui::Text* t = _text.get()) t->object()->SetActive(false);
            // The copy stays alive even if the action replaces onFinished.
            if (auto finished = onFinished) finished();
            co_return;
        }
        timeLeft_ = RemainingSeconds();
        if (platform::ui::Text* t = _text.get()) t->SetText(Format(timeLeft_));
        co_await platform::Wait::Seconds(0.5);
    }
}

}  // namespace player
