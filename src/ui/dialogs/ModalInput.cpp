/*
 * Runs the name field: filters what is typed, fills in limit and initial text for a showing, and
 * answers with the text on OK.
 */
#include "ui/dialogs/ModalInput.h"

#include "platform/text/Unicode.h"

namespace player {

bool ModalInput::IsNameCharacter(char32_t c) { return platform::IsLetterOrDigit(c); }

void ModalInput::OnOK() {
    platform::ui::InputField* field = _inputField.get();
    // Without a field the answer is an empty string, not none, which stays reserved for dismissal.
    Answer(field ? field->text() : std::string());
}

void ModalInput::Start() {
    DismissibleModalView::Start();
    if (platform::ui::InputField* field = _inputField.get())
        field->SetOnValidateInput([](const std::string&, int, char32_t added) -> char32_t {
            // 'A' and '7' pass unchanged; a space or '-' becomes zero, which refuses the
            // character.
            return IsNameCharacter(added) ? added : U'\0';
        });
}

void InputContent::Fill(ModalInput& view) {
    if (platform::ui::InputField* field = view._inputField.get()) {
        field->SetCharacterLimit(maxLength_);
        field->SetText(initial_.value_or(""));
    }
}

}  // namespace player
