/*
 * Describes the stored form of the scene transitions. The shared time and easing are listed once,
 * in the TransitionCommand base, and each effect adds just its own settings.
 */
#include "commands/TransitionCommands.h"

namespace player {

PLAYER_DEFINE_RECORD(TransitionCommand, "Quillmark.Player.Commands.SceneTransition.TransitionCommand", Command) {
    r.field("time", &TransitionCommand::time).field("easing", &TransitionCommand::easing);
}
PLAYER_DEFINE_RECORD(Fade, "Quillmark.Player.Commands.SceneTransition.Fade", TransitionCommand) {
    r.field("r", &Fade::r).field("g", &Fade::g).field("b", &Fade::b);
}
// No fields of its own: the type alone selects the effect, and time and easing come from the base.
// The empty body is still needed, since it gives the type its stored name.
PLAYER_DEFINE_RECORD(Blend, "Quillmark.Player.Commands.SceneTransition.Blend", TransitionCommand) {}
PLAYER_DEFINE_RECORD(Mask, "Quillmark.Player.Commands.SceneTransition.Mask", TransitionCommand) {
    r.field("maskTexture", &Mask::maskTexture).field("soft", &Mask::soft);
}
PLAYER_DEFINE_RECORD(PageCurl, "Quillmark.Player.Commands.SceneTransition.PageCurl", TransitionCommand) {}
PLAYER_DEFINE_RECORD(WaterDrop, "Quillmark.Player.Commands.SceneTransition.WaterDrop", TransitionCommand) {}
PLAYER_DEFINE_RECORD(Zoom, "Quillmark.Player.Commands.SceneTransition.Zoom", TransitionCommand) {}
PLAYER_DEFINE_RECORD(Shader, "Quillmark.Player.Commands.SceneTransition.Shader", TransitionCommand) {
    r.field("name", &Shader::name);
}

}  // namespace player
