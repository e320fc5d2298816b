/*
 * Shows the dialog in a fixed order: the content object hands over the restart kind and the
 * actions, then SetShown translates the labels, activates the object and picks the buttons.
 */
#include "ui/ModalChapterEnd.h"

#include "engine/I18N.h"

namespace player {

void LocalizeButton(platform::ui::Button* button) {
    if (!button) return;
    for (platform::Transform* child : button->transform().children())
        if (child->object()->name() == "Text") {
            I18N::Register(child->object()->GetComponent<platform::ui::Text>());
            // Only the first child with this name is registered.
            return;
        }
}

void ModalChapterEnd::SetShown(bool shown) {
    if (shown) Localize();
    // Stored before activation: Start passes shown_ back to SetShown, and an old false would hide
    // the dialog again.
    shown_ = shown;
    object()->SetActive(shown);
    // Only buttons that do something are offered.
    if (platform::ui::Button* b = _continue.get()) b->object()->SetActive(continueAction != nullptr);
    if (platform::ui::Button* b = _dramaList.get()) b->object()->SetActive(dramaListAction != nullptr);
}

void ModalChapterEnd::SetRestartFree(bool free) {
    if (platform::ui::Button* b = _restartFree.get()) b->object()->SetActive(free);
    if (platform::ui::Button* b = _restartTicket.get()) b->object()->SetActive(!free);
}

void ModalChapterEnd::OnRestart() {
    // Calling a copy lets the action replace or clear restartAction while it runs.
    if (auto action = restartAction) action();
}

void ModalChapterEnd::OnContinue() {
    if (auto action = continueAction) action();
}

void ModalChapterEnd::OnDramaList() {
    if (auto action = dramaListAction) action();
}

void ModalChapterEnd::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_message.get());
    LocalizeButton(_restartFree.get());
    LocalizeButton(_restartTicket.get());
    LocalizeButton(_continue.get());
    LocalizeButton(_dramaList.get());
}

void ModalChapterEnd::Start() {
    Localize();
    SetShown(shown_);
}

void ChapterEndContent::Show() {
    ModalChapterEnd* v = view_.get();
    if (!v) return;
    // All of this comes before SetShown, which reads the actions to decide on the continue and
    // drama list buttons.
    v->SetRestartFree(restartFree_);
    v->restartAction = restart_;
    v->continueAction = continue_;
    v->dramaListAction = dramaList_;
    v->SetShown(true);
}

void ChapterEndContent::Hide() {
    if (ModalChapterEnd* v = view_.get()) v->SetShown(false);
}

}  // namespace player
