#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace player {

// The outcome of one spin as the server decided it: the points won (0 for a loss) and the name of the
// winning symbol, if it named one.
using SpinResultReceiver = std::function<void(int32_t points, const std::optional<std::string>& symbol)>;
// Asks the server for the outcome of one spin and hands it to the receiver when it comes. A request that
// fails never calls the receiver.
using SpinRequester = std::function<void(SpinResultReceiver receiver)>;

// A minigame of the app: a scene object that registers itself under its name when it wakes, and that the
// app starts from the main menu by that name.
class Minigame {
public:
    virtual ~Minigame() = default;
    virtual std::string Name() const = 0;
    // Shows the minigame. A spin asks `requestSpin`; `onSpinDone` runs once a spin's outcome has been shown;
    // `onExit` once the minigame has gone.
    virtual void StartGame(SpinRequester requestSpin, std::function<void()> onSpinDone, std::function<void()> onExit) = 0;
    virtual void Exit() = 0;
    // Whether a new spin may start now.
    virtual void SetAvailable(bool available) = 0;
    // The player's points, for display.
    virtual void SetPoints(int32_t points) = 0;
};

// Where minigames register when they wake. The registry that starts them installs its handler here; a
// registration without a handler is dropped.
class MinigameRegistration {
public:
    using Handler = std::function<void(Minigame& minigame, int32_t unused)>;
    static void SetHandler(Handler handler);
    static void Register(Minigame& minigame, int32_t unused = 0);
    static void ResetForTests() { SetHandler({}); }
};

}  // namespace player
