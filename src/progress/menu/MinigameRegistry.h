#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progress/menu/Minigame.h"

namespace player {

// Between the minigames and the app: the registered games by name, the one running, and the availability
// and points passed to all of them. Minigames register through MinigameRegistration when they wake;
// Install makes this registry their handler. Registrations last for the app run (the games are scene
// objects of the app's whole life). One per app run; Reset for tests.
class MinigameRegistry {
public:
    static void Install();  // MinigameRegistration's handler becomes Register
    // The second argument is not used. A second registration of a name is logged and ignored.
    static void Register(Minigame& minigame, int32_t unused = 0);
    // Nothing for a name that is missing, empty or not registered.
    static void StartGame(const std::optional<std::string>& name, SpinRequester requestSpin,
                          std::function<void()> onSpinDone, std::function<void()> onExit);
    static void ExitGame();
    static void SetAvailable(bool available);
    static void SetPoints(int32_t points);
    static std::vector<std::string> Names();
    static bool IsRunning();
    static void Reset();  // no games, none running, points 0, no registration handler
};

}  // namespace player
