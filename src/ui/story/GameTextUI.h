#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "text/RichTextRuns.h"

namespace player {

// The dialogue box at the bottom of the story screen: a speaker name plate, the line revealed character by
// character (100 a second, tags kept and the unrevealed rest laid out invisibly so nothing moves), a ready
// marker, the auto-advance buttons, a close button, and a text-entry mode in which the box becomes an input
// field with a submit button. In the fixed-columns layout (`_textJp`, for Japanese) a line is broken at
// `_jpCharsPerLine` characters and the font sized so that many full-width characters fill a line.
class GameTextUI : public platform::Behaviour {
public:
    static constexpr float kRevealSpeed = 100.0f;  // characters per second

    GameTextUI() = default;
    GameTextUI(const GameTextUI& o);
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<GameTextUI>(*this); }
    void RemapReferences(const platform::CloneMap& map) override;

    platform::Ref<platform::ui::RectTransform> _speakerBox;
    platform::Ref<platform::ui::Image> _textBg;
    platform::Ref<platform::ui::Image> _textInputBg;
    platform::Ref<platform::ui::Image> _speakerBg;
    platform::Ref<platform::ui::Text> _speaker;
    platform::Ref<platform::ui::Text> _text;
    platform::Ref<platform::ui::Text> _textJp;
    platform::Ref<platform::ui::InputField> _textInput;
    platform::Ref<platform::ui::Text> _textInputPlaceholder;
    platform::Ref<platform::ui::Text> _submitLabel;  // holds a translation key
    int _jpCharsPerLine = 18;
    platform::Ref<platform::ui::RectTransform> _autoOnBtn;
    platform::Ref<platform::ui::RectTransform> _autoOffBtn;
    platform::Ref<platform::ui::RectTransform> _readyIcon;
    bool UseTypeAnimation = true;

    // Empty hides the name plate; spaces in a name do not break it.
    void SetSpeaker(const std::string& speaker);
    // Starts showing a line: typed out, shown whole, or (in text-entry mode) as the field's placeholder.
    void SetText(const std::string& text);
    // While typing: the whole line at once, and true; otherwise false.
    bool CompleteText();
    bool IsTyping() const { return revealing_.has_value(); }
    // Hiding a box that is shown finishes its line first.
    void SetTextBoxVisible(bool visible);
    void SetBackgroundAlpha(float alpha);
    float GetBackgroundAlpha() const { return backgroundAlpha_; }
    void SetReadyIcon(bool shown);
    void SetAutoButtons(bool on);
    void SetJapaneseLayout(bool on);
    bool IsJapaneseLayout() const;
    // With a callback the box takes typed text, which the submit button hands to it; none switches back.
    void SetInputMode(std::function<void(const std::string&)> onSubmit);
    bool inInputMode() const { return onSubmit_ != nullptr; }
    void FitSpeakerBox();

    // Button handlers.
    void OnAutoBtn();
    void OnCloseBtn();
    void OnSubmitBtn();

    // The element the line is shown in: `_text`, or `_textJp` in the fixed-columns layout.
    platform::ui::Text* activeText() const;
    // The plate width as first seen; shared by every box.
    static float defaultPlateWidth;

protected:
    void Start() override;
    void Update() override;

private:
    float referenceWidth_ = 0;
    float backgroundAlpha_ = 1;
    float revealClock_ = 0;
    std::optional<RichTextRuns> revealing_;
    platform::Ref<platform::ui::ContentSizeFitter> plateFitter_;
    platform::Ref<platform::ui::HorizontalLayoutGroup> plateLayout_;
    std::function<void(const std::string&)> onSubmit_;
};

}  // namespace player
