/*
 * Keeps the star row consistent: a touch on star 2 ends in OnStar(2), which lights stars 0 to 2
 * and darkens the rest, so StarsOn then gives 3. ReviewContent hands its handler to the view at
 * each show, since views may be shared.
 */
#include "ui/dialogs/ModalReview.h"

namespace player {

void ModalReview::SetShown(bool shown) {
    if (!shown) OnStar(-1);
    AnsweringModalView::SetShown(shown);
}

void ModalReview::OnStar(int index) {
    // The listeners come off before any toggle is set; otherwise setting one would call OnStar
    // again from inside this loop.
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

void ModalReview::Start() {
    OnStar(-1);
    AnsweringModalView::Start();
}

void ReviewContent::Show() {
    ModalReview* v = view_.get();
    if (!v) return;
    v->resultHandler = result_;
    v->SetShown(true);
}

void ReviewContent::Cancel() {
    if (result_) result_(0);
}

}  // namespace player
