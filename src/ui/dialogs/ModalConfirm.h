#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalView.h"

namespace player {

// The confirmation dialog's view: caption (hidden when empty), message, an OK and a cancel button whose
// labels are translation keys. It answers true or false through its result handler; it starts hidden.
class ModalConfirm : public AnsweringModalView<bool> {
public:
    ModalConfirm() = default;
    ModalConfirm(const ModalConfirm& o)
        : AnsweringModalView(o), _confirmText(o._confirmText), _cancelText(o._cancelText) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalConfirm>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        ModalView::RemapReferences(map);
        map(_confirmText);
        map(_cancelText);
    }

    platform::Ref<platform::ui::Text> _confirmText;
    platform::Ref<platform::ui::Text> _cancelText;

    void OnOK() { Answer(true); }
    void OnCancel() { Answer(false); }

protected:
    std::vector<platform::ui::Text*> KeyedLabels() override { return {_confirmText.get(), _cancelText.get()}; }
};

// One showing of the confirmation dialog; the back key answers false.
class ConfirmContent : public CaptionedContent<ModalConfirm> {
public:
    ConfirmContent(ModalConfirm* view, std::optional<std::string> caption, std::optional<std::string> message,
                   std::function<void(bool)> resultHandler)
        : CaptionedContent(view, std::move(caption), std::move(message), std::move(resultHandler)) {}
    void Cancel() override {
        if (result_) result_(false);
    }
};

}  // namespace player
