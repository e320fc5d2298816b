/*
 * Drives the picture dialog: AdContent passes its picture and result handler to the view, which
 * fits the picture to its frame and reports the pressed button as true or false. The fit runs
 * again whenever the picture or the shown state is set, so the two may come in either order. A
 * button press only answers; the view goes dark through Hide.
 */
#include "ui/dialogs/ModalAd.h"

namespace player {

void ModalAd::SetShown(bool shown) {
    shown_ = shown;
    object()->SetActive(shown);
    FitPicture();
}

void ModalAd::SetPicture(std::shared_ptr<platform::Texture> texture) {
    if (platform::ui::RawImage* image = _image.get()) image->SetTexture(std::move(texture));
    FitPicture();
}

void ModalAd::FitPicture() {
    platform::ui::RawImage* image = _image.get();
    platform::ui::RectTransform* frame = _rect.get();
    if (!image || !frame || !image->texture()) return;
    const platform::Texture& texture = *image->texture();
    float width = frame->rect().width;
    // A frame 600 wide with a 1200 by 400 texture gives 600 * 400 / 1200 = 200 high.
    float height = width * static_cast<float>(texture.height()) / static_cast<float>(texture.width());
    platform::ui::RectTransform* rect = image->rectTransform();
    rect->SetSizeWithCurrentAnchors(platform::ui::RectTransform::Axis::Horizontal, width);
    rect->SetSizeWithCurrentAnchors(platform::ui::RectTransform::Axis::Vertical, height);
}

void ModalAd::OnOK() {
    // Calls a copy, so the running function stays alive even if it replaces resultHandler, as
    // another Show on this view does.
    if (auto handler = resultHandler) handler(true);
}

void ModalAd::OnClose() {
    if (auto handler = resultHandler) handler(false);
}

// Applies the stored state again, so a show requested before Start is kept and an untouched dialog
// is hidden.
void ModalAd::Start() { SetShown(shown_); }

void AdContent::Show() {
    ModalAd* v = view_.get();
    if (!v) return;
    v->SetPicture(picture_);
    v->resultHandler = result_;
    v->SetShown(true);
}

void AdContent::Hide() {
    ModalAd* v = view_.get();
    if (!v) return;
    v->SetPicture(platform::Texture2D::blackTexture());
    v->SetShown(false);
}

void AdContent::Cancel() {
    if (result_) result_(false);
}

}  // namespace player
