/*
 * Puts one showing's values into the shared prize view and switches the view on and off.
 * PrizeContent keeps the caption, message, handler and picture of its showing and copies them to
 * the view in Show; the view then forwards its OK to the handler it was last given. Back goes
 * straight to the content's own copy of that handler.
 */
#include "ui/ModalPrize.h"

#include <algorithm>

#include "engine/I18N.h"
#include "platform/ui/RectTransform.h"

namespace player {

namespace {

// As large as the parent allows with the picture's proportions, in the parent's middle.
void FitInParent(platform::ui::RectTransform* rect, int width, int height) {
    platform::Object* parent = rect ? rect->object()->parent() : nullptr;
    auto* area = parent ? parent->GetComponent<platform::ui::RectTransform>() : nullptr;
    if (!area || width <= 0 || height <= 0) return;
    platform::Rect box = area->rect();
    // The tighter side decides: a 200×100 picture in a 300×300 parent gets min(1.5, 3) = 1.5 and
    // becomes 300×150.
    float scale = std::min(box.width / static_cast<float>(width), box.height / static_cast<float>(height));
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({static_cast<float>(width) * scale, static_cast<float>(height) * scale});
}

}  // namespace

void ModalPrize::SetShown(bool shown) {
    if (shown) Localize();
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
    // Noted before the move below, which leaves `picture` null.
    bool has = picture != nullptr;
    if (platform::ui::RawImage* custom = _customIcon.get()) {
        if (has) FitInParent(custom->rectTransform(), picture->width(), picture->height());
        custom->SetTexture(std::move(picture));
        custom->object()->SetActive(has);
    }
    if (platform::Object* icon = _icon.get()) icon->SetActive(!has);
}

void ModalPrize::OnOK() {
    // Called through a copy, because the handler may open another showing that replaces okHandler
    // while it is still running.
    if (auto handler = okHandler) handler();
}

void ModalPrize::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_buttonText.get());
}

void ModalPrize::Start() {
    Localize();
    // Applies the state set so far: a view shown before Start stays on, one not yet shown is
    // switched off.
    SetShown(shown_);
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
