#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace player {

class ModalMessage;

// One showing of a dialog: fills its view and shows it, hides it, and says what the back key does to it.
class ModalContent {
public:
    virtual ~ModalContent() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Cancel() = 0;
};

// One open dialog of a host; made only by ModalUI::OpenModal.
class ModalEntry {
public:
    explicit ModalEntry(std::shared_ptr<ModalContent> content) : content_(std::move(content)) {}
    bool shown() const { return shown_; }
    // Stores the flag, then shows or hides the content.
    void SetShown(bool shown);
    void Cancel();
    const std::shared_ptr<ModalContent>& content() const { return content_; }

private:
    bool shown_ = false;
    std::shared_ptr<ModalContent> content_;
};

// The host of modal dialogs: a stack of open dialogs of which only the newest is shown, on an overlay (the
// host's own object) that is active exactly while a dialog is open. A dialog is a view placed in the
// screen and a content record made for one showing; several dialogs may share a view, because a
// content's Show applies everything again whenever its dialog becomes the newest. Handlers run
// synchronously and may open or close dialogs. Main thread only.
class ModalUI : public platform::Behaviour {
public:
    ModalUI() = default;
    ModalUI(const ModalUI& other) : Behaviour(other), messageView(other.messageView) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ModalUI>(*this); }
    void RemapReferences(const platform::CloneMap& map) override;

    // The message dialog's view, used in place.
    platform::Ref<ModalMessage> messageView;

    // Appends a dialog and makes it the one shown.
    std::shared_ptr<ModalEntry> OpenModal(std::shared_ptr<ModalContent> content);
    // Hides and removes a dialog of this host; nothing for one that is not open.
    void CloseModal(const std::shared_ptr<ModalEntry>& entry);
    void UpdateVisible();
    // Cancels the newest dialog; true when it went away (closed or covered by a new one).
    bool BackModal();
    void CloseTopmost() { (void)BackModal(); }
    // Hides and removes every dialog, newest first, running no handler.
    void CloseAllModals();
    bool HasModal() const { return !entries_.empty(); }
    // The message dialog; its OK button and the back key close it and run onOK once.
    virtual void ShowMessage(std::optional<std::string> caption, std::optional<std::string> message,
                             std::function<void()> onOK);
    void ShowView(bool visible);
    // Lays out the host's rectangle now; a failure is logged.
    void RebuildLayout();

    const std::vector<std::shared_ptr<ModalEntry>>& entries() const { return entries_; }

private:
    std::vector<std::shared_ptr<ModalEntry>> entries_;
};

}  // namespace player
