#include "content/MissingCommand.h"

namespace player {

// Named outside the commands' namespace, so that a chapter holding one can still be written out.
PLAYER_DEFINE_RECORD(MissingCommand, "Quillmark.Player.MissingCommand", Command) {}

}  // namespace player
