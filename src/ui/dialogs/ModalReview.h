#pragma once

#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The rating dialog's view: a row of stars, where touching star k always leaves stars 0 to k on, a
// submit button reporting how many are on and a cancel button reporting 0. Hiding it clears the stars.
class ModalReview : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _caption;  // these four hold translation keys
    platform::Ref<platform::ui::Text> _message;
    platform::Ref<platform::ui::Text> _submitText;
    platform::Ref<platform::ui::Text> _cancelText;
    std::vector<platform::Ref<platform::ui::Toggle>> _stars;
    std::function<void(int)> resultHandler;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    // Stars 0 to index on, the rest off (-1: all off), without calling back.
    void OnStar(int index);
    int StarsOn() const;
    void OnOK();
    void OnClose();

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
};

// One showing of the rating dialog; the back key reports 0.
class ReviewContent : public ModalContent {
public:
    ReviewContent(ModalReview* view, std::function<void(int)> resultHandler)
        : view_(view), result_(std::move(resultHandler)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalReview> view_;
    std::function<void(int)> result_;
};

}  // namespace player
