/*
 * Carries the showing and one-time label translation that the end dialogs share, asking the
 * derived class for its buttons and which of them to offer.
 */
#include "ui/dialogs/ModalEndView.h"

#include "text/I18N.h"

namespace player {

void LocalizeButton(platform::ui::Button* button) {
    if (!button) return;
    // Looks at direct children only and stops at the first one named "Text".
    for (platform::Transform* child : button->transform().children())
        if (child->object()->name() == "Text") {
            I18N::Register(child->object()->GetComponent<platform::ui::Text>());
            return;
        }
}

void ModalEndView::SetShown(bool shown) {
    if (shown) Localize();
    shown_ = shown;
    object()->SetActive(shown);
    OfferButtons();
}

void ModalEndView::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_message.get());
    // Entries may be null for buttons that are not set; LocalizeButton skips them.
    for (platform::ui::Button* button : Buttons()) LocalizeButton(button);
}

void ModalEndView::Start() {
    Localize();
    SetShown(shown_);
}

}  // namespace player
