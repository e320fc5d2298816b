/*
 * Declares the audio commands as plain data; what they do happens in Audio::Apply.
 */
#pragma once

#include <string>

#include "animation/Command.h"

namespace player {

// Commands of "Quillmark.Player.Commands.Audio", applied by the audio module.

// Abstract: a command about the sound named `name`.
class PlayCommand : public Command {
public:
    std::string name;
    PLAYER_RECORD(PlayCommand)

protected:
    // Protected, so only derived classes can construct one.
    PlayCommand() = default;
};

class PlayAmbient : public PlayCommand {
public:
    // In seconds. The default 0 is below the 0.05 s limit of LoopChannel, so the track starts
    // without a fade.
    float fadeTime = 0.0f;
    PLAYER_RECORD(PlayAmbient)
};

class StopAmbient : public Command {
public:
    float fadeTime = 0.0f;
    PLAYER_RECORD(StopAmbient)
};

class PlayBGM : public PlayCommand {
public:
    float fadeTime = 0.0f;
    PLAYER_RECORD(PlayBGM)
};

class StopBGM : public Command {
public:
    float fadeTime = 0.0f;
    PLAYER_RECORD(StopBGM)
};

class PlaySFX : public PlayCommand {
public:
    PLAYER_RECORD(PlaySFX)
};

// Being a PlayCommand, it passes a test for that base, so code that tells them apart must test the
// concrete class.
class StopAllSFX : public PlayCommand {
public:
    PLAYER_RECORD(StopAllSFX)
};

class PlayVoice : public PlayCommand {
public:
    PLAYER_RECORD(PlayVoice)
};

class StopAllVoices : public PlayCommand {
public:
    PLAYER_RECORD(StopAllVoices)
};

}  // namespace player
