#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace player {

// What the chapter's and the story's end dialogs share: a message holding a translation key, and buttons
// whose labels are translated once (at the first show, so its first frame is in the language, or at
// Start), a button offered only while it has something to do. Neither closes itself or hears the back
// key: the host closes every dialog when the story screen is reset.
class ModalEndView : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _message;  // holds a translation key

    void SetShown(bool shown);
    bool shown() const { return shown_; }
    void RemapReferences(const platform::CloneMap& map) override { map(_message); }

protected:
    ModalEndView() = default;
    ModalEndView(const ModalEndView& o) : Behaviour(o), _message(o._message) {}
    void Start() override;
    // Every button of the dialog, for their labels.
    virtual std::vector<platform::ui::Button*> Buttons() const = 0;
    // Shows the buttons that have an action and hides the others; run at every show and hide.
    virtual void OfferButtons() = 0;

private:
    void Localize();
    bool shown_ = false;
    bool localized_ = false;
};

// Translates the UI text of a button's child named "Text" in place.
void LocalizeButton(platform::ui::Button* button);

}  // namespace player
