/*
 * Declares the end-of-story view and the record of one showing of it. The record owns the actions
 * and copies them into the view at each Show; the view offers its buttons accordingly and runs an
 * action when its button is pressed.
 */
#pragma once

#include <functional>

#include "ui/dialogs/ModalEndView.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The end-of-story dialog: restart the chapter, restart the episode, select a season, back to the drama
// list; each button only with an action for it.
class ModalGameEnd : public ModalEndView {
public:
    ModalGameEnd() = default;
    // Copies only the widget references. Actions and the shown state are left out, so a clone
    // starts hidden and with nothing to run.
    ModalGameEnd(const ModalGameEnd& o)
        : ModalEndView(o), _restartChapter(o._restartChapter), _restartEpisode(o._restartEpisode),
          _selectSeason(o._selectSeason), _dramaList(o._dramaList) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalGameEnd>(*this); }
    // The base call covers _message. A new reference field needs an entry both here and in the
    // copy constructor, or clones will miss it.
    void RemapReferences(const platform::CloneMap& map) override {
        ModalEndView::RemapReferences(map);
        map(_restartChapter);
        map(_restartEpisode);
        map(_selectSeason);
        map(_dramaList);
    }

    platform::Ref<platform::ui::Button> _restartChapter;
    platform::Ref<platform::ui::Button> _restartEpisode;
    platform::Ref<platform::ui::Button> _selectSeason;
    platform::Ref<platform::ui::Button> _dramaList;
    // Assigning one of these does not touch its button; the change becomes visible at the next
    // SetShown.
    std::function<void()> restartChapterAction, restartEpisodeAction, dramaListAction;

    void SetSelectSeasonAction(std::function<void()> action);
    void OnRestartChapter();
    void OnRestartEpisode();
    void OnSelectSeason();
    void OnDramaList();

protected:
    std::vector<platform::ui::Button*> Buttons() const override;
    void OfferButtons() override;

private:
    // Private so that it changes only through its setter, which keeps the button in step with it.
    std::function<void()> selectSeasonAction_;
};

// One showing of the end-of-story dialog. It keeps its own actions, so it can be shown again after
// another showing has used the same view.
class GameEndContent : public ModalContent {
public:
    GameEndContent(ModalGameEnd* view, std::function<void()> restartChapter, std::function<void()> restartEpisode,
                   std::function<void()> selectSeason, std::function<void()> dramaList)
        : view_(view), restartChapter_(std::move(restartChapter)), restartEpisode_(std::move(restartEpisode)),
          selectSeason_(std::move(selectSeason)), dramaList_(std::move(dramaList)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override {}  // the back key does nothing here

private:
    // Checked for null at each use, so Show and Hide do nothing without a view.
    platform::Ref<ModalGameEnd> view_;
    std::function<void()> restartChapter_, restartEpisode_, selectSeason_, dramaList_;
};

}  // namespace player
