/*
 * Switches the video button between its ready and locked looks and ignores presses while the
 * countdown runs.
 */
#include "ui/menu/VideoAdsBtnUI.h"

namespace player {

void VideoAdsBtnUI::SetTimer(int seconds) {
    if (CountdownLabelUI* counter = _counter.get()) {
        counter->SetTimer(seconds);
        // The callback holds the ready look's reference, not this button, and checks it when the
        // countdown ends.
        platform::Ref<platform::Object> on = _on;
        counter->onFinished = [on] {
            if (platform::Object* o = on.get()) o->SetActive(true);
        };
    }
    if (platform::Object* on = _on.get()) on->SetActive(seconds < 1);
    if (platform::Object* off = _off.get()) off->SetActive(seconds > 0);
}

void VideoAdsBtnUI::OnPressed() {
    CountdownLabelUI* counter = _counter.get();
    if (counter && counter->RemainingSeconds() > 0) return;
    if (auto action = onPressed) action();
}

}  // namespace player
