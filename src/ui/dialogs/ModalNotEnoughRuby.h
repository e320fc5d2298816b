#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalView.h"

namespace player {

// The dialog saying the player lacks rubies and asking whether to get more: OK answers true, the close
// button and the back key false. It has no caption; its message is translated at start when its text is
// a key. It starts hidden.
class ModalNotEnoughRuby : public AnsweringModalView<bool> {
public:
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key

    void OnOK() { Answer(true); }
    void OnClose() { Answer(false); }

protected:
    void Start() override;
    std::vector<platform::ui::Text*> KeyedLabels() override { return {_buttonText.get()}; }
};

// One showing of a shortage dialog; the back key answers false.
class ShortageContent : public ModalViewContent<ModalNotEnoughRuby> {
public:
    ShortageContent(ModalNotEnoughRuby* view, std::optional<std::string> message, std::function<void(bool)> resultHandler)
        : ModalViewContent(view), message_(std::move(message)), result_(std::move(resultHandler)) {}
    void Show() override;
    void Cancel() override;

private:
    std::optional<std::string> message_;
    std::function<void(bool)> result_;
};

}  // namespace player
