#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace player {

// The game settings screen: a slider per setting in its rows (a row's slider is its child "Slider" + the
// setting's name) and the text-animation toggle. It holds no settings: each control gets its value and
// a change handler from the menu logic, and reports only the player's own changes.
class GameSettingsUI : public platform::Behaviour {
public:
    enum class SliderID : int32_t { MainVolume = 0, TextBackgroundAlpha = 1, AutoModeSpeed = 2 };
    static std::string SliderName(SliderID id);

    platform::Ref<platform::ui::Text> _title;  // its text, and each row's "Label", are translation keys
    platform::Ref<platform::ui::RectTransform> _content;
    platform::Ref<platform::ui::Toggle> _textAnimation;

    void SetShown(bool shown);
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    // Every slider of that name takes the value (its previous handler hears of it), then only onChange.
    void SetSlider(SliderID id, float value, std::function<void(float)> onChange);
    // Sets the toggle without reporting it, then keeps onChange for the player's changes.
    void SetTextAnimation(bool on, std::function<void(bool)> onChange);
    void OnAnimationToggle(bool value);

protected:
    void Start() override;

private:
    bool localized_ = false;
    std::function<void(bool)> onTextAnimation_;
};

// The rows' captions (their children "Label") and the title, translated in place.
void LocalizeRows(platform::ui::Text* title, platform::ui::RectTransform* content);

}  // namespace player
