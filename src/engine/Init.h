#pragma once

#include <functional>

#include "platform/core/Routine.h"

namespace player {

// Start-up, from process start to the app: build information, frame pacing, every scene of the build
// loaded in turn, then the launcher the app installed.
class Init {
public:
    // Hooks the start-up into the frame loop's boot: build information before the first scene, Setup
    // after it. Call once before the driver runs.
    static void Install();

    static void Setup();
    static platform::Routine LoadScenesRoutine();
    static void Launch();

    // What Launch runs: the app installs its own start here (the app services, or a story played offline),
    // since the app stands above the engine. Without one, Launch does nothing.
    static std::function<void()> launcher;
    static void Reset();  // tests
};

}  // namespace player
