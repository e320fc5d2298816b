/*
 * Runs a stack of modal dialogs in which the last entry is the one to show. Opening and closing
 * both change the stack and then call UpdateVisible, which brings the overlay and the entries'
 * shown flags into line with it. Content code runs in the middle of these steps and may change the
 * stack itself, so the methods hold shared copies of entries and look them up again afterwards.
 */
#include "ui/dialogs/ModalUI.h"

#include <algorithm>
#include <exception>

#include "platform/services/Log.h"
#include "platform/ui/Layout.h"
#include "ui/dialogs/ModalMessage.h"

namespace player {

void ModalEntry::SetShown(bool shown) {
    // The flag changes before the content runs, so a nested call sees the new state, and a Hide
    // that throws still leaves the entry marked hidden.
    shown_ = shown;
    if (!content_) return;
    if (shown) content_->Show();
    else content_->Hide();
}

void ModalEntry::Cancel() {
    if (content_) content_->Cancel();
}

void ModalUI::RemapReferences(const platform::CloneMap& map) { map(messageView); }

std::shared_ptr<ModalEntry> ModalUI::OpenModal(std::shared_ptr<ModalContent> content) {
    auto entry = std::make_shared<ModalEntry>(std::move(content));
    entries_.push_back(entry);
    UpdateVisible();
    return entry;
}

void ModalUI::CloseModal(const std::shared_ptr<ModalEntry>& entry) {
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (!entry || it == entries_.end()) return;
    entry->SetShown(false);
    // Hide may have closed dialogs itself; remove this one wherever it now is.
    std::erase(entries_, entry);
    // Uncovers the dialog below, if there is one, by running its Show again.
    UpdateVisible();
}

void ModalUI::UpdateVisible() {
    ShowView(HasModal());
    if (entries_.empty()) return;
    std::shared_ptr<ModalEntry> newest = entries_.back();
    std::shared_ptr<ModalEntry> shown;
    for (const auto& e : entries_)
        if (e->shown()) {
            shown = e;
            break;
        }
    // Closing a covered dialog ends here: the newest is already up, and showing it again would
    // reapply its content.
    if (shown == newest) return;
    if (shown) {
        try {
            shown->SetShown(false);
        } catch (const std::exception&) {
            // The covered dialog failed to hide; the newest is shown all the same.
        }
    }
    newest->SetShown(true);
    RebuildLayout();
}

bool ModalUI::BackModal() {
    if (entries_.empty()) return false;
    std::shared_ptr<ModalEntry> newest = entries_.back();
    newest->Cancel();
    // The shared copy keeps the cancelled entry alive, so a new entry can't reuse its address and
    // pass for it. A dialog that ignores the cancel is still last, which gives false.
    return entries_.empty() || entries_.back() != newest;
}

void ModalUI::CloseAllModals() {
    if (entries_.empty()) return;
    while (!entries_.empty()) {
        std::shared_ptr<ModalEntry> e = entries_.back();
        e->SetShown(false);
        // Hide may already have removed this entry or put others on top, so its place is searched
        // again.
        auto it = std::find(entries_.begin(), entries_.end(), e);
        if (it != entries_.end()) entries_.erase(it);
    }
    ShowView(false);
    RebuildLayout();
}

void ModalUI::ShowMessage(std::optional<std::string> caption, std::optional<std::string> message, std::function<void()> onOK) {
    // The handler closes this dialog first, then runs the caller's handler once.
    // The dialog owns the record through its handler; the record only refers back to the dialog.
    struct Completion {
        platform::Ref<ModalUI> host;
        std::weak_ptr<ModalEntry> entry;
        std::function<void()> onOK;
    };
    auto record = std::make_shared<Completion>(Completion{this, {}, std::move(onOK)});
    auto handler = [record]() {
        if (ModalUI* host = record->host.get()) host->CloseModal(record->entry.lock());
        // The handler is moved out before it runs, so a second press finds nothing to run even if
        // it comes from inside the first.
        std::function<void()> run = std::move(record->onOK);
        record->onOK = nullptr;
        if (run) run();
    };
    auto content = std::make_shared<MessageContent>(messageView.get(), std::move(caption), std::move(message), handler);
    // The entry exists only once OpenModal returns, so the handler reaches it through the record.
    record->entry = OpenModal(std::move(content));
}

void ModalUI::ShowView(bool visible) { object()->SetActive(visible); }

void ModalUI::RebuildLayout() {
    try {
        platform::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(GetComponent<platform::ui::RectTransform>());
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
    }
}

}  // namespace player
