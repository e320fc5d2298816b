// The input script's steps: what they read as, and how they wait for their screen, act once, pass over an
// optional step whose screen never comes, and end the run only once the network is quiet.
#include "app/InputScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/WorldFixture.h"
#include "platform/core/FrameLoop.h"
#include "platform/input/Input.h"

namespace player::app {
namespace {

using Kind = InputScript::Step::Kind;

TEST(InputScriptSteps, ReadAsWrittenAndRefuseWhatIsNot) {
    std::string error;
    auto script = InputScript::Parse("if list English   # asked on a first start only\n"
                                     "name Robin\n"
                                     "name\n"
                                     "dialog ok\n"
                                     "30 key Space\n"
                                     "choice 2\n"
                                     "line\n"
                                     "end\n"
                                     "wait 60\n"
                                     "pause\n"
                                     "resume\n"
                                     "list Old Norse\n"
                                     "menu\n"
                                     "if minigame\n"
                                     "spin\n"
                                     "exit\n"
                                     "if advert\n"
                                     "buy 2\n"
                                     "key Return name Wren\n"
                                     "if key Space line\n"
                                     "review later\n"
                                     "if review 4\n"
                                     "40 key Return\n"
                                     "quit\n",
                                     error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events().size(), 2u);
    EXPECT_EQ(script->events()[0].frame, 30);
    EXPECT_EQ(script->events()[1].key, platform::Key::Return);
    struct Want {
        Kind kind;
        std::string text;
        int number;
        bool optional;
        platform::Key key = platform::Key::None;
    };
    const Want want[] = {{Kind::List, "English", 0, true}, {Kind::Name, "Robin", 0, false}, {Kind::Name, "", 0, false},
                         {Kind::DialogOk, "", 0, false},   {Kind::Choice, "", 2, false},   {Kind::Line, "", 0, false},
                         {Kind::End, "", 0, false},        {Kind::Wait, "", 60, false},    {Kind::Pause, "", 0, false},
                         {Kind::Resume, "", 0, false},     {Kind::List, "Old Norse", 0, false},
                         {Kind::Menu, "", 0, false},       {Kind::Minigame, "", 0, true},  {Kind::Spin, "", 0, false},
                         {Kind::Exit, "", 0, false},       {Kind::Advert, "", 0, true},    {Kind::Buy, "", 2, false},
                         {Kind::Name, "Wren", 0, false, platform::Key::Return},
                         {Kind::Line, "", 0, true, platform::Key::Space}, {Kind::Review, "", 0, false},
                         {Kind::Review, "", 4, true},      {Kind::Quit, "", 0, false}};
    ASSERT_EQ(script->steps().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const auto& s = script->steps()[i];
        EXPECT_EQ(s.kind, want[i].kind) << i;
        EXPECT_EQ(s.text, want[i].text) << i;
        EXPECT_EQ(s.number, want[i].number) << i;
        EXPECT_EQ(s.optional, want[i].optional) << i;
        EXPECT_EQ(s.key, want[i].key) << i;
    }

    const std::pair<const char*, const char*> bad[] = {
        {"choice 0\n", "line 1: the choice is counted from 1"},
        {"dialog\n", "line 1: expected a frame number, or a step"},
        {"dialog cancel\n", "line 1: expected a frame number, or a step"},
        {"list\n", "line 1: expected a frame number, or a step"},
        {"wait 0\n", "line 1: a wait takes a number of frames from 1"},
        {"\nif quit\n", "line 2: \"if\" goes before a step on what is shown"},
        {"if\n", "line 1: \"if\" goes before a step on what is shown"},
        {"line 3\n", "line 1: expected a frame number, or a step"},
        {"-3 key Space\n", "line 1: a frame number from 1 comes first"},
        {"spin 3\n", "line 1: expected a frame number, or a step"},
        {"menu\nif spin\n", "line 2: a spin is not passed over"},
        {"buy 0\n", "line 1: an offer is counted from 1"},
        {"buy\n", "line 1: expected a frame number, or a step"},
        {"advert close\n", "line 1: expected a frame number, or a step"},
        {"if buy 1\n", "line 1: a purchase is not passed over"},
        {"review 6\n", "line 1: a review gives 1 to 5 stars"},
        {"review 0\n", "line 1: a review gives 1 to 5 stars"},
        {"review\n", "line 1: expected a frame number, or a step"},
        {"key Return choice 1\n", "line 1: a key stands for the tap of"},
        {"key Escape line\n", "line 1: \"key Space\" or \"key Return\" goes before the step"},
        {"key Return\n", "line 1: \"key Space\" or \"key Return\" goes before the step"},
        {"5 key Enter\n", "line 1: expected \"tap X Y\""},
    };
    for (auto [text, says] : bad) {
        error.clear();
        EXPECT_FALSE(InputScript::Parse(text, error)) << text;
        EXPECT_EQ(error.rfind(says, 0), 0u) << text << " gave: " << error;
    }
}

// A screen whose things are switched on by the test; each tap's target remembers it was prepared.
struct FakeScreen {
    std::map<std::string, bool> shown;
    std::vector<std::string> prepared;
    size_t transfers = 0;

