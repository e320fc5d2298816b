/*
 * Describes the stored form of the timed challenges. Both derive from WaitingCommand, which makes
 * them block boundaries for the dialogue expansion: in the list Count, AnimateObject, Content, the
 * Text is inserted right after Count, at index 1.
 */
#include "commands/TimedChoiceCommands.h"

namespace player {

PLAYER_DEFINE_RECORD(Count, "Quillmark.Player.Commands.QTE.Count", WaitingCommand) {
    r.field("count", &Count::count)
        .field("time", &Count::time)
        .field("nextID", &Count::nextID)
        .field("failID", &Count::failID);
}
// The plus sign in the stored name marks a nested type. Its base is Record, not Command, so a
// colour cannot stand in a command list by itself.
PLAYER_DEFINE_RECORD(Rythm::Color, "Quillmark.Player.Commands.QTE.Rythm+Color", Record) {
    r.field("r", &Rythm::Color::r).field("g", &Rythm::Color::g).field("b", &Rythm::Color::b).field("a", &Rythm::Color::a);
}
PLAYER_DEFINE_RECORD(Rythm, "Quillmark.Player.Commands.QTE.Rythm", WaitingCommand) {
    r.field("speed", &Rythm::speed)
        .field("width", &Rythm::width)
        .field("height", &Rythm::height)
        .field("bkgImg", &Rythm::bkgImg)
        .field("markX", &Rythm::markX)
        .field("markImg", &Rythm::markImg)
        .field("frames", &Rythm::frames)
        .field("frameColor", &Rythm::frameColor)
        .field("framePassColor", &Rythm::framePassColor)
        .field("frameFailColor", &Rythm::frameFailColor)
        .field("nextID", &Rythm::nextID)
        .field("failID", &Rythm::failID);
}

}  // namespace player
