#pragma once

#include <optional>
#include <string>

#include "animation/Command.h"

namespace player {

// Rewrites the dialogue meta-commands of a command list before the engine prepares it.
class DialogueExpansion {
public:
    // Every `Content` line becomes a `Text` with its speaker and text, inserted where the block of commands
    // that ends at the line starts (after the last waiting command before it) and taking the start time of
    // the command it is inserted before, and a `WaitInput` in the line's place with its id and start time,
    // continuing at the id of the next command, or at `fallbackId` (the next state) after the last one.
    // Legacy commands are tested by their LegacyFix result; the list keeps them as they are. Returns a new
    // list; the input is not changed.
    static CommandList ExpandContent(const CommandList& commands, const std::optional<std::string>& fallbackId);
};

}  // namespace player
