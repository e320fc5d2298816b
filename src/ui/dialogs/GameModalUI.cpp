/*
 * Opens the story screen's dialogs by building a content object around the matching view and
 * handing it to the base host. The yes/no and banner prompts share OpenAnswered, which folds the
 * caller's two callbacks into the single bool handler their contents take. The chapter-end and
 * story-end contents receive their callbacks unwrapped, and messages go to the base class once
 * their line layout is settled.
 */
#include "ui/dialogs/GameModalUI.h"

#include "text/JapaneseLineBreaker.h"
#include "text/RichTextRuns.h"
#include "ui/NoBreakSpaces.h"

namespace player {

template <class Content, class View, class... Args>
void GameModalUI::OpenAnswered(View* view, std::function<void()> onTrue, std::function<void()> onFalse,
                               Args&&... args) {
    // The dialog owns the record through its handler; the record only refers back to the dialog.
    struct Request {
        platform::Ref<GameModalUI> host;
        std::weak_ptr<ModalEntry> entry;
        std::function<void()> onTrue, onFalse;
    };
    // Shared because the handler has to exist before OpenModal can return the entry it will close;
    // the entry is filled in afterwards.
    auto request = std::make_shared<Request>(Request{this, {}, std::move(onTrue), std::move(onFalse)});
    auto handler = [request](bool result) {
        // If the host is gone there is nothing to close, but the answer's callback still runs.
        if (GameModalUI* host = request->host.get()) host->CloseModal(request->entry.lock());
        std::function<void()> run = result ? std::move(request->onTrue) : std::move(request->onFalse);
        // Both callbacks are dropped, not just the one taken: after a yes, a later no finds
        // onFalse empty too. Whatever they captured is let go as well.
        request->onTrue = nullptr;
        request->onFalse = nullptr;
        if (run) run();
    };
    request->entry = OpenModal(std::make_shared<Content>(view, std::forward<Args>(args)..., handler));
}

void GameModalUI::ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                                 std::function<void()> onNo) {
    OpenAnswered<ConfirmContent>(_confirm.get(), std::move(onYes), std::move(onNo), std::optional<std::string>(title),
                                 std::optional<std::string>(text));
}

void GameModalUI::ShowBannerModal(std::shared_ptr<platform::Texture> picture, std::function<void()> onOK,
                                  std::function<void()> onCancel) {
    if (!picture) {
        if (onCancel) onCancel();
        return;
    }
    // A true result runs onOK, a false one onCancel.
    OpenAnswered<AdContent>(_banner.get(), std::move(onOK), std::move(onCancel), std::move(picture));
}

void GameModalUI::ShowChapterEndModal(bool restartFree, std::function<void()> restart,
                                      std::function<void()> continueAction, std::function<void()> dramaList) {
    OpenModal(std::make_shared<ChapterEndContent>(_chapterEnd.get(), restartFree, std::move(restart),
                                                  std::move(continueAction), std::move(dramaList)));
}

void GameModalUI::ShowGameEndModal(std::function<void()> restartChapter, std::function<void()> restartEpisode,
                                   std::function<void()> selectSeason, std::function<void()> dramaList) {
    OpenModal(std::make_shared<GameEndContent>(_gameEnd.get(), std::move(restartChapter), std::move(restartEpisode),
                                               std::move(selectSeason), std::move(dramaList)));
}

void GameModalUI::ShowMessage(std::optional<std::string> caption, std::optional<std::string> message,
                              std::function<void()> onOK) {
    // A column count of 0 or less turns the layout off, and the message goes on unchanged.
    if (_jpCharsPerLine > 0 && message && JapaneseLineBreaker::IsMostlyJapanese(*message)) {
        // Breaks are worked out on the text without its markup, so the laid-out message carries no
        // styling. Spaces are replaced last, so that they add no wraps between the chosen breaks.
        message = NoBreakSpaces(JapaneseLineBreaker::BreakLines(RichTextRuns(*message).PlainText(), _jpCharsPerLine));
    }
    ModalUI::ShowMessage(std::move(caption), std::move(message), std::move(onOK));
}

}  // namespace player
