#pragma once

#include "animation/Command.h"

namespace player {

// Commands of "Quillmark.Player.Commands.Experimental", applied by the experimental module.

// Sets the local x position of the dialogue text box, keeping its y and z.
class TextBoxLeftMargin : public Command {
public:
    float value = 0.0f;
    PLAYER_RECORD(TextBoxLeftMargin)
};

}  // namespace player