    InputScript::Screen Make() {
        InputScript::Screen s;
        auto target = [this](const std::string& what) -> std::optional<InputScript::Target> {
            if (!shown[what]) return std::nullopt;
            return InputScript::Target{{10, 20}, [this, what] { prepared.push_back(what); }};
        };
        s.dialogOk = [target] { return target("dialog"); };
        s.nameInput = [target](const std::string& name) { return target("name " + name); };
        s.listEntry = [target](const std::string& entry) { return target("list " + entry); };
        s.choice = [this](int n) -> std::optional<platform::Vector2> {
            if (!shown["choice " + std::to_string(n)]) return std::nullopt;
            prepared.push_back("choice " + std::to_string(n));
            return platform::Vector2{5, 5};
        };
        s.lineWaiting = [target] { return target("line"); };
        s.endShown = [this] { return shown["end"]; };
        s.openTransfers = [this] { return transfers; };
        s.menuButton = [target] { return target("menu"); };
        s.minigameButton = [target] { return target("minigame"); };
        s.minigameExit = [target] { return target("exit"); };
        s.advertClose = [target] { return target("advert"); };
        // The shop opens from the main menu first: that tap does not end the step.
        s.shopOffer = [this, target](int n) -> std::optional<InputScript::Target> {
            if (!shown["shop"]) {
                auto t = target("main menu");
                if (t) t->more = true;
                return t;
            }
            return target("offer " + std::to_string(n));
        };
        // The machine says whether the round goes on after the tap.
        s.machineTap = [this, target]() -> std::optional<InputScript::Target> {
            auto t = target("machine");
            if (t) t->more = !shown["machine ends the round"];
            return t;
        };
        return s;
    }
};

class InputScriptStepper : public WorldTest {
protected:
    void TearDown() override {
        platform::FrameLoop::SetPaused(false);
        platform::Input::Reset();
        WorldTest::TearDown();
    }
    static InputScript Script(const char* text) {
        std::string error;
        auto script = InputScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return *script;
    }
    // Polls as the installed feed does, once a frame, until the step waited for changes or `limit` polls.
    static int PollsUntilNext(InputScript::Stepper& stepper, int limit = 100) {
        size_t at = stepper.next();
        for (int i = 1; i <= limit; ++i) {
            stepper.Poll();
            if (stepper.next() != at) return i;
        }
        return -1;
    }
};

TEST_F(InputScriptStepper, EachStepWaitsForItsScreenThenActsOnce) {
    FakeScreen screen;
    InputScript::Stepper stepper(Script("if list English\nname Robin\ndialog ok\nquit\n").steps(), screen.Make());
    // Nothing shown: nothing happens, however long.
    EXPECT_EQ(PollsUntilNext(stepper, 50), -1);
    // The language list shows: after it has been up long enough its entry is picked, then the name is entered.
    screen.shown["list English"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    screen.shown["list English"] = false;
    screen.shown["name Robin"] = true;
    // Two quiet polls for the tap's release, then the settle frames.
    EXPECT_EQ(PollsUntilNext(stepper), 2 + InputScript::kSettleFrames);
    EXPECT_EQ(screen.prepared, (std::vector<std::string>{"list English", "name Robin"}));
    // A dialog that comes later must be up for the settle frames too.
    screen.shown["name Robin"] = false;
    for (int i = 0; i < 2 + InputScript::kSettleFrames - 1; ++i) stepper.Poll();
    screen.shown["dialog"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    // Quit waits for the open transfer (an upload) to finish.
    screen.transfers = 1;
    EXPECT_EQ(PollsUntilNext(stepper, 30), -1);
    EXPECT_FALSE(platform::FrameLoop::quitRequested());
    screen.transfers = 0;
    EXPECT_EQ(PollsUntilNext(stepper), 1);
    EXPECT_TRUE(platform::FrameLoop::quitRequested());
    EXPECT_TRUE(stepper.done());
    EXPECT_EQ(screen.prepared, (std::vector<std::string>{"list English", "name Robin", "dialog"}));
}

TEST_F(InputScriptStepper, AnOptionalStepIsPassedOverWhenTheNextScreenComesFirst) {
    FakeScreen screen;
    InputScript::Stepper stepper(Script("if list English\nname Robin\nwait 5\npause\nchoice 2\nend\nresume\n").steps(),
                                 screen.Make());
    screen.shown["name Robin"] = true;
    // The list never comes: once the name input has been up for the settle frames the list step is passed
    // over, and the name step acts at the next poll.
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    EXPECT_EQ(PollsUntilNext(stepper), 1);
    EXPECT_EQ(screen.prepared, (std::vector<std::string>{"name Robin"}));
    EXPECT_EQ(PollsUntilNext(stepper), 2 + 5);  // the wait counts its frames after the quiet ones
    EXPECT_EQ(PollsUntilNext(stepper), 3);
    EXPECT_TRUE(platform::FrameLoop::paused());
    // Only the second choice is waited for.
    screen.shown["choice 1"] = true;
    EXPECT_EQ(PollsUntilNext(stepper, 30), -1);
    screen.shown["choice 2"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    screen.shown["end"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), 2 + InputScript::kSettleFrames);
    EXPECT_EQ(PollsUntilNext(stepper), 3);
    EXPECT_FALSE(platform::FrameLoop::paused());
    EXPECT_TRUE(stepper.done());
}

TEST_F(InputScriptStepper, ARunOfOptionalStepsIsPassedOverForTheFirstLaterScreenThatShows) {
    FakeScreen screen;
    InputScript::Stepper stepper(Script("if line\nif line\nif dialog ok\nend\n").steps(), screen.Make());
    screen.shown["dialog"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    EXPECT_EQ(stepper.next(), 2u);  // both lines passed over at once
    EXPECT_EQ(PollsUntilNext(stepper), 1);
    EXPECT_EQ(screen.prepared, (std::vector<std::string>{"dialog"}));
    // The end shows: nothing to pass over, it is the step waited for.
    screen.shown["dialog"] = false;
    screen.shown["end"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), 2 + InputScript::kSettleFrames);
    EXPECT_TRUE(stepper.done());
}

// A spin is one round of the slot machine: it taps each time the machine takes a tap, and ends with the
// tap that ends the round.
TEST_F(InputScriptStepper, ASpinTapsTheMachineUntilTheRoundEndsAndTheMinigameStepsTapTheirButtons) {
    FakeScreen screen;
    InputScript::Stepper stepper(Script("menu\nminigame\nspin\nexit\n").steps(), screen.Make());
    screen.shown["menu"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    screen.shown["menu"] = false;
    screen.shown["minigame"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), 2 + InputScript::kSettleFrames);
    screen.shown["minigame"] = false;
    screen.shown["machine"] = true;
    // The spin and the three reels' stops: four taps, the step still waited for.
    for (int tap = 0; tap < 4; ++tap)
        for (int i = 0; i < 2 + InputScript::kSettleFrames; ++i) stepper.Poll();
    EXPECT_EQ(stepper.next(), 2u);
    EXPECT_EQ(std::count(screen.prepared.begin(), screen.prepared.end(), "machine"), 4);
    // While the outcome shows the machine takes no tap; the tap after it ends the round.
    screen.shown["machine"] = false;
    EXPECT_EQ(PollsUntilNext(stepper, 40), -1);
    screen.shown["machine"] = true;
    screen.shown["machine ends the round"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    EXPECT_EQ(std::count(screen.prepared.begin(), screen.prepared.end(), "machine"), 5);
    screen.shown["machine"] = false;
    screen.shown["exit"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), 2 + InputScript::kSettleFrames);
    EXPECT_TRUE(stepper.done());
    EXPECT_EQ(screen.prepared.back(), "exit");
}

// A purchase from the main menu opens the shop with its first tap and buys with the second; one in the
// open shop taps the offer alone. The advert step closes the advert.
TEST_F(InputScriptStepper, ABuyOpensTheShopFromTheMainMenuThenTapsItsOffer) {
    FakeScreen screen;
    InputScript::Stepper stepper(Script("buy 2\nadvert\nbuy 1\n").steps(), screen.Make());
    screen.shown["main menu"] = true;
    for (int i = 0; i < 2 + InputScript::kSettleFrames; ++i) stepper.Poll();
    EXPECT_EQ(stepper.next(), 0u);  // the shop is open, the offer not bought yet
    screen.shown["main menu"] = false;
    screen.shown["shop"] = true;
    screen.shown["offer 2"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), InputScript::kSettleFrames);
    screen.shown["advert"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), 2 + InputScript::kSettleFrames);
    screen.shown["offer 1"] = true;
    EXPECT_EQ(PollsUntilNext(stepper), 2 + InputScript::kSettleFrames);
    EXPECT_TRUE(stepper.done());
    EXPECT_EQ(screen.prepared, (std::vector<std::string>{"main menu", "offer 2", "advert", "offer 1"}));
}

}  // namespace
}  // namespace player::app
