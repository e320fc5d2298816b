#pragma once

namespace platform {

// Steps frames with a fixed time step, as fast as they run: exact and deterministic (tests, headless runs).
class HeadlessDriver {
public:
    static constexpr float kDefaultDt = 1.0f / 30.0f;

    // Boots the loop first when that has not happened (FrameLoop::Boot: scene 0 and the start hooks).
    static void Step(float dt = kDefaultDt);
    // Up to `frames` frames, fewer when a quit is requested; returns how many ran.
    static int Run(int frames, float dt = kDefaultDt);
};

}  // namespace platform
