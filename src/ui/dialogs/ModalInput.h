#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalView.h"

namespace player {

// The name dialog's view: a message, a one-line field that takes only letters and decimal digits, an OK
// button, and a close and a back button shown only while the dialog may be dismissed. It reports the
// typed text, or none when dismissed; it starts hidden.
class ModalInput : public DismissibleModalView {
public:
    platform::Ref<platform::ui::InputField> _inputField;
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key

    void OnOK();

    // What a name may hold: letters (L*) and decimal digits (Nd), by Unicode general category.
    static bool IsNameCharacter(char32_t c);

protected:
    void Start() override;
    std::vector<platform::ui::Text*> KeyedLabels() override { return {_buttonText.get()}; }
};

// One showing of the name dialog. The limit is set before the initial text, so it cuts that too.
class InputContent : public DismissibleContent<ModalInput> {
public:
    InputContent(ModalInput* view, std::optional<std::string> message, std::optional<std::string> initialValue,
                 int maxLength, bool closable, std::function<void(std::optional<std::string>)> resultHandler)
        : DismissibleContent(view, std::move(message), closable, std::move(resultHandler)),
          initial_(std::move(initialValue)), maxLength_(maxLength) {}

protected:
    void Fill(ModalInput& view) override;

private:
    std::optional<std::string> initial_;
    int maxLength_;
};

}  // namespace player
