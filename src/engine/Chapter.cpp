/*
 * Gives chapters and their states a stored form and finds states by their own id or by a command
 * they hold. Both searches go in play order, and the pointer returned belongs to the chapter, so
 * it lasts only as long as the state does.
 */
#include "engine/Chapter.h"

namespace player {

PLAYER_DEFINE_RECORD(Chapter::CommandState, "Quillmark.Player.Chapter+CommandState", Record) {
    r.field("id", &Chapter::CommandState::id).field("commands", &Chapter::CommandState::commands);
}

PLAYER_DEFINE_RECORD(Chapter, "Quillmark.Player.Chapter", Record) {
    r.field("id", &Chapter::id).field("states", &Chapter::states);
}

const Chapter::CommandState* Chapter::FindState(const std::string& stateID) const {
    for (auto& state : states)
        if (state && state->id == stateID) return state.get();
    return nullptr;
}

const Chapter::CommandState* Chapter::FindStateOfCommand(const std::string& commandID) const {
    for (auto& state : states) {
        if (!state) continue;
        for (auto& command : state->commands)
            if (command && command->id == commandID) return state.get();
    }
    return nullptr;
}

}  // namespace player
