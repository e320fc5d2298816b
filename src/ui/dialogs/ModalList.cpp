/*
 * Keeps the option texts beside the drop-down, so that OK can turn the selected index back into
 * its text.
 */
#include "ui/dialogs/ModalList.h"

namespace player {

void ModalList::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    if (platform::ui::Dropdown* dropDown = _dropDown.get()) {
        dropDown->ClearOptions();
        dropDown->AddOptions(options_);
    }
}

void ModalList::OnOK() {
    platform::ui::Dropdown* dropDown = _dropDown.get();
    int index = dropDown ? dropDown->value() : -1;
    std::optional<std::string> picked;
    // With three options, indexes 0 to 2 pick a text; -1 or 3 leaves the answer empty.
    if (index >= 0 && static_cast<size_t>(index) < options_.size()) picked = options_[static_cast<size_t>(index)];
    Answer(picked);
}

}  // namespace player
