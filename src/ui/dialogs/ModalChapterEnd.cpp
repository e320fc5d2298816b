/*
 * Shows the end-of-chapter choices and runs the action behind the pressed button.
 * ChapterEndContent copies its actions into the view before showing it, because showing is what
 * decides which buttons are offered. The restart pair is switched separately, by whether the
 * restart is free.
 */
#include "ui/dialogs/ModalChapterEnd.h"

namespace player {

std::vector<platform::ui::Button*> ModalChapterEnd::Buttons() const {
    return {_restartFree.get(), _restartTicket.get(), _continue.get(), _dramaList.get()};
}

void ModalChapterEnd::OfferButtons() {
    if (platform::ui::Button* b = _continue.get()) b->object()->SetActive(continueAction != nullptr);
    if (platform::ui::Button* b = _dramaList.get()) b->object()->SetActive(dramaListAction != nullptr);
}

// Keeps exactly one of the two restart buttons active; both lead to the same restartAction.
void ModalChapterEnd::SetRestartFree(bool free) {
    if (platform::ui::Button* b = _restartFree.get()) b->object()->SetActive(free);
    if (platform::ui::Button* b = _restartTicket.get()) b->object()->SetActive(!free);
}

void ModalChapterEnd::OnRestart() {
    if (auto action = restartAction) action();
}

void ModalChapterEnd::OnContinue() {
    if (auto action = continueAction) action();
}

void ModalChapterEnd::OnDramaList() {
    if (auto action = dramaListAction) action();
}

void ChapterEndContent::Show() {
    ModalChapterEnd* v = view_.get();
    if (!v) return;
    v->SetRestartFree(restartFree_);
    v->restartAction = restart_;
    v->continueAction = continue_;
    v->dramaListAction = dramaList_;
    // Comes last: SetShown runs OfferButtons, which would otherwise judge the buttons by the
    // previous showing's actions.
    v->SetShown(true);
}

void ChapterEndContent::Hide() {
    if (ModalChapterEnd* v = view_.get()) v->SetShown(false);
}

}  // namespace player
