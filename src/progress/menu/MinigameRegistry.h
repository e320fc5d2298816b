#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace player {

// A minigame of the app, registered under its name when its scene object wakes.
class Minigame {
public:
    // Asks the server for one spin; the receiver gets (points, symbol name).
    using SpinRequester = std::function<void(std::function<void(int32_t points, std::optional<std::string> symbol)>)>;

    virtual ~Minigame() = default;
    virtual std::string Name() const = 0;
    virtual void StartGame(SpinRequester requestSpin, std::function<void()> onSpinDone, std::function<void()> onExit) = 0;
    virtual void Exit() = 0;  // runs its exit action when it has gone
    virtual void SetAvailable(bool available) = 0;
    virtual void SetPoints(int32_t points) = 0;
};

// Between the minigames and the app: the registered games by name, the one running, and the availability
// and points passed to all of them. One per app run; Reset for tests.
class MinigameRegistry {
public:
    // The second argument is not used. A second registration of a name is logged and ignored.
    static void Register(std::shared_ptr<Minigame> minigame, int32_t unused = 0);
    // Nothing for a name that is missing, empty or not registered.
    static void StartGame(const std::optional<std::string>& name, Minigame::SpinRequester requestSpin,
                          std::function<void()> onSpinDone, std::function<void()> onExit);
    static void ExitGame();
    static void SetAvailable(bool available);
    static void SetPoints(int32_t points);
    static std::vector<std::string> Names();
    static bool IsRunning();
    static void Reset();
};

}  // namespace player
