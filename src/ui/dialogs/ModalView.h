#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/ModalUI.h"

namespace player {

// What the dialog views share: a message, a caption where the dialog has one (hidden while its text is
// empty), the labels whose texts are translation keys (the buttons'), and showing and hiding. The labels
// are registered with I18N once: at the first show, so the dialog's first frame is in the language, or at
// Start. A view starts hidden.
class ModalView : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _message;
    platform::Ref<platform::ui::Text> _caption;

    virtual void SetShown(bool shown);
    bool shown() const { return shown_; }
    void SetCaption(const std::optional<std::string>& text);
    void SetMessage(const std::optional<std::string>& text);

    void RemapReferences(const platform::CloneMap& map) override;

protected:
    ModalView() = default;
    // For Clone: the labels are copied; showing and the registration of the labels start afresh.
    ModalView(const ModalView& o) : Behaviour(o), _message(o._message), _caption(o._caption) {}

    void Start() override;
    // The labels whose texts are translation keys, in the order they are registered.
    virtual std::vector<platform::ui::Text*> KeyedLabels() = 0;

private:
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
};

// A dialog view whose buttons answer through one result handler.
template <class... A>
class AnsweringModalView : public ModalView {
public:
    std::function<void(A...)> resultHandler;

protected:
    AnsweringModalView() = default;
    AnsweringModalView(const AnsweringModalView& o) : ModalView(o) {}

    // The handler runs as a copy, so it may replace itself.
    void Answer(A... answer) {
        if (auto handler = resultHandler) handler(std::move(answer)...);
    }
};

// A dialog that answers a text, or none when dismissed; it may be dismissed (its close button, its back
// button, the back key) only while it is closable, and those buttons show only then.
class DismissibleModalView : public AnsweringModalView<std::optional<std::string>> {
public:
    platform::Ref<platform::Object> _closeBtn;
    platform::Ref<platform::Object> _backBtn;

    void SetClosable(bool closable);
    bool closable() const { return closable_; }
    void OnClose();

private:
    bool closable_ = true;
};

// One showing of a dialog view; hiding it hides the view.
template <class View>
class ModalViewContent : public ModalContent {
public:
    void Hide() override {
        if (View* v = view_.get()) v->SetShown(false);
    }

protected:
    explicit ModalViewContent(View* view) : view_(view) {}
    platform::Ref<View> view_;
};

// One showing of a dialog with a caption and a message, and the handler its buttons answer.
template <class View>
class CaptionedContent : public ModalViewContent<View> {
public:
    using Handler = decltype(View::resultHandler);
    void Show() override {
        View* v = this->view_.get();
        if (!v) return;
        v->SetCaption(caption_);
        v->SetMessage(message_);
        v->resultHandler = result_;
        v->SetShown(true);
    }

protected:
    CaptionedContent(View* view, std::optional<std::string> caption, std::optional<std::string> message,
                     Handler resultHandler)
        : ModalViewContent<View>(view), caption_(std::move(caption)), message_(std::move(message)),
          result_(std::move(resultHandler)) {}
    std::optional<std::string> caption_, message_;
    Handler result_;
};

// One showing of a dismissible dialog: its message, its own controls, whether it may be dismissed, and
// the handler its buttons answer; the back key dismisses it while it may be dismissed.
template <class View>
class DismissibleContent : public ModalViewContent<View> {
public:
    using Handler = std::function<void(std::optional<std::string>)>;
    void Show() override {
        View* v = this->view_.get();
        if (!v) return;
        v->SetMessage(message_);
        Fill(*v);
        v->SetClosable(closable_);
        v->resultHandler = result_;
        v->SetShown(true);
    }
    void Cancel() override {
        if (closable_ && result_) result_(std::nullopt);
    }

protected:
    DismissibleContent(View* view, std::optional<std::string> message, bool closable, Handler resultHandler)
        : ModalViewContent<View>(view), message_(std::move(message)), closable_(closable),
          result_(std::move(resultHandler)) {}
    // Fills the dialog's own controls, after its message.
    virtual void Fill(View& view) = 0;

private:
    std::optional<std::string> message_;
    bool closable_;
    Handler result_;
};

}  // namespace player
