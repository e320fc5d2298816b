/*
 * Links the stored fields of the branching and statement commands to their members; the ids among
 * them are plain texts.
 */
#include "commands/FlowCommands.h"

namespace player {

PLAYER_DEFINE_RECORD(Jump, "Quillmark.Player.Commands.Jump", Command) { r.field("nextID", &Jump::nextID); }
PLAYER_DEFINE_RECORD(Expression, "Quillmark.Player.Commands.Expression", Command) {
    r.field("expression", &Expression::expression);
}
PLAYER_DEFINE_RECORD(Condition, "Quillmark.Player.Commands.Condition", Command) {
    r.field("condition", &Condition::condition).field("nextID", &Condition::nextID).field("elseID", &Condition::elseID);
}
// The stored name ends in "Content", not in the class name, so renaming the class must leave it
// alone.
PLAYER_DEFINE_RECORD(ContentCommand, "Quillmark.Player.Commands.Content", MetaCommand) {
    r.field("speaker", &ContentCommand::speaker).field("text", &ContentCommand::text);
}

}  // namespace player
