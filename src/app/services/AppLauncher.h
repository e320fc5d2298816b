#pragma once

namespace player {

class AppServices;

// The app's start, which the start-up runs once every scene is loaded (Init::launcher): the app services,
// made once and kept for the run. The engine's start-up knows nothing of the app; the app installs this.
class AppLauncher {
public:
    static void Install();
    // Makes the app services unless they are made already.
    static void Launch();
    // The services Launch made; null before and after.
    static AppServices* services();
    // Ends the services (the end of a run, tests); the launcher stays installed.
    static void Reset();
};

}  // namespace player
