#pragma once

namespace player {

// The one way the system plays a video into a texture. For now only its volume, shared by every player,
// which the audio module sets from the player's main volume.
class NativeVideoPlayer {
public:
    // Kept as given (not clamped): every player applies it to its back end.
    static inline float globalVolume = 1.0f;

    static void SetGlobalVolume(float volume) { globalVolume = volume; }
};

}  // namespace player
