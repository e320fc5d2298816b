#pragma once

#include <functional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/dialogs/ModalView.h"

namespace player {

// The rating dialog's view: a row of stars, where touching star k always leaves stars 0 to k on, a
// submit button reporting how many are on and a cancel button reporting 0. Hiding it clears the stars.
// Its caption and message hold translation keys, as its buttons' labels do.
class ModalReview : public AnsweringModalView<int> {
public:
    platform::Ref<platform::ui::Text> _submitText;
    platform::Ref<platform::ui::Text> _cancelText;
    std::vector<platform::Ref<platform::ui::Toggle>> _stars;

    void SetShown(bool shown) override;
    // Stars 0 to index on, the rest off (-1: all off), without calling back.
    void OnStar(int index);
    int StarsOn() const;
    void OnOK() { Answer(StarsOn()); }
    void OnClose() { Answer(0); }

protected:
    void Start() override;
    std::vector<platform::ui::Text*> KeyedLabels() override {
        return {_caption.get(), _message.get(), _submitText.get(), _cancelText.get()};
    }
};

// One showing of the rating dialog; the back key reports 0.
class ReviewContent : public ModalViewContent<ModalReview> {
public:
    ReviewContent(ModalReview* view, std::function<void(int)> resultHandler)
        : ModalViewContent(view), result_(std::move(resultHandler)) {}
    void Show() override;
    void Cancel() override;

private:
    std::function<void(int)> result_;
};

}  // namespace player
