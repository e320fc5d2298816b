/*
 * Connects the settings controls to handlers supplied from outside. Sliders are found by name
 * among the children of the content's rows, while the toggle reports through OnAnimationToggle to
 * one stored handler. Both setters arrange their steps so that setting a value does not reach the
 * new handler.
 */
#include "ui/menu/GameSettingsUI.h"

#include <array>

#include "platform/ui/Slider.h"
#include "text/I18N.h"

namespace player {

namespace {

platform::Object* DirectChild(platform::Object* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (platform::Object* child : parent->children())
        if (child->name() == name) return child;
    return nullptr;
}

}  // namespace

std::string GameSettingsUI::SliderName(SliderID id) {
    static constexpr std::array<const char*, 3> kNames{"MainVolume", "TextBackgroundAlpha", "AutoModeSpeed"};
    auto index = static_cast<size_t>(id);
    // A negative id turns into a huge index, so it also falls through to its number as text, as 7
    // would.
    return index < kNames.size() ? kNames[index] : std::to_string(static_cast<int32_t>(id));
}

void LocalizeRows(platform::ui::Text* title, platform::ui::RectTransform* content) {
    I18N::Register(title);
    if (!content) return;
    for (platform::Object* row : content->object()->children())
        if (platform::Object* label = DirectChild(row, "Label")) I18N::Register(label->GetComponent<platform::ui::Text>());
}

void GameSettingsUI::SetShown(bool shown) {
    if (shown) Localize();
    object()->SetActive(shown);
}

void GameSettingsUI::SetSlider(SliderID id, float value, std::function<void(float)> onChange) {
    platform::ui::RectTransform* content = _content.get();
    if (!content) return;
    // AutoModeSpeed, for example, looks for "SliderAutoModeSpeed".
    const std::string name = "Slider" + SliderName(id);
    for (platform::Object* row : content->object()->children()) {
        for (platform::Object* child : row->children()) {
            if (child->name() != name) continue;
            auto* slider = child->GetComponent<platform::ui::Slider>();
            if (!slider) continue;
            slider->SetValue(value);
            slider->onValueChanged().RemoveAllListeners();
            // Added after the value is set, so onChange doesn't hear of its own starting value. It
            // is passed without a move because a further matching slider needs it too.
            slider->onValueChanged().AddListener(onChange);
        }
    }
}

void GameSettingsUI::SetTextAnimation(bool on, std::function<void(bool)> onChange) {
    // Cleared first, so a callback caused by SetIsOn finds no handler and reports nothing.
    onTextAnimation_ = nullptr;
    if (platform::ui::Toggle* toggle = _textAnimation.get()) toggle->SetIsOn(on);
    onTextAnimation_ = std::move(onChange);
}

void GameSettingsUI::OnAnimationToggle(bool value) {
    if (!object()->activeInHierarchy() || !onTextAnimation_) return;
    // Runs a copy, since the handler may call SetTextAnimation and replace the stored one while it
    // is running.
    auto handler = onTextAnimation_;
    handler(value);
}

void GameSettingsUI::Localize() {
    if (localized_) return;
    localized_ = true;
    LocalizeRows(_title.get(), _content.get());
}

void GameSettingsUI::Start() { Localize(); }

}  // namespace player
