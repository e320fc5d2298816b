#include "ui/ModalPrize.h"

#include "engine/I18N.h"

namespace player {

void ModalPrize::SetShown(bool shown) {
    shown_ = shown;
    object()->SetActive(shown);
}

void ModalPrize::SetCaption(const std::optional<std::string>& text) {
    platform::ui::Text* caption = _caption.get();
    if (!caption) return;
    caption->SetText(text.value_or(""));
    caption->object()->SetActive(text && !text->empty());
}

void ModalPrize::SetMessage(const std::optional<std::string>& text) {
    if (platform::ui::Text* m = _message.get()) m->SetText(text.value_or(""));
}

void ModalPrize::SetTexture(std::shared_ptr<platform::Texture> picture) {
    bool has = picture != nullptr;
    if (platform::ui::RawImage* custom = _customIcon.get()) {
        custom->SetTexture(std::move(picture));
        custom->object()->SetActive(has);
    }
    if (platform::Object* icon = _icon.get()) icon->SetActive(!has);
}

void ModalPrize::OnOK() {
    if (auto handler = okHandler) handler();
}

void ModalPrize::Start() {
    SetShown(shown_);
    I18N::Register(_buttonText.get());
}

void PrizeContent::Show() {
    ModalPrize* v = view_.get();
    if (!v) return;
    v->SetCaption(caption_);
    v->SetMessage(message_);
    v->okHandler = onOK_;
    v->SetShown(true);
    v->SetTexture(picture_);
}

void PrizeContent::Hide() {
    if (ModalPrize* v = view_.get()) v->SetShown(false);
}

void PrizeContent::Cancel() {
    if (onOK_) onOK_();
}

}  // namespace player
