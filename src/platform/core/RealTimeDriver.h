#pragma once

#include <functional>

namespace platform {

// Steps frames on the real clock, paced by Time::targetFrameRate (or the display's refresh rate divided by
// Time::vSyncCount when that is above 0). A frame's dt is the real time since the previous one, bounded by
// Time::maximumDeltaTime; realtimeSinceStartup reads the clock. No frames run while the application is
// paused. The window driver runs on this with its own event and present steps.
class RealTimeDriver {
public:
    struct Options {
        int maxFrames = 0;        // 0: no limit
        double maxSeconds = 0;    // 0: no limit
        double refreshRate = 60;  // of the display, for vSyncCount
        std::function<void()> beforeFrame;  // e.g. take the window's events
        std::function<void()> afterFrame;   // e.g. show the frame
        // Called over and over while paused, instead of frames; should wait a little (default: 20 ms).
        std::function<void()> whilePaused;
    };

    // Boots the loop when needed, then runs until a quit is requested or a limit is reached; returns the
    // number of frames run.
    static int Run(const Options& options);

    // Seconds between frames for the current pacing settings.
    static double FrameInterval(double refreshRate = 60);
};

}  // namespace platform
