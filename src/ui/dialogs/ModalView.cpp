/*
 * Shows, hides and fills the parts common to the dialog views. Both SetShown and Start lead to
 * Localize, whose flag lets only the first call register the labels.
 */
#include "ui/dialogs/ModalView.h"

#include "platform/core/CloneMap.h"
#include "text/I18N.h"

namespace player {

void ModalView::SetShown(bool shown) {
    if (shown) Localize();
    shown_ = shown;
    object()->SetActive(shown);
}

void ModalView::SetCaption(const std::optional<std::string>& text) {
    platform::ui::Text* caption = _caption.get();
    if (!caption) return;
    caption->SetText(text.value_or(""));
    caption->object()->SetActive(text && !text->empty());
}

void ModalView::SetMessage(const std::optional<std::string>& text) {
    if (platform::ui::Text* m = _message.get()) m->SetText(text.value_or(""));
}

void ModalView::RemapReferences(const platform::CloneMap& map) {
    map(_message);
    map(_caption);
}

void ModalView::Start() {
    Localize();
    // Applies the stored flag, so a view shown before its Start stays up and any other is hidden.
    // The call is virtual, so a derived view's own hiding steps run too.
    SetShown(shown_);
}

void ModalView::Localize() {
    if (localized_) return;
    localized_ = true;
    for (platform::ui::Text* label : KeyedLabels()) I18N::Register(label);
}

void DismissibleModalView::SetClosable(bool closable) {
    closable_ = closable;
    if (platform::Object* b = _closeBtn.get()) b->SetActive(closable);
    if (platform::Object* b = _backBtn.get()) b->SetActive(closable);
}

void DismissibleModalView::OnClose() {
    if (closable_) Answer(std::nullopt);
}

}  // namespace player
