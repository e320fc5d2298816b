#include "progress/menu/MinigameRegistry.h"

#include "platform/services/Log.h"

namespace player {

namespace {

struct Registry {
    std::map<std::string, std::shared_ptr<Minigame>> games;
    std::shared_ptr<Minigame> current;
    int32_t points = 0;
};

Registry& State() {
    static Registry registry;
    return registry;
}

}  // namespace

void MinigameRegistry::Register(std::shared_ptr<Minigame> minigame, int32_t) {
    if (!minigame) return;
    std::string name = minigame->Name();
    if (!State().games.emplace(name, minigame).second)
        platform::Log::Error("Error: minigame " + name + " is already registered at Minigames");
}

void MinigameRegistry::StartGame(const std::optional<std::string>& name, Minigame::SpinRequester requestSpin,
                                 std::function<void()> onSpinDone, std::function<void()> onExit) {
    if (!name || name->empty()) return;
    auto& s = State();
    auto found = s.games.find(*name);
    if (found == s.games.end()) return;
    auto game = found->second;
    s.current = game;
    std::weak_ptr<Minigame> started = game;
    game->StartGame(std::move(requestSpin), std::move(onSpinDone), [started, onExit] {
        // Only the game that is still current clears it: a newer start keeps its own.
        auto& s = State();
        if (s.current == started.lock()) s.current.reset();
        if (onExit) onExit();
    });
    game->SetPoints(s.points);
}

void MinigameRegistry::ExitGame() {
    auto& s = State();
    if (!s.current) return;
    auto game = std::move(s.current);
    s.current.reset();
    game->Exit();
}

void MinigameRegistry::SetAvailable(bool available) {
    auto games = State().games;  // a game may register another while told
    for (auto& [name, game] : games) game->SetAvailable(available);
}

void MinigameRegistry::SetPoints(int32_t points) {
    auto games = State().games;
    for (auto& [name, game] : games) game->SetPoints(points);
    State().points = points;
}

std::vector<std::string> MinigameRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, game] : State().games) names.push_back(name);
    return names;
}

bool MinigameRegistry::IsRunning() { return State().current != nullptr; }

void MinigameRegistry::Reset() { State() = Registry{}; }

}  // namespace player
