#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/Command.h"
#include "util/Record.h"

namespace player {

// The playable chapter: its states in play order, each a batch of timed commands that the engine prepares
// and plays one at a time. Read from the chapter file (stored as "Quillmark.Player.Chapter"); the engine
// changes it only by giving choices their ids.
class Chapter : public Record {
public:
    class CommandState : public Record {
    public:
        std::string id = Command::NewId();
        std::vector<std::shared_ptr<Command>> commands;
        PLAYER_RECORD(CommandState)
    };

    std::string id = Command::NewId();
    std::vector<std::shared_ptr<CommandState>> states;

    // The first state (in order) whose id is `id`, or null. Null entries are skipped.
    const CommandState* FindState(const std::string& id) const;
    // The first state that holds a command with this id (null commands skipped), or null.
    const CommandState* FindStateOfCommand(const std::string& commandID) const;

    PLAYER_RECORD(Chapter)
};

}  // namespace player
