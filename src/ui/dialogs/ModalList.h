#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalView.h"

namespace player {

// The list dialog's view: a message, a drop-down of options, an OK button, and a close and a back button
// shown only while the dialog may be dismissed. It reports the picked option, or none when dismissed or
// when nothing valid is picked; it starts hidden.
class ModalList : public DismissibleModalView {
public:
    platform::Ref<platform::ui::Dropdown> _dropDown;
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key

    void SetOptions(std::vector<std::string> options);
    const std::vector<std::string>& options() const { return options_; }
    void OnOK();

protected:
    std::vector<platform::ui::Text*> KeyedLabels() override { return {_buttonText.get()}; }

private:
    std::vector<std::string> options_;
};

// One showing of the list dialog.
class ListContent : public DismissibleContent<ModalList> {
public:
    ListContent(ModalList* view, std::optional<std::string> message, std::vector<std::string> options, bool closable,
                std::function<void(std::optional<std::string>)> resultHandler)
        : DismissibleContent(view, std::move(message), closable, std::move(resultHandler)),
          options_(std::move(options)) {}

protected:
    void Fill(ModalList& view) override { view.SetOptions(options_); }

private:
    std::vector<std::string> options_;
};

}  // namespace player
