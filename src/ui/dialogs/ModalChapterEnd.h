#pragma once

#include <functional>

#include "ui/dialogs/ModalEndView.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The end-of-chapter dialog: restart (free, or paid with a ticket), continue and back to the drama list
// (these two only with an action for them).
class ModalChapterEnd : public ModalEndView {
public:
    ModalChapterEnd() = default;
    ModalChapterEnd(const ModalChapterEnd& o)
        : ModalEndView(o), _restartFree(o._restartFree), _restartTicket(o._restartTicket), _continue(o._continue),
          _dramaList(o._dramaList) {}
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<ModalChapterEnd>(*this);
    }
    void RemapReferences(const platform::CloneMap& map) override {
        ModalEndView::RemapReferences(map);
        map(_restartFree);
        map(_restartTicket);
        map(_continue);
        map(_dramaList);
    }

    platform::Ref<platform::ui::Button> _restartFree;
    platform::Ref<platform::ui::Button> _restartTicket;
    platform::Ref<platform::ui::Button> _continue;
    platform::Ref<platform::ui::Button> _dramaList;
    std::function<void()> restartAction, continueAction, dramaListAction;

    void SetRestartFree(bool free);
    // The one handler of both restart buttons.
    void OnRestart();
    void OnContinue();
    void OnDramaList();

protected:
    std::vector<platform::ui::Button*> Buttons() const override;
    void OfferButtons() override;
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

}  // namespace player
