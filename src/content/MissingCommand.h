#pragma once

#include "animation/Command.h"

namespace player {

// Stands in for a stored command whose class no longer exists: it keeps the command's id, start time and
// place in its list, and no module applies it.
class MissingCommand final : public Command {
public:
    PLAYER_RECORD(MissingCommand)
};

}  // namespace player
