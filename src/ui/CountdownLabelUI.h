#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace player {

// Time left until an end moment, shown as hours:minutes:seconds and refreshed twice a second; hidden when
// the time is up, and then the finish action runs. The end is kept as an absolute time in whole seconds,
// so the countdown stays right while the label is hidden, disabled or the app is in the background.
class CountdownLabelUI : public platform::Behaviour {
public:
    CountdownLabelUI() = default;
    CountdownLabelUI(const CountdownLabelUI& o) : Behaviour(o), _text(o._text), endSeconds_(o.endSeconds_) {}
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<CountdownLabelUI>(*this);
    }
    void RemapReferences(const platform::CloneMap& map) override { map(_text); }

    platform::Ref<platform::ui::Text> _text;
    std::function<void()> onFinished;

    // Seconds since 0001-01-01 00:00 UTC, of the engine's clock.
    static int64_t NowSeconds();
    // The end `seconds` from now; restarts the display.
    void SetTimer(int seconds);
    // Seconds left, negative once past; 0 while no end was set. Kept within 32 bits.
    int RemainingSeconds() const;
    void UpdateTimer();
    int64_t endSeconds() const { return endSeconds_; }
    // "HH:MM:SS" of a span, the hours without whole days; a span below zero shows as zero.
    static std::string Format(int seconds);

protected:
    void OnEnable() override { UpdateTimer(); }

private:
    platform::Routine Countdown();

    int64_t endSeconds_ = 0;
    int timeLeft_ = 0;
};

}  // namespace player
