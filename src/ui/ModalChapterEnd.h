#pragma once

#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/ModalUI.h"

namespace player {

// The end-of-chapter dialog: restart (free, or paid with a ticket), continue and back to the drama list
// (these two only with an action for them). It never closes itself and ignores the back key; the host closes
// it with all others when the story screen is reset.
class ModalChapterEnd : public platform::Behaviour {
public:
    ModalChapterEnd() = default;
    ModalChapterEnd(const ModalChapterEnd& o)
        : Behaviour(o), _message(o._message), _restartFree(o._restartFree), _restartTicket(o._restartTicket),
          _continue(o._continue), _dramaList(o._dramaList) {}
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<ModalChapterEnd>(*this);
    }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_message);
        map(_restartFree);
        map(_restartTicket);
        map(_continue);
        map(_dramaList);
    }

    platform::Ref<platform::ui::Text> _message;  // holds a translation key
    platform::Ref<platform::ui::Button> _restartFree;
    platform::Ref<platform::ui::Button> _restartTicket;
    platform::Ref<platform::ui::Button> _continue;
    platform::Ref<platform::ui::Button> _dramaList;
    std::function<void()> restartAction, continueAction, dramaListAction;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetRestartFree(bool free);
    // The one handler of both restart buttons.
    void OnRestart();
    void OnContinue();
    void OnDramaList();

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
};

class ChapterEndContent : public ModalContent {
public:
    ChapterEndContent(ModalChapterEnd* view, bool restartFree, std::function<void()> restart,
                      std::function<void()> continueAction, std::function<void()> dramaList)
        : view_(view), restartFree_(restartFree), restart_(std::move(restart)), continue_(std::move(continueAction)),
          dramaList_(std::move(dramaList)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override {}  // the back key does nothing here

private:
    platform::Ref<ModalChapterEnd> view_;
    bool restartFree_;
    std::function<void()> restart_, continue_, dramaList_;
};

// Translates the UI text of a button's child named "Text" in place.
void LocalizeButton(platform::ui::Button* button);

}  // namespace player
