#include "ui/dialogs/ModalReview.h"

#include "text/I18N.h"

namespace player {

void ModalReview::SetShown(bool shown) {
    if (shown) Localize();
    if (!shown) OnStar(-1);
    shown_ = shown;
    object()->SetActive(shown);
}

void ModalReview::OnStar(int index) {
    for (auto& star : _stars)
        if (platform::ui::Toggle* t = star.get()) t->onValueChanged().RemoveAllListeners();
    for (size_t i = 0; i < _stars.size(); ++i)
        if (platform::ui::Toggle* t = _stars[i].get()) t->SetIsOn(static_cast<int>(i) <= index);
    platform::Ref<ModalReview> self(this);
    for (size_t i = 0; i < _stars.size(); ++i)
        if (platform::ui::Toggle* t = _stars[i].get())
            t->onValueChanged().AddListener([self, i](bool) {
                if (ModalReview* review = self.get()) review->OnStar(static_cast<int>(i));
            });
}

int ModalReview::StarsOn() const {
    int on = 0;
    for (const auto& star : _stars)
        if (const platform::ui::Toggle* t = star.get(); t && t->isOn()) ++on;
    return on;
}

void ModalReview::OnOK() {
    if (auto handler = resultHandler) handler(StarsOn());
}

void ModalReview::OnClose() {
    if (auto handler = resultHandler) handler(0);
}

void ModalReview::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_caption.get());
    I18N::Register(_message.get());
    I18N::Register(_submitText.get());
    I18N::Register(_cancelText.get());
}

void ModalReview::Start() {
    OnStar(-1);
    Localize();
    SetShown(shown_);
}

void ReviewContent::Show() {
    ModalReview* v = view_.get();
    if (!v) return;
    v->resultHandler = result_;
    v->SetShown(true);
}

void ReviewContent::Hide() {
    if (ModalReview* v = view_.get()) v->SetShown(false);
}

void ReviewContent::Cancel() {
    if (result_) result_(0);
}

}  // namespace player
