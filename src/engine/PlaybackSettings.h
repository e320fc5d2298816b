#pragma once

#include "util/Record.h"

namespace player {

// The player's playback settings, which the engine hands unchanged to its settings listeners. The stored
// local user settings derive from it.
class PlaybackSettings : public Record {
public:
    float mainVolume = 1.0f;           // read by the audio module
    float textBackgroundAlpha = 0.6f;  // opacity of the text box backgrounds
    float autoModeSpeed = 0.5f;        // automatic advance, 0 slowest, 1 fastest
    bool textAnimation = true;         // lines are typed out

    PLAYER_RECORD(PlaybackSettings)
};

}  // namespace player
