/*
 * Keeps the registered minigames by name in one process-wide state and forwards the app's calls to
 * them. StartGame marks a game as current before starting it, and the exit callback it passes
 * along clears that mark again. Games are held as plain pointers, not owned, so each must outlive
 * its entry.
 */
#include "progress/menu/MinigameRegistry.h"

#include <map>

#include "platform/services/Log.h"

namespace player {

namespace {

struct Registry {
    std::map<std::string, Minigame*> games;
    Minigame* current = nullptr;
    uint64_t run = 0;  // counts starts, so a stale exit cannot end a newer run
    int32_t points = 0;
};

Registry& State() {
    static Registry registry;
    return registry;
}

}  // namespace

void MinigameRegistry::Install() {
    MinigameRegistration::SetHandler([](Minigame& minigame, int32_t unused) { Register(minigame, unused); });
}

void MinigameRegistry::Register(Minigame& minigame, int32_t) {
    std::string name = minigame.Name();
    if (!State().games.emplace(name, &minigame).second)
        platform::Log::Error("Error: minigame " + name + " is already registered at Minigames");
}

void MinigameRegistry::StartGame(const std::optional<std::string>& name, SpinRequester requestSpin,
                                 std::function<void()> onSpinDone, std::function<void()> onExit) {
    if (!name || name->empty()) return;
    auto& s = State();
    auto found = s.games.find(*name);
    if (found == s.games.end()) return;
    Minigame* game = found->second;
    s.current = game;
    // Set before the game starts, so a game that exits from within its own StartGame still clears
    // the mark. Example: run 1 is replaced by run 2; a late exit of run 1 sees 2, leaves current
    // alone, yet still calls its own onExit.
    uint64_t run = ++s.run;
    game->StartGame(std::move(requestSpin), std::move(onSpinDone), [run, onExit] {
        auto& s = State();
        if (s.run == run) s.current = nullptr;
        if (onExit) onExit();
    });
    game->SetPoints(s.points);
}

void MinigameRegistry::ExitGame() {
    auto& s = State();
    if (!s.current) return;
    Minigame* game = s.current;
    // Cleared before the call, so IsRunning is already false for whatever the game does while
    // exiting.
    s.current = nullptr;
    game->Exit();
}

void MinigameRegistry::SetAvailable(bool available) {
    auto games = State().games;  // a game may register another while told
    for (auto& [name, game] : games) game->SetAvailable(available);
}

void MinigameRegistry::SetPoints(int32_t points) {
    auto games = State().games;
    for (auto& [name, game] : games) game->SetPoints(points);
    // Kept for StartGame, which hands it to a game that registered after this call.
    State().points = points;
}

std::vector<std::string> MinigameRegistry::Names() {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (const auto& [name, game] : State().games) names.push_back(name);
    return names;
}

bool MinigameRegistry::IsRunning() { return State().current != nullptr; }

void MinigameRegistry::Reset() {
    State() = Registry{};
    MinigameRegistration::ResetForTests();
}

}  // namespace player
