/*
 * Keeps a single line of UTF-8 text and edits it from the keyboard while the field has focus. A
 * click gives focus and selects the field; losing the selection or pressing Return ends the edit.
 * LateUpdate applies the frame's keys, and changes to the text pass through Changed, which
 * refreshes the label before telling listeners. The caret counts code points, not bytes, so the
 * text is decoded before it is indexed.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Clipboard.h"
#include "platform/text/Unicode.h"

namespace platform::ui {

// Focus, caret position and caret image are left out: they belong to a running edit, and a copied
// image reference would have two fields moving one caret.
InputField::InputField(const InputField& o)
    : Selectable(o), text_(o.text_), limit_(o.limit_), validation_(o.validation_), validator_(o.validator_),
      textComponent_(o.textComponent_), placeholder_(o.placeholder_), caretColor_(o.caretColor_), blinkRate_(o.blinkRate_),
      onValueChanged_(o.onValueChanged_), onEndEdit_(o.onEndEdit_), onSubmit_(o.onSubmit_) {}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map(textComponent_);
    map(placeholder_);
    onValueChanged_.Remap(map);
    onEndEdit_.Remap(map);
    onSubmit_.Remap(map);
}

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    if (t) t->SetSupportRichText(false);  // typed angle brackets are text
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) {
    // A negative limit becomes 0, which means no limit. Setting the text again cuts what is
    // already too long and reports the change.
    limit_ = std::max(0, limit);
    SetTextInternal(text_, true);
}

void InputField::SetTextInternal(std::string text, bool notify) {
    std::u32string chars = DecodeUtf8(text);
    // Removed before the cut, so line breaks and tabs use up none of the limit. The character
    // validation is not applied here, only to what goes through Insert.
    std::erase_if(chars, [](char32_t c) { return c == U'\n' || c == U'\r' || c == U'\t'; });
    if (limit_ > 0 && chars.size() > static_cast<size_t>(limit_)) chars.resize(static_cast<size_t>(limit_));
    std::string clean = EncodeUtf8(chars);
    // Done before the label is refreshed, since that places the caret by this index in the new
    // text.
    caret_ = std::min(caret_, static_cast<int>(chars.size()));
    // Compared after cleaning: setting "ab" plus a line break over "ab" raises no event.
    if (clean == text_) {
        UpdateLabel();
        return;
    }
    text_ = std::move(clean);
    Changed(notify);
}

void InputField::Changed(bool notify) {
    UpdateLabel();
    if (notify) onValueChanged_.Invoke(text_);
}

bool InputField::Accepts(char32_t& c, const std::u32string& current, int position) const {
    switch (validation_) {
        case CharacterValidation::None: break;
        case CharacterValidation::Integer:
            // A minus goes in only at the very start and only once: typed at the front of "5" it
            // gives "-5", and a second one is refused.
            if (!(c >= U'0' && c <= U'9') && !(c == U'-' && position == 0 && current.find(U'-') == std::u32string::npos))
                return false;
            break;
        case CharacterValidation::Decimal:
            if (!(c >= U'0' && c <= U'9') && !(c == U'-' && position == 0 && current.find(U'-') == std::u32string::npos) &&
                !(c == U'.' && current.find(U'.') == std::u32string::npos))
                return false;
            break;
        case CharacterValidation::Alphanumeric:
            if (!((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) return false;
            break;
    }
    if (validator_) {
        // The validator runs after the mode's own check and may replace the character through the
        // reference; its replacement is not checked against the mode again. Zero refuses the
        // character.
        c = validator_(EncodeUtf8(current), position, c);
        if (c == 0) return false;
    }
    return true;
}

void InputField::Insert(std::u32string_view typed) {
    std::u32string chars = DecodeUtf8(text_);
    bool changed = false;
    for (char32_t c : typed) {
        if (c < 0x20 || c == 0x7F) continue;  // controls are keys, not text
        if (limit_ > 0 && chars.size() >= static_cast<size_t>(limit_)) break;
        int at = std::clamp(caret_, 0, static_cast<int>(chars.size()));
        // Each character is judged against the text with the earlier ones already in, and a
        // refused one is skipped without ending the paste: "1.2.3" pasted into an empty Decimal
        // field gives "1.23".
        if (!Accepts(c, chars, at)) continue;
        chars.insert(chars.begin() + at, c);
        caret_ = at + 1;
        changed = true;
    }
    if (!changed) return;
    text_ = EncodeUtf8(chars);
    // One event for the whole insertion, however many characters went in.
    Changed(true);
}

void InputField::SetCaretPosition(int position) {
    caret_ = std::clamp(position, 0, static_cast<int>(DecodeUtf8(text_).size()));
    // Restarts the blink period, so the caret shows at once where it was put.
    focusTime_ = Time::unscaledTime();
    UpdateCaret();
}

void InputField::ActivateInputField() {
    // A click in a field that already has focus stops here and leaves the caret where it is.
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    caret_ = static_cast<int>(DecodeUtf8(text_).size());
    focusTime_ = Time::unscaledTime();
    Select();
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again returns at once and
    // the end is not reported twice.
    focused_ = false;
    UpdateLabel();
    onEndEdit_.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // Brings stored text under the line break and limit rules without notifying listeners.
    SetTextInternal(text_, false);
    UpdateLabel();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Focus is dropped directly here, not through DeactivateInputField, so this step raises no
    // end-edit event.
    focused_ = false;
    UpdateCaret();
}

void InputField::LateUpdate() {
    if (!focused_) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    std::u32string chars = DecodeUtf8(text_);
    int n = static_cast<int>(chars.size());
    bool control = Input::KeyHeld(Key::LeftControl) || Input::KeyHeld(Key::RightControl);
    bool moved = false, edited = false;
    if (Input::KeyPressed(Key::LeftArrow) && caret_ > 0) --caret_, moved = true;
    if (Input::KeyPressed(Key::RightArrow) && caret_ < n) ++caret_, moved = true;
    if (Input::KeyPressed(Key::Home)) caret_ = 0, moved = true;
    if (Input::KeyPressed(Key::End)) caret_ = n, moved = true;
    if (Input::KeyPressed(Key::Backspace) && caret_ > 0) {
        chars.erase(chars.begin() + caret_ - 1);
        --caret_;
        edited = true;
    }
    // Takes the present size, not n, because Backspace may have shortened the text in this same
    // frame.
    if (Input::KeyPressed(Key::Delete) && caret_ < static_cast<int>(chars.size())) {
        chars.erase(chars.begin() + caret_);
        edited = true;
    }
    if (edited) {
        text_ = EncodeUtf8(chars);
        Changed(true);
    }
    // Insert decodes text_ afresh, so it builds on the deletions above and on anything a listener
    // changed. A paste takes the place of the frame's typed text.
    if (control && Input::KeyPressed(Key::V)) Insert(DecodeUtf8(Clipboard::GetText()));
    else if (!Input::inputString().empty()) Insert(DecodeUtf8(Input::inputString()));
    if (moved || edited) focusTime_ = Time::unscaledTime();
    // Handled after the insertion, so characters typed in the same frame are part of what is
    // submitted.
    if (Input::KeyPressed(Key::Return)) {
        onSubmit_.Invoke(text_);
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == object())
            es->SetSelectedGameObject(nullptr);
        // Ends the edit when the field was not the selected element; if clearing the selection
        // already ended it through OnDeselect, this does nothing.
        DeactivateInputField();
        return;
    }
    UpdateCaret();
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent_.get()) t->SetText(text_);
    // The placeholder depends on the text alone, so it stays visible in a focused field until
    // something is typed.
    if (Graphic* p = placeholder_.get()) p->SetEnabled(text_.empty());
    UpdateCaret();
}

void InputField::UpdateCaret() {
    Text* t = textComponent_.get();
    Image* caret = caretImage_.get();
    if (!focused_ || !t) {
        if (caret) caret->SetEnabled(false);
        return;
    }
    if (!caret) {
        Object* o = Object::Create("Caret", t->object());
        caret = o->AddComponent<Image>();
        // Keeps the caret from being the object a pointer hits.
        caret->SetRaycastTarget(false);
        caretImage_ = caret;
    }
    // On for the first half of each blink period, from the last edit.
    double phase = blinkRate_ > 0 ? std::fmod(Time::unscaledTime() - focusTime_, 1.0 / blinkRate_) * blinkRate_ : 0;
    // At a rate of 2 the period is 0.5 s: 0.2 s after an edit the phase is 0.4 and the caret
    // shows, at 0.3 s it is 0.6 and hidden. A rate of zero or less keeps it on.
    caret->SetEnabled(phase < 0.5);
    caret->SetColor(caretColor_);
    const Font& font = *t->font();
    float size = static_cast<float>(t->fontSize());
    Vector2 p = t->CharacterPosition(caret_);
    RectTransform* rt = caret->rectTransform();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0, 0});
    Rect parent = t->rectTransform()->rect();
    Vector2 centre{parent.x + parent.width * 0.5f, parent.y + parent.height * 0.5f};
    rt->SetSizeDelta({std::max(1.0f, size / 14.0f), font.Ascent(size) + font.Descent(size)});
    // The anchors sit at the parent's centre, so the centre is subtracted: in a rectangle from 0
    // to 200, a character at x 30 gives -70. Taking off the descent puts the caret's lower edge
    // below the baseline.
    rt->SetAnchoredPosition({p.x - centre.x, p.y - font.Descent(size) - centre.y});
}

}  // namespace platform::ui
