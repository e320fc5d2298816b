#pragma once

#include <optional>
#include <string>

#include "app/InputScript.h"

namespace player::app {

// What the player's screens show, for the input script's steps and the end of a headless run: the story
// screen's choices, line and end dialogs, the menu's name input and dialogs, the loading views' dialogs.
// Reads the live views; main thread only.
InputScript::Screen PlayerScreen();

// The end dialog of a chapter or of the story, when one is shown.
bool EndDialogShown();

// The text of the start-up message dialog (the loading views' network and server dialogs), while it is
// open, else nothing.
std::optional<std::string> OpenStartupDialog();

}  // namespace player::app
