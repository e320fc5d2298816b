/*
 * Shows the end-of-story choices and runs the action behind the pressed button. GameEndContent
 * loads the view with its actions and then shows it, so that each button's visibility follows the
 * actions of this showing.
 */
#include "ui/dialogs/ModalGameEnd.h"

namespace player {

std::vector<platform::ui::Button*> ModalGameEnd::Buttons() const {
    return {_restartChapter.get(), _restartEpisode.get(), _selectSeason.get(), _dramaList.get()};
}

// The season button is not handled here: SetSelectSeasonAction switches it at the moment its
// action changes.
void ModalGameEnd::OfferButtons() {
    if (platform::ui::Button* b = _restartChapter.get()) b->object()->SetActive(restartChapterAction != nullptr);
    if (platform::ui::Button* b = _restartEpisode.get()) b->object()->SetActive(restartEpisodeAction != nullptr);
    if (platform::ui::Button* b = _dramaList.get()) b->object()->SetActive(dramaListAction != nullptr);
}

// Passing an empty function hides the button, so an earlier showing's season choice does not
// linger.
void ModalGameEnd::SetSelectSeasonAction(std::function<void()> action) {
    selectSeasonAction_ = std::move(action);
    if (platform::ui::Button* b = _selectSeason.get()) b->object()->SetActive(selectSeasonAction_ != nullptr);
}

void ModalGameEnd::OnRestartChapter() {
    // A copy is called because the action may lead to a new Show, which overwrites the member
    // while it is still running.
    if (auto action = restartChapterAction) action();
}

void ModalGameEnd::OnRestartEpisode() {
    if (auto action = restartEpisodeAction) action();
}

void ModalGameEnd::OnSelectSeason() {
    if (auto action = selectSeasonAction_) action();
}

void ModalGameEnd::OnDramaList() {
    if (auto action = dramaListAction) action();
}

void GameEndContent::Show() {
    ModalGameEnd* v = view_.get();
    if (!v) return;
    v->restartChapterAction = restartChapter_;
    v->restartEpisodeAction = restartEpisode_;
    v->SetSelectSeasonAction(selectSeason_);
    v->dramaListAction = dramaList_;
    // Must follow the assignments above, since OfferButtons reads them during this call.
    v->SetShown(true);
}

void GameEndContent::Hide() {
    if (ModalGameEnd* v = view_.get()) v->SetShown(false);
}

}  // namespace player
