#pragma once

#include <functional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform::ui {

// A single-line text entry. A click focuses it; while focused it takes the text typed each frame (the
// platform's composed text), the arrow, Home, End, Backspace and Delete keys, and Ctrl+V; Return ends the
// edit (onEndEdit, onSubmit), and so does focus moving elsewhere. Each typed character passes the
// validation and onValidateInput (which returns the character, possibly changed, or 0 to refuse it) and
// the character limit, counted in code points, which also cuts text set by code. The placeholder shows
// while the text is empty; a caret blinks at the insertion point while focused.
class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class CharacterValidation : int32_t { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3 };
    using Validator = std::function<char32_t(const std::string& text, int position, char32_t added)>;

    InputField() = default;
    InputField(const InputField& other);
    Component* Clone(Object& target) const override { return target.AddComponent<InputField>(*this); }
    void RemapReferences(const CloneMap& map) override;

    const std::string& text() const { return text_; }
    // Line breaks and tabs are dropped and the limit applied; reports a change.
    void SetText(std::string text) { SetTextInternal(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { SetTextInternal(std::move(text), false); }
    int characterLimit() const { return limit_; }
    void SetCharacterLimit(int limit);
    CharacterValidation characterValidation() const { return validation_; }
    void SetCharacterValidation(CharacterValidation v) { validation_ = v; }
    const Validator& onValidateInput() const { return validator_; }
    void SetOnValidateInput(Validator v) { validator_ = std::move(v); }
    Text* textComponent() const { return textComponent_.get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void SetPlaceholder(Graphic* g);
    Color caretColor() const { return caretColor_; }
    void SetCaretColor(Color c) { caretColor_ = c; }
    float caretBlinkRate() const { return blinkRate_; }
    void SetCaretBlinkRate(float r) { blinkRate_ = r; }

    UIEvent<std::string>& onValueChanged() { return onValueChanged_; }
    UIEvent<std::string>& onEndEdit() { return onEndEdit_; }
    UIEvent<std::string>& onSubmit() { return onSubmit_; }

    bool isFocused() const { return focused_; }
    int caretPosition() const { return caret_; }  // in code points
    void SetCaretPosition(int position);
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void SetTextInternal(std::string text, bool notify);
    void Insert(std::u32string_view typed);
    bool Accepts(char32_t& c, const std::u32string& current, int position) const;
    void Changed(bool notify);
    void UpdateLabel();
    void UpdateCaret();

    std::string text_;
    int limit_ = 0;
    CharacterValidation validation_ = CharacterValidation::None;
    Validator validator_;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Color caretColor_{0.196f, 0.196f, 0.196f, 1};
    float blinkRate_ = 0.85f;
    UIEvent<std::string> onValueChanged_, onEndEdit_, onSubmit_;

    bool focused_ = false;
    int caret_ = 0;
    double focusTime_ = 0;
    Ref<Image> caretImage_;
};

}  // namespace platform::ui
