#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// The list dialog's view: a message, a drop-down of options, an OK button, and a close and a back button
// shown only while the dialog may be dismissed. It reports the picked option, or none when dismissed or
// when nothing valid is picked; it starts hidden.
class ModalList : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Dropdown> _dropDown;
    platform::Ref<platform::ui::Text> _message;
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key
    platform::Ref<platform::Object> _closeBtn;
    platform::Ref<platform::Object> _backBtn;
    std::function<void(std::optional<std::string>)> resultHandler;

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetClosable(bool closable);
    bool closable() const { return closable_; }
    void SetMessage(const std::optional<std::string>& text);
    void SetOptions(std::vector<std::string> options);
    const std::vector<std::string>& options() const { return options_; }
    void OnOK();
    void OnClose();

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
    bool closable_ = true;
    std::vector<std::string> options_;
};

// One showing of the list dialog.
class ListContent : public ModalContent {
public:
    ListContent(ModalList* view, std::optional<std::string> message, std::vector<std::string> options, bool closable,
                std::function<void(std::optional<std::string>)> resultHandler)
        : view_(view), message_(std::move(message)), options_(std::move(options)), closable_(closable),
          result_(std::move(resultHandler)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalList> view_;
    std::optional<std::string> message_;
    std::vector<std::string> options_;
    bool closable_;
    std::function<void(std::optional<std::string>)> result_;
};

}  // namespace player
