#include "commands/WaitingCommand.h"

namespace player {

// Abstract: no stored name, so no file can create one.
PLAYER_DEFINE_RECORD(WaitingCommand, "", Command) {}

}  // namespace player
