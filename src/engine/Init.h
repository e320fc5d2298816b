#pragma once

#include <functional>
#include <memory>

#include "platform/core/Routine.h"

namespace player {

class AppServices;

// Start-up, from process start to the app services: build information, frame pacing, every scene of the
// build loaded in turn, then the app services.
class Init {
public:
    // Hooks the start-up into the frame loop's boot: build information before the first scene, Setup
    // after it. Call once before the driver runs.
    static void Install();

    static void Setup();
    static platform::Routine LoadScenesRoutine();
    static void Launch();

    // What Launch runs; by default it creates the app services (tests replace it).
    static std::function<void()> launcher;
    // What Launch does without a launcher: the app services are made (once).
    static void StartAppServices();
    static AppServices* appServices();
    static void Reset();  // tests

private:
    static std::unique_ptr<AppServices> services_;
};

}  // namespace player
