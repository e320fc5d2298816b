#include "ui/dialogs/ModalNotEnoughRuby.h"

#include "text/I18N.h"

namespace player {

void ModalNotEnoughRuby::Start() {
    AnsweringModalView::Start();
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

void ShortageContent::Cancel() {
    if (result_) result_(false);
}

}  // namespace player
