#pragma once

namespace player {

// The back end that plays through the app's native Android player and its OpenGL ES render plugin. Only
// its availability test exists here: the player itself lives in the app's Java part and draws through a
// GLES render-thread plugin, neither of which a Linux build has, so it is never chosen.
class NativeVideoPlayer_Android {
public:
    // Computed once: false unless the graphics device is OpenGL ES 2 or 3 (ours is the CPU renderer), and
    // then false as well, since the Java class cannot be asked without a Java runtime.
    static bool IsAvailable();
};

}  // namespace player
