#pragma once

#include "platform/core/Transform.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/dialogs/ModalUI.h"
#include "ui/story/QuestionUI.h"

// Builders of the game screen's views, in canvas units of the reference screen.
namespace player::app {

// The choice panel over its parent (hidden): a column of option buttons in the middle, copied from an
// ordinary template and a premium one with a price and a gem; both carry the AI marker.
QuestionUI* BuildChoicePanel(platform::Transform* parent);
// A dialog host over its parent (hidden until a dialog opens): a dimming overlay that takes every press,
// with the message dialog (caption, message, an OK button labelled by the key "BUTTON_OK").
ModalUI* BuildModalHost(platform::Transform* parent);
// The message dialog's view (hidden) under a dialog host.
ModalMessage* BuildMessageView(platform::Transform* host);

}  // namespace player::app
