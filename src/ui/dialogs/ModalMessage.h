#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The message dialog's view: caption (hidden when empty), message and one button, whose label is a
// translation key. It starts hidden.
class ModalMessage : public platform::Behaviour {
public:
    ModalMessage() = default;
    ModalMessage(const ModalMessage& o)
        : Behaviour(o), _message(o._message), _caption(o._caption), _buttonText(o._buttonText) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalMessage>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_message);
        map(_caption);
        map(_buttonText);
    }

    platform::Ref<platform::ui::Text> _message;
    platform::Ref<platform::ui::Text> _caption;
    platform::Ref<platform::ui::Text> _buttonText;
    std::function<void()> resultHandler;

    void SetCaption(const std::optional<std::string>& text);
    void SetMessage(const std::optional<std::string>& text);
    void SetShown(bool shown);
    bool shown() const { return shown_; }
    // The button's handler.
    void OnOK();

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
};

// One showing of the message dialog.
class MessageContent : public ModalContent {
public:
    MessageContent(ModalMessage* view, std::optional<std::string> caption, std::optional<std::string> message,
                   std::function<void()> onOK)
        : view_(view), caption_(std::move(caption)), message_(std::move(message)), onOK_(std::move(onOK)) {}
    void Show() override;
    void Hide() override;
    // The back key acts as the button.
    void Cancel() override;

private:
    platform::Ref<ModalMessage> view_;
    std::optional<std::string> caption_, message_;
    std::function<void()> onOK_;
};

}  // namespace player
