#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "ui/dialogs/ModalAd.h"
#include "ui/dialogs/ModalChapterEnd.h"
#include "ui/dialogs/ModalConfirm.h"
#include "ui/dialogs/ModalGameEnd.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The dialog host of the story screen: the script's prompts (message, yes/no, banner picture) and the
// chapter-end and story-end dialogs. Answering a prompt closes it before the answer's callback runs, so the
// callback may open the next dialog; a second answer runs nothing. Messages that are mostly Japanese are
// laid out in fixed columns of `_jpCharsPerLine` characters.
class GameModalUI : public ModalUI {
public:
    GameModalUI() = default;
    GameModalUI(const GameModalUI& o)
        : ModalUI(o), _confirm(o._confirm), _chapterEnd(o._chapterEnd), _gameEnd(o._gameEnd), _banner(o._banner),
          _jpCharsPerLine(o._jpCharsPerLine) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<GameModalUI>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        ModalUI::RemapReferences(map);
        map(_confirm);
        map(_chapterEnd);
        map(_gameEnd);
        map(_banner);
    }

    platform::Ref<ModalConfirm> _confirm;
    platform::Ref<ModalChapterEnd> _chapterEnd;
    platform::Ref<ModalGameEnd> _gameEnd;
    platform::Ref<ModalAd> _banner;
    int _jpCharsPerLine = 16;

    void ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                        std::function<void()> onNo);
    // No picture: onCancel at once, and nothing opens.
    void ShowBannerModal(std::shared_ptr<platform::Texture> picture, std::function<void()> onOK,
                         std::function<void()> onCancel);
    void ShowChapterEndModal(bool restartFree, std::function<void()> restart, std::function<void()> continueAction,
                             std::function<void()> dramaList);
    void ShowGameEndModal(std::function<void()> restartChapter, std::function<void()> restartEpisode,
                          std::function<void()> selectSeason, std::function<void()> dramaList);
    void ShowMessage(std::optional<std::string> caption, std::optional<std::string> message,
                     std::function<void()> onOK) override;

private:
    // Opens a two-answer dialog whose first answer closes it, then runs the matching callback once.
    template <class Content, class View, class... Args>
    void OpenAnswered(View* view, std::function<void()> onTrue, std::function<void()> onFalse, Args&&... args);
};

}  // namespace player
