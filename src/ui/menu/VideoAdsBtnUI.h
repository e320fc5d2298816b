#pragma once

#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "ui/CountdownLabelUI.h"

namespace player {

// The button asking for a rewarded video: ready, or locked with the cool-down's time left. Presses count
// only when no cool-down runs; one that was never set counts as over.
class VideoAdsBtnUI : public platform::Behaviour {
public:
    platform::Ref<platform::Object> _on;   // the ready look
    platform::Ref<platform::Object> _off;  // the locked look, holding the countdown
    platform::Ref<CountdownLabelUI> _counter;
    std::function<void()> onPressed;

    void SetVisible(bool visible) { object()->SetActive(visible); }
    // The cool-down ends `seconds` from now; at or below 0 the button is ready at once.
    void SetTimer(int seconds);
    void OnPressed();
};

}  // namespace player
