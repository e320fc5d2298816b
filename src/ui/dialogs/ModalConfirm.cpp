/*
 * Fills the confirmation view from a ConfirmContent record and turns its two buttons into true or
 * false. The labels are registered for translation once, by whichever of the first show and Start
 * comes first.
 */
#include "ui/dialogs/ModalConfirm.h"

#include "text/I18N.h"

namespace player {

void ModalConfirm::SetShown(bool shown) {
    // Before activation, so that the labels are already registered when the dialog appears.
    if (shown) Localize();
    shown_ = shown;
    object()->SetActive(shown);
}

void ModalConfirm::SetCaption(const std::optional<std::string>& text) {
    platform::ui::Text* caption = _caption.get();
    if (!caption) return;
    caption->SetText(text.value_or(""));
    // No text and an empty text both hide the caption object.
    caption->object()->SetActive(text && !text->empty());
}

void ModalConfirm::SetMessage(const std::optional<std::string>& text) {
    if (platform::ui::Text* m = _message.get()) m->SetText(text.value_or(""));
}

void ModalConfirm::OnOK() {
    if (auto handler = resultHandler) handler(true);
}

void ModalConfirm::OnCancel() {
    if (auto handler = resultHandler) handler(false);
}

void ModalConfirm::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_confirmText.get());
    I18N::Register(_cancelText.get());
}

void ModalConfirm::Start() {
    Localize();
    SetShown(shown_);
}

void ConfirmContent::Show() {
    ModalConfirm* v = view_.get();
    if (!v) return;
    v->SetCaption(caption_);
    v->SetMessage(message_);
    v->resultHandler = result_;
    v->SetShown(true);
}

void ConfirmContent::Hide() {
    if (ModalConfirm* v = view_.get()) v->SetShown(false);
}

void ConfirmContent::Cancel() {
    // Uses the record's own handler, not the view's, so the answer arrives even when the view is
    // gone or holds another showing's handler.
    if (result_) result_(false);
}

}  // namespace player
