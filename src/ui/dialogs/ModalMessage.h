#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalView.h"

namespace player {

// The message dialog's view: caption (hidden when empty), message and one button, whose label is a
// translation key. It starts hidden.
class ModalMessage : public AnsweringModalView<> {
public:
    ModalMessage() = default;
    ModalMessage(const ModalMessage& o) : AnsweringModalView(o), _buttonText(o._buttonText) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalMessage>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        ModalView::RemapReferences(map);
        map(_buttonText);
    }

    platform::Ref<platform::ui::Text> _buttonText;

    // The button's handler.
    void OnOK() { Answer(); }

protected:
    std::vector<platform::ui::Text*> KeyedLabels() override { return {_buttonText.get()}; }
};

// One showing of the message dialog.
class MessageContent : public CaptionedContent<ModalMessage> {
public:
    MessageContent(ModalMessage* view, std::optional<std::string> caption, std::optional<std::string> message,
                   std::function<void()> onOK)
        : CaptionedContent(view, std::move(caption), std::move(message), std::move(onOK)) {}
    // The back key acts as the button.
    void Cancel() override {
        if (result_) result_();
    }
};

}  // namespace player
