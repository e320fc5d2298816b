#include "ui/dialogs/ModalList.h"

#include "text/I18N.h"

namespace player {

void ModalList::SetShown(bool shown) {
    if (shown) Localize();
    shown_ = shown;
    object()->SetActive(shown);
}

void ModalList::SetClosable(bool closable) {
    closable_ = closable;
    if (platform::Object* b = _closeBtn.get()) b->SetActive(closable);
    if (platform::Object* b = _backBtn.get()) b->SetActive(closable);
}

void ModalList::SetMessage(const std::optional<std::string>& text) {
    if (platform::ui::Text* m = _message.get()) m->SetText(text.value_or(""));
}

void ModalList::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    if (platform::ui::Dropdown* dropDown = _dropDown.get()) {
        dropDown->ClearOptions();
        dropDown->AddOptions(options_);
    }
}

void ModalList::OnOK() {
    if (!resultHandler) return;
    platform::ui::Dropdown* dropDown = _dropDown.get();
    int index = dropDown ? dropDown->value() : -1;
    std::optional<std::string> picked;
    if (index >= 0 && static_cast<size_t>(index) < options_.size()) picked = options_[static_cast<size_t>(index)];
    auto handler = resultHandler;
    handler(picked);
}

void ModalList::OnClose() {
    if (!closable_ || !resultHandler) return;
    auto handler = resultHandler;
    handler(std::nullopt);
}

void ModalList::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_buttonText.get());
}

void ModalList::Start() {
    Localize();
    SetShown(shown_);
}

void ListContent::Show() {
    ModalList* v = view_.get();
    if (!v) return;
    v->SetMessage(message_);
    v->SetOptions(options_);
    v->SetClosable(closable_);
    v->resultHandler = result_;
    v->SetShown(true);
}

void ListContent::Hide() {
    if (ModalList* v = view_.get()) v->SetShown(false);
}

void ListContent::Cancel() {
    if (closable_ && result_) result_(std::nullopt);
}

}  // namespace player
