/*
 * Defines the records of the audio commands: the stored name, the base and the fields a class
 * adds.
 */
#include "commands/AudioCommands.h"

namespace player {

// Adjacent string literals join, so PlayBGM is stored as
// "Quillmark.Player.Commands.Audio.PlayBGM".
#define AUDIO "Quillmark.Player.Commands.Audio."

// Abstract: no stored name, so no file can create one.
PLAYER_DEFINE_RECORD(PlayCommand, "", Command) { r.field("name", &PlayCommand::name); }
PLAYER_DEFINE_RECORD(PlayAmbient, AUDIO "PlayAmbient", PlayCommand) { r.field("fadeTime", &PlayAmbient::fadeTime); }
PLAYER_DEFINE_RECORD(StopAmbient, AUDIO "StopAmbient", Command) { r.field("fadeTime", &StopAmbient::fadeTime); }
PLAYER_DEFINE_RECORD(PlayBGM, AUDIO "PlayBGM", PlayCommand) { r.field("fadeTime", &PlayBGM::fadeTime); }
PLAYER_DEFINE_RECORD(StopBGM, AUDIO "StopBGM", Command) { r.field("fadeTime", &StopBGM::fadeTime); }
// The empty body adds no field of its own; the sound's name is declared in the PlayCommand record.
PLAYER_DEFINE_RECORD(PlaySFX, AUDIO "PlaySFX", PlayCommand) {}
PLAYER_DEFINE_RECORD(StopAllSFX, AUDIO "StopAllSFX", PlayCommand) {}
PLAYER_DEFINE_RECORD(PlayVoice, AUDIO "PlayVoice", PlayCommand) {}
PLAYER_DEFINE_RECORD(StopAllVoices, AUDIO "StopAllVoices", PlayCommand) {}

#undef AUDIO

}  // namespace player
