#include "engine/PlaybackSettings.h"

namespace player {

// Stored only as the base of the local user settings, never under a name of its own.
PLAYER_DEFINE_RECORD(PlaybackSettings, "", Record) {
    r.field("mainVolume", &PlaybackSettings::mainVolume)
        .field("textBackgroundAlpha", &PlaybackSettings::textBackgroundAlpha)
        .field("autoModeSpeed", &PlaybackSettings::autoModeSpeed)
        .field("textAnimation", &PlaybackSettings::textAnimation);
}

}  // namespace player
