/*
 * Checks how the static minigame registry names, starts and ends games, using a fake game that
 * writes each call it receives into a list. The tests drive the registry and then compare that
 * list, so both the calls and their order count. The registry's state outlives a single test, so
 * the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include "platform/services/Log.h"
#include "progress/menu/MinigameRegistry.h"

namespace {

using namespace player;

class RecordingGame final : public Minigame {
public:
    explicit RecordingGame(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    void StartGame(SpinRequester, std::function<void()>, std::function<void()> onExit) override {
        calls.push_back("start");
        // Kept rather than run, so a test can later end the game from the inside, as a real game
        // would.
        exit = std::move(onExit);
    }
    void Exit() override { calls.push_back("exit"); }
    void SetAvailable(bool available) override { calls.push_back(available ? "available" : "unavailable"); }
    void SetPoints(int32_t points) override { calls.push_back("points " + std::to_string(points)); }

    std::vector<std::string> calls;
    std::function<void()> exit;
    std::function<void()> spinDone;

private:
    std::string name_;
};

class MinigameRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { MinigameRegistry::Reset(); }
    void TearDown() override { MinigameRegistry::Reset(); }
};

TEST_F(MinigameRegistryTest, ASecondRegistrationOfANameIsLoggedOnceAndIgnored) {
    RecordingGame first("slot"), second("slot");
    platform::LogCapture log;
    MinigameRegistry::Install();  // games register themselves through the registration seam
    MinigameRegistration::Register(first);
    MinigameRegistration::Register(second, 3);
    // Comparing the whole list also fails on a second error line, not just on a wrong text.
    EXPECT_EQ(log.Lines(platform::LogLevel::Error),
              (std::vector<std::string>{"Error: minigame slot is already registered at Minigames"}));
    // Goes out to the registered games, so an empty list in the second game shows it was never
    // taken in.
    MinigameRegistry::SetAvailable(true);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"available"}));
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(MinigameRegistry::Names(), (std::vector<std::string>{"slot"}));
}

TEST_F(MinigameRegistryTest, StartsOnlyRegisteredNamesWithTheRememberedPoints) {
    RecordingGame slot("slot");
    auto* game = &slot;
    MinigameRegistry::Register(slot);
    // No name, an empty name and an unregistered name must each leave nothing running.
    for (std::optional<std::string> name : {std::optional<std::string>{}, std::optional<std::string>{""},
                                            std::optional<std::string>{"dice"}}) {
        MinigameRegistry::StartGame(name, {}, {}, {});
        EXPECT_FALSE(MinigameRegistry::IsRunning());
    }
    MinigameRegistry::SetPoints(40);
    int exits = 0;
    MinigameRegistry::StartGame("slot", {}, {}, [&] { ++exits; });
    EXPECT_TRUE(MinigameRegistry::IsRunning());
    // The first entry comes from SetPoints itself; after the start the registry sends the
    // remembered 40 again.
    EXPECT_EQ(game->calls, (std::vector<std::string>{"points 40", "start", "points 40"}));

    // The game's own exit clears the running game, then runs the app's action.
    game->exit();
    EXPECT_FALSE(MinigameRegistry::IsRunning());
    EXPECT_EQ(exits, 1);

    MinigameRegistry::StartGame("slot", {}, {}, {});
    MinigameRegistry::ExitGame();
    EXPECT_FALSE(MinigameRegistry::IsRunning());
    EXPECT_EQ(game->calls.back(), "exit");
    MinigameRegistry::ExitGame();  // nothing running: nothing happens
    EXPECT_EQ(game->calls.back(), "exit");
}

}  // namespace
