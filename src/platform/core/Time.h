#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// The frame clock. The frame loop moves it once per frame; everything reads it.
class Time {
public:
    static float deltaTime();          // scaled seconds of this frame (unscaled × timeScale)
    static double time();              // scaled seconds since start, at the start of this frame
    static float unscaledDeltaTime();  // real seconds of this frame
    static double unscaledTime();      // real seconds since start, at the start of this frame
    // Real seconds since start. Headless this is unscaledTime (exact, deterministic); on the real clock it
    // reads the clock and so also moves within a frame.
    static double realtimeSinceStartup();
    static int64_t frameCount();  // frames begun: 0 before the first, 1 during the first

    static float timeScale();
    static void SetTimeScale(float scale);  // >= 0; 0 holds scaled time (and scaled waits)

    // Frame pacing for the real-clock drivers. A target of 0 or less means the default, 60 frames per
    // second; a vSync count above 0 paces to the display's refresh rate divided by it instead.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static int vSyncCount();
    static void SetVSyncCount(int count);

    // The real-clock driver bounds a frame's time after a stall; headless frames take dt as given.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    // Drivers: advance by one frame of `unscaledSeconds` real seconds.
    static void AdvanceFrame(float unscaledSeconds);
    // Drivers: where realtimeSinceStartup comes from (empty: the stepped time).
    static void SetRealtimeSource(std::function<double()> source);
    // Whether a real-clock driver runs the frames (a real-time source is set). Services that could wait for
    // work of their own threads wait only headless, where waiting keeps every frame the same.
    static bool onRealClock();

    static void Reset();  // back to the start: every time 0, scale 1, pacing defaults (tests)
};

}  // namespace platform
