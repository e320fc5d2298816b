#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The name dialog's view: a message, a one-line field that takes only letters and decimal digits, an OK
// button, and a close and a back button shown only while the dialog may be dismissed. It reports the
// typed text, or none when dismissed; it starts hidden.
class ModalInput : public platform::Behaviour {
public:
    platform::Ref<platform::ui::InputField> _inputField;
    platform::Ref<platform::ui::Text> _message;
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key
    platform::Ref<platform::Object> _closeBtn;
    platform::Ref<platform::Object> _backBtn;
    std::function<void(std::optional<std::string>)> resultHandler;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetClosable(bool closable);
    bool closable() const { return closable_; }
    void OnOK();
    void OnClose();

    // What a name may hold: letters (L*) and decimal digits (Nd), by Unicode general category.
    static bool IsNameCharacter(char32_t c);

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
    bool closable_ = true;
};

// One showing of the name dialog. The limit is set before the initial text, so it cuts that too.
class InputContent : public ModalContent {
public:
    InputContent(ModalInput* view, std::optional<std::string> message, std::optional<std::string> initialValue,
                 int maxLength, bool closable, std::function<void(std::optional<std::string>)> resultHandler)
        : view_(view), message_(std::move(message)), initial_(std::move(initialValue)), maxLength_(maxLength),
          closable_(closable), result_(std::move(resultHandler)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalInput> view_;
    std::optional<std::string> message_, initial_;
    int maxLength_;
    bool closable_;
    std::function<void(std::optional<std::string>)> result_;
};

}  // namespace player
