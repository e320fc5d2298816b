#pragma once

#include <string>

#include "animation/Command.h"

namespace player {

// Commands of "Quillmark.Player.Commands": branching, statements and the dialogue meta-command.

// Jumps to the command `nextID` (a missing one moves playback to the first command section).
class Jump : public Command {
public:
    std::string nextID;
    PLAYER_RECORD(Jump)
};

// Runs the statement once (per command between two prepared jumps).
class Expression : public Command {
public:
    std::string expression;
    PLAYER_RECORD(Expression)
};

// Jumps to `nextID` when `condition` holds, else to `elseID`.
class Condition : public Command {
public:
    std::string condition;
    std::string nextID;
    std::string elseID;
    PLAYER_RECORD(Condition)
};

// A dialogue line with a wait for a tap; rewritten into a Text and a WaitInput before playback. Stored
// as "Quillmark.Player.Commands.Content".
class ContentCommand : public MetaCommand {
public:
    std::string speaker;
    std::string text;
    PLAYER_RECORD(ContentCommand)
};

}  // namespace player
