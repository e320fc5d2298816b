#include "ui/dialogs/ModalInput.h"

#include "platform/text/Unicode.h"
#include "text/I18N.h"

namespace player {

bool ModalInput::IsNameCharacter(char32_t c) { return platform::IsLetterOrDigit(c); }

void ModalInput::SetShown(bool shown) {
    if (shown) Localize();
    shown_ = shown;
    object()->SetActive(shown);
}

void ModalInput::SetClosable(bool closable) {
    closable_ = closable;
    if (platform::Object* b = _closeBtn.get()) b->SetActive(closable);
    if (platform::Object* b = _backBtn.get()) b->SetActive(closable);
}

void ModalInput::OnOK() {
    if (!resultHandler) return;
    platform::ui::InputField* field = _inputField.get();
    auto handler = resultHandler;
    handler(field ? field->text() : std::string());
}

void ModalInput::OnClose() {
    if (!closable_ || !resultHandler) return;
    auto handler = resultHandler;
    handler(std::nullopt);
}

void ModalInput::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_buttonText.get());
}

void ModalInput::Start() {
    Localize();
    SetShown(shown_);
    if (platform::ui::InputField* field = _inputField.get())
        field->SetOnValidateInput([](const std::string&, int, char32_t added) -> char32_t {
            return IsNameCharacter(added) ? added : U'\0';
        });
}

void InputContent::Show() {
    ModalInput* v = view_.get();
    if (!v) return;
    if (platform::ui::Text* m = v->_message.get()) m->SetText(message_.value_or(""));
    if (platform::ui::InputField* field = v->_inputField.get()) {
        field->SetCharacterLimit(maxLength_);
        field->SetText(initial_.value_or(""));
    }
    v->SetClosable(closable_);
    v->resultHandler = result_;
    v->SetShown(true);
}

void InputContent::Hide() {
    if (ModalInput* v = view_.get()) v->SetShown(false);
}

void InputContent::Cancel() {
    if (closable_ && result_) result_(std::nullopt);
}

}  // namespace player
