#pragma once

namespace player {

// The back end over a desktop media library. Only its place in the back-end choice exists: its test
// always answers false, so it is never made.
class NativeVideoPlayer_VLC {
public:
    // Clears its availability flag and answers it.
    static bool IsAvailable();

private:
    static inline bool available_ = false;
};

}  // namespace player
