#include "ui/dialogs/ModalNotEnoughRuby.h"

#include "text/I18N.h"

namespace player {

void ModalNotEnoughRuby::SetShown(bool shown) {
    if (shown) Localize();
    shown_ = shown;
    object()->SetActive(shown);
}

void ModalNotEnoughRuby::SetMessage(const std::optional<std::string>& text) {
    if (platform::ui::Text* m = _message.get()) m->SetText(text.value_or(""));
}

void ModalNotEnoughRuby::OnOK() {
    if (auto handler = resultHandler) handler(true);
}

void ModalNotEnoughRuby::OnClose() {
    if (auto handler = resultHandler) handler(false);
}

void ModalNotEnoughRuby::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_buttonText.get());
}

void ModalNotEnoughRuby::Start() {
    Localize();
    SetShown(shown_);
    // Once only: the message is replaced by each showing, which a later table must not undo.
    if (platform::ui::Text* m = _message.get())
        if (I18N::Has(m->text())) m->SetText(I18N::GetText(I18N(m->text())));
}

void ShortageContent::Show() {
    ModalNotEnoughRuby* v = view_.get();
    if (!v) return;
    v->SetMessage(message_);
    v->resultHandler = result_;
    v->SetShown(true);
}

void ShortageContent::Hide() {
    if (ModalNotEnoughRuby* v = view_.get()) v->SetShown(false);
}

void ShortageContent::Cancel() {
    if (result_) result_(false);
}

}  // namespace player
