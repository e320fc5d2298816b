/*
 * Adds a picture to the message dialog: a given one replaces the default icon, fitted into its
 * parent area. Each showing sets the picture anew, so one without a picture brings the default
 * icon back.
 */
#include "ui/dialogs/ModalPrize.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace player {

namespace {

// As large as the parent allows with the picture's proportions, in the parent's middle.
void FitInParent(platform::ui::RectTransform* rect, int width, int height) {
    platform::Object* parent = rect ? rect->object()->parent() : nullptr;
    auto* area = parent ? parent->GetComponent<platform::ui::RectTransform>() : nullptr;
    if (!area || width <= 0 || height <= 0) return;
    platform::Rect box = area->rect();
    // The smaller ratio wins: a 1200 by 400 picture in a 300 by 200 box has ratios 0.25 and 0.5,
    // so it becomes 300 by 100.
    float scale = std::min(box.width / static_cast<float>(width), box.height / static_cast<float>(height));
    // With both anchors on one point the size delta is the size itself; with stretched anchors it
    // would be added to the parent's extent.
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({static_cast<float>(width) * scale, static_cast<float>(height) * scale});
}

}  // namespace

void ModalPrize::SetTexture(std::shared_ptr<platform::Texture> picture) {
    // Noted before the move below, which leaves the pointer null.
    bool has = picture != nullptr;
    if (platform::ui::RawImage* custom = _customIcon.get()) {
        if (has) FitInParent(custom->rectTransform(), picture->width(), picture->height());
        custom->SetTexture(std::move(picture));
        custom->object()->SetActive(has);
    }
    if (platform::Object* icon = _icon.get()) icon->SetActive(!has);
}

void PrizeContent::Show() {
    MessageContent::Show();
    if (ModalPrize* v = prize_.get()) v->SetTexture(picture_);
}

}  // namespace player
