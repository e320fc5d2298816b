#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The confirmation dialog's view: caption (hidden when empty), message, an OK and a cancel button whose
// labels are translation keys. It answers true or false through its result handler; it starts hidden.
class ModalConfirm : public platform::Behaviour {
public:
    ModalConfirm() = default;
    ModalConfirm(const ModalConfirm& o)
        : Behaviour(o), _message(o._message), _caption(o._caption), _confirmText(o._confirmText),
          _cancelText(o._cancelText) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalConfirm>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_message);
        map(_caption);
        map(_confirmText);
        map(_cancelText);
    }

    platform::Ref<platform::ui::Text> _message;
    platform::Ref<platform::ui::Text> _caption;
    platform::Ref<platform::ui::Text> _confirmText;
    platform::Ref<platform::ui::Text> _cancelText;
    std::function<void(bool)> resultHandler;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetCaption(const std::optional<std::string>& text);
    void SetMessage(const std::optional<std::string>& text);
    void OnOK();
    void OnCancel();

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
};

// One showing of the confirmation dialog; the back key answers false.
class ConfirmContent : public ModalContent {
public:
    ConfirmContent(ModalConfirm* view, std::optional<std::string> caption, std::optional<std::string> message,
                   std::function<void(bool)> resultHandler)
        : view_(view), caption_(std::move(caption)), message_(std::move(message)), result_(std::move(resultHandler)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalConfirm> view_;
    std::optional<std::string> caption_, message_;
    std::function<void(bool)> result_;
};

}  // namespace player
