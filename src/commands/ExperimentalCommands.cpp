/*
 * Ties the stored "value" of the text box margin command to its member.
 */
#include "commands/ExperimentalCommands.h"

namespace player {

PLAYER_DEFINE_RECORD(TextBoxLeftMargin, "Quillmark.Player.Commands.Experimental.TextBoxLeftMargin", Command) {
    r.field("value", &TextBoxLeftMargin::value);
}

}  // namespace player
