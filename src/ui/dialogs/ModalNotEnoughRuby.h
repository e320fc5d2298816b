#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The dialog saying the player lacks rubies and asking whether to get more: OK answers true, the close
// button and the back key false. It starts hidden.
class ModalNotEnoughRuby : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _message;     // translated at start when its text is a key
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key
    std::function<void(bool)> resultHandler;

    virtual void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetMessage(const std::optional<std::string>& text);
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

// One showing of a shortage dialog; the back key answers false.
class ShortageContent : public ModalContent {
public:
    ShortageContent(ModalNotEnoughRuby* view, std::optional<std::string> message, std::function<void(bool)> resultHandler)
        : view_(view), message_(std::move(message)), result_(std::move(resultHandler)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalNotEnoughRuby> view_;
    std::optional<std::string> message_;
    std::function<void(bool)> result_;
};

}  // namespace player
