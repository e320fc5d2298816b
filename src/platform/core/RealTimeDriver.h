#pragma once

#include <functional>

namespace platform {

// Steps frames on the real clock, paced by Time::targetFrameRate (or the display's refresh rate divided by
// Time::vSyncCount when that is above 0). Frames start on a grid of slots one interval apart from the
// start of the run, so the pace never drifts; a frame's dt is the time between its slot and the previous
// frame's, a whole number of intervals, bounded by Time::maximumDeltaTime (story time keeps to the clock).
// A frame that ran past its successor's slot makes the loop drop the slots it missed (more than half an
// interval late) and run the next one due, rather than fall behind. realtimeSinceStartup reads the clock.
// No frames run while the application is paused; the grid starts again on resuming. The window driver
// runs on this with its own event and present steps.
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
        // The clock in seconds and a wait until a time on it (default: the steady clock and a sleep); tests
        // give their own, so pacing is checked without waiting.
        std::function<double()> clock;
        std::function<void(double)> waitUntil;
    };

    // What a run did.
    struct Stats {
        int frames = 0;   // frames run
        int dropped = 0;  // slots passed over because a frame ran late
    };

    // Boots the loop when needed, then runs until a quit is requested or a limit is reached; returns the
    // number of frames run.
    static int Run(const Options& options, Stats* stats = nullptr);

    // Seconds between frames for the current pacing settings.
    static double FrameInterval(double refreshRate = 60);
};

}  // namespace platform
