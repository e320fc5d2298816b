#pragma once

#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/ModalUI.h"

namespace player {

// The end-of-story dialog: restart the chapter, restart the episode, select a season, back to the drama
// list; each button only with an action for it. Like the chapter end it stays until the host closes
// every dialog, and ignores the back key.
class ModalGameEnd : public platform::Behaviour {
public:
    ModalGameEnd() = default;
    ModalGameEnd(const ModalGameEnd& o)
        : Behaviour(o), _message(o._message), _restartChapter(o._restartChapter), _restartEpisode(o._restartEpisode),
          _selectSeason(o._selectSeason), _dramaList(o._dramaList) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalGameEnd>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_message);
        map(_restartChapter);
        map(_restartEpisode);
        map(_selectSeason);
        map(_dramaList);
    }

    platform::Ref<platform::ui::Text> _message;  // holds a translation key
    platform::Ref<platform::ui::Button> _restartChapter;
    platform::Ref<platform::ui::Button> _restartEpisode;
    platform::Ref<platform::ui::Button> _selectSeason;
    platform::Ref<platform::ui::Button> _dramaList;
    std::function<void()> restartChapterAction, restartEpisodeAction, dramaListAction;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetSelectSeasonAction(std::function<void()> action);
    void OnRestartChapter();
    void OnRestartEpisode();
    void OnSelectSeason();
    void OnDramaList();

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
    std::function<void()> selectSeasonAction_;
};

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
    platform::Ref<ModalGameEnd> view_;
    std::function<void()> restartChapter_, restartEpisode_, selectSeason_, dramaList_;
};

}  // namespace player
