#pragma once

#include <memory>

#include "animation/Command.h"

namespace player {

// The commands at which playback waits for the player (a tap, a choice, a dialog, a timed challenge, an
// episode or chapter end). The dialogue expansion uses them as boundaries. Abstract, without fields.
class WaitingCommand : public Command {
public:
    PLAYER_RECORD(WaitingCommand)

protected:
    WaitingCommand() = default;
};

// A command whose stored values may be of an older form. The dialogue expansion calls LegacyFix on every
// command that has it and uses the result in place of the stored command.
class LegacyCommand {
public:
    virtual ~LegacyCommand() = default;
    // The command to use in place of this one (it may be this one, brought up to date). The command must
    // be held by a std::shared_ptr, as every command read from a file is.
    virtual std::shared_ptr<Command> LegacyFix() = 0;
};

}  // namespace player
