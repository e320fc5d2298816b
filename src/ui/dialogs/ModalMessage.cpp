/*
 * Fills the one-button message view from a MessageContent record and calls its handler when the
 * button is pressed. Pressing the button does not hide the view; Hide does that.
 */
#include "ui/dialogs/ModalMessage.h"

#include "text/I18N.h"

namespace player {

void ModalMessage::SetCaption(const std::optional<std::string>& text) {
    platform::ui::Text* caption = _caption.get();
    if (!caption) return;
    caption->SetText(text.value_or(""));
    caption->object()->SetActive(text && !text->empty());
}

void ModalMessage::SetMessage(const std::optional<std::string>& text) {
    if (platform::ui::Text* m = _message.get()) m->SetText(text.value_or(""));
}

void ModalMessage::SetShown(bool shown) {
    if (shown) Localize();
    shown_ = shown;
    // Activates or deactivates only on a real change, so repeating the same state, as Start may
    // do, has no effect on the object.
    if (object()->activeSelf() != shown) object()->SetActive(shown);
}

void ModalMessage::OnOK() {
    if (auto handler = resultHandler) handler();
}

void ModalMessage::Localize() {
    if (localized_) return;
    // Set at the first call, so the label is registered once although both SetShown and Start come
    // through here.
    localized_ = true;
    I18N::Register(_buttonText.get());
}

void ModalMessage::Start() {
    Localize();
    SetShown(shown_);
}

void MessageContent::Show() {
    ModalMessage* v = view_.get();
    if (!v) return;
    v->SetCaption(caption_);
    v->SetMessage(message_);
    v->resultHandler = onOK_;
    v->SetShown(true);
}

void MessageContent::Hide() {
    if (ModalMessage* v = view_.get()) v->SetShown(false);
}

void MessageContent::Cancel() {
    // Runs the record's handler directly, so the back key works even without a view.
    if (onOK_) onOK_();
}

}  // namespace player
