// The slot machine as the app builds it, played headless against a fake spin requester: its phases, how
// the reels land for wins and losses, the win count, the sound preference, a spin that never got an
// answer, and frames of the win effect.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/JackpotScreen.h"
#include "app/screens/UiKit.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/input/Input.h"
#include "platform/services/Files.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"
#include "progress/menu/Jackpot.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"

namespace player {
namespace {

using Phase = JackpotPhase;
constexpr float kDt = 1.0f / 30.0f;

class JackpotTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Paths::SetPersistentDataPath(data.path().string());
        platform::Preferences::Reload();
        platform::Screen::SetSize(108, 192);  // small frames: the tests look at state, not pixels
        platform::Random::SeedGlobal(7);
        MinigameRegistration::SetHandler([this](Minigame& m, int32_t) { registered.push_back(m.Name()); });
        jackpot = app::BuildJackpotScreen((testsupport::BuildDir() / "builtin" / "jackpot").string());
        jackpot->random = std::make_shared<platform::Random>(11u);
    }
    void TearDown() override {
        WorldTest::TearDown();
        MinigameRegistration::ResetForTests();
        platform::Paths::Reset();
        platform::Preferences::Reload();
        platform::Screen::Reset();
        platform::Input::Reset();
    }

    // Shows the machine with a spin available, and lets the fade in end.
    void Start() {
        jackpot->SetAvailable(true);
        jackpot->StartGame(
            [this](SpinResultReceiver receiver) {
                receivers.push_back(receiver);
                if (answer) receiver(answer->first, answer->second);
            },
            [this] { ++spinsDone; }, [this] { ++exits; });
        jackpot->_camera->SetEnabled(false);  // the tests look at state; frames are drawn only when asked
        Run(0.6f);
    }
    void Run(float seconds, float dt = kDt) {
        for (float t = 0; t < seconds; t += dt) Frames(1, dt);
    }
    // The taps that stop the three reels, then the frames until they rest and the outcome shows.
    void StopReels() {
        for (int i = 0; i < 3; ++i) jackpot->OnInput();
        for (int i = 0; i < 120 && jackpot->phase() == Phase::Settling; ++i) Frames(1, kDt);
    }
    // Silent: the mixer then has nothing to render through the long runs of frames.
    static void Mute() { platform::Preferences::SetInt(Jackpot::kMuteKey, 1); }
    static bool Shown(const platform::Component* c) { return c->object()->activeSelf(); }
    std::vector<int32_t> Targets() const {
        std::vector<int32_t> out;
        for (const auto& reel : jackpot->reels()) out.push_back(reel.target);
        return out;
    }

    testsupport::TempDir data;
    Jackpot* jackpot = nullptr;
    std::vector<std::string> registered;
    std::vector<SpinResultReceiver> receivers;
    std::optional<std::pair<int32_t, std::optional<std::string>>> answer;
    int spinsDone = 0, exits = 0;
};

TEST_F(JackpotTest, WakesRegisteredAsSlotHiddenWithThreeReelsOfItsSymbolsAndItsSounds) {
    EXPECT_EQ(registered, std::vector<std::string>{"slot"});
    EXPECT_FALSE(jackpot->object()->activeSelf());
    EXPECT_TRUE(jackpot->_canvas->object()->activeSelf());
    EXPECT_FALSE(jackpot->_camera->object()->activeSelf());
    ASSERT_EQ(jackpot->reels().size(), 3u);
    for (const auto& reel : jackpot->reels()) EXPECT_EQ(reel.symbols.size(), app::JackpotSymbolNames().size());
    EXPECT_EQ(jackpot->reels()[0].symbols[0]->name(), "seven");
    // Every clip the machine names, made by sox at build time.
    EXPECT_EQ(jackpot->_sfx.size(), 8u);
    EXPECT_NE(jackpot->_bgmSource->clip(), nullptr);
}

TEST_F(JackpotTest, ALosingSpinRunsThroughEveryPhaseAndFinishesOnTheTapAfterTheLossEffect) {
    jackpot->SetAvailable(true);
    jackpot->StartGame([this](SpinResultReceiver r) { receivers.push_back(r); }, [this] { ++spinsDone; },
                       [this] { ++exits; });
    // The fade in is an animation: taps and the exit wait for it.
    jackpot->OnInput();
    jackpot->OnExit();
    EXPECT_TRUE(receivers.empty());
    Run(0.6f);
    EXPECT_FALSE(Shown(jackpot->_fade.get()));
    EXPECT_EQ(exits, 0);

    std::vector<Phase> phases{jackpot->phase()};
    jackpot->OnInput();
    phases.push_back(jackpot->phase());
    EXPECT_FALSE(jackpot->_exitBtn->object()->activeSelf());
    EXPECT_FALSE(Shown(jackpot->_availableText.get()));
    ASSERT_EQ(receivers.size(), 1u);
    jackpot->OnInput();  // nothing happens while waiting
    phases.push_back(jackpot->phase());
    receivers[0](0, std::nullopt);
    phases.push_back(jackpot->phase());
    for (const auto& reel : jackpot->reels()) {
        EXPECT_GE(reel.spinSpeed, 0.9f);
        EXPECT_LE(reel.spinSpeed, 1.1f);
    }
    for (int i = 0; i < 3; ++i) {
        jackpot->OnInput();
        phases.push_back(jackpot->phase());
    }
    Run(1.7f);
    phases.push_back(jackpot->phase());
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::Idle, Phase::WaitingForResult, Phase::WaitingForResult, Phase::StopReel1,
                                          Phase::StopReel2, Phase::StopReel3, Phase::Settling, Phase::ShowingResult}));

    // The lose text turns in from edge-on over 3 s; taps meanwhile do nothing.
    EXPECT_TRUE(Shown(jackpot->_loseText.get()));
    Run(1.0f);
    float turned = jackpot->_loseText->transform().localEulerAngles().y;
    EXPECT_GT(turned, 0.0f);
    EXPECT_LT(turned, 90.0f);
    jackpot->OnInput();
    EXPECT_EQ(jackpot->phase(), Phase::ShowingResult);
    Run(2.1f);
    EXPECT_NEAR(std::remainder(jackpot->_loseText->transform().localEulerAngles().y, 360.0f), 0.0f, 0.01f);
    EXPECT_EQ(spinsDone, 0);
    jackpot->OnInput();
    EXPECT_EQ(jackpot->phase(), Phase::Idle);
    EXPECT_EQ(spinsDone, 1);
    EXPECT_TRUE(jackpot->_exitBtn->object()->activeSelf());
    EXPECT_TRUE(Shown(jackpot->_availableText.get()));
    EXPECT_FALSE(Shown(jackpot->_loseText.get()));
}

TEST_F(JackpotTest, NoSpinStartsWhileUnavailable) {
    Start();
    jackpot->SetAvailable(false);
    EXPECT_TRUE(Shown(jackpot->_unavailableText.get()));
    EXPECT_FALSE(Shown(jackpot->_availableText.get()));
    jackpot->OnInput();
    EXPECT_EQ(jackpot->phase(), Phase::Idle);
    EXPECT_TRUE(receivers.empty());
}

TEST_F(JackpotTest, The120PointWinOnSevenLandsEveryReelOnItAndCountsUpBetween12And13_3Seconds) {
    Mute();
    answer = {{120, "seven"}};
    Start();
    jackpot->OnInput();
    StopReels();
    ASSERT_EQ(jackpot->phase(), Phase::ShowingResult);
    EXPECT_EQ(Targets(), (std::vector<int32_t>{0, 0, 0}));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(jackpot->ShownSymbol(i), 0) << "reel " << i;

    // The count over the effect's own clock: "0 pts" from the chest opening, rising, "120 pts" by 13.3 s.
    std::optional<int32_t> first120;
    int32_t last = -1;
    while (jackpot->timeline().GetRemainingTime() > 0 || jackpot->timeline().currentTime() == 0) {
        Frames(1, kDt);
        int32_t ms = jackpot->timeline().currentTime();
        const auto& label = jackpot->_winPoints->text();
        if (!Shown(jackpot->_winPoints.get())) {
            EXPECT_LT(ms, 11000);
            continue;
        }
        if (ms <= 12000) {
            EXPECT_EQ(label, "0 pts") << ms;
        }
        int32_t counted = std::stoi(label);
        EXPECT_GE(counted, last);
        last = counted;
        if (counted == 120 && !first120) first120 = ms;
        EXPECT_EQ(label, std::to_string(counted) + " pts");
    }
    ASSERT_TRUE(first120);
    EXPECT_GT(*first120, 12000);
    EXPECT_LE(*first120, 13300 + 34);
    EXPECT_EQ(jackpot->_winPoints->text(), "120 pts");
    EXPECT_TRUE(Shown(jackpot->_stars.get()));
    EXPECT_TRUE(Shown(jackpot->_chestOpened.get()));
}

TEST_F(JackpotTest, TapsDuringTheWinEffectAreIgnoredAndTheFirstTapAfterItFinishesTheSpin) {
    Mute();
    answer = {{30, "bell"}};
    Start();
    jackpot->OnInput();
    StopReels();
    for (float t : {0.5f, 3.5f, 6.0f, 11.2f, 14.0f}) {
        Run(t - jackpot->timeline().currentTime() / 1000.0f);
        jackpot->OnInput();
        EXPECT_EQ(jackpot->phase(), Phase::ShowingResult) << t;
    }
    Run(15.4f - jackpot->timeline().currentTime() / 1000.0f);
    EXPECT_EQ(spinsDone, 0);
    jackpot->OnInput();
    EXPECT_EQ(jackpot->phase(), Phase::Idle);
    EXPECT_EQ(spinsDone, 1);
    // The win's pieces are put away for the next spin.
    EXPECT_FALSE(Shown(jackpot->_glow0.get()));
    EXPECT_FALSE(Shown(jackpot->_chestOpened.get()));
    EXPECT_FALSE(Shown(jackpot->_winPoints.get()));
    EXPECT_EQ(jackpot->_bkg->color(), platform::Color::White());
}

TEST_F(JackpotTest, AWinningSymbolNotOnTheReelsLandsAllThreeOnOneDrawnSymbol) {
    Mute();
    struct Case {
        std::optional<std::string> symbol;
    };
    for (const Case& c : {Case{"lemon"}, Case{""}, Case{std::nullopt}, Case{"SEVEN"}}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            jackpot->random = std::make_shared<platform::Random>(seed);
            answer = {{50, c.symbol}};
            receivers.clear();
            Start();
            jackpot->OnInput();
            StopReels();
            std::vector<int32_t> t = Targets();
            EXPECT_EQ(t[0], t[1]) << c.symbol.value_or("none") << " seed " << seed;
            EXPECT_EQ(t[1], t[2]) << c.symbol.value_or("none") << " seed " << seed;
            EXPECT_EQ(jackpot->ShownSymbol(0), t[0]);
            Run(15.5f, 0.25f);
            jackpot->OnInput();
            ASSERT_EQ(jackpot->phase(), Phase::Idle) << jackpot->timeline().GetRemainingTime();
        }
    }
}

TEST_F(JackpotTest, AThousandSeededLossesNeverShowTheSameSymbolOnNeighbouringReels) {
    Mute();
    answer = {{0, "seven"}};
    Start();
    std::vector<int> seen(app::JackpotSymbolNames().size(), 0);
    for (int spin = 0; spin < 1000; ++spin) {
        jackpot->OnInput();
        ASSERT_EQ(jackpot->phase(), Phase::StopReel1);
        for (int i = 0; i < 3; ++i) jackpot->OnInput();
        std::vector<int32_t> t = Targets();
        ASSERT_NE(t[0], t[1]) << "spin " << spin;
        ASSERT_NE(t[1], t[2]) << "spin " << spin;
        for (int32_t s : t) ++seen[static_cast<size_t>(s)];
        Frames(1, 2.0f);  // the reels come to rest
        Frames(1, kDt);   // the loss shows
        ASSERT_EQ(jackpot->phase(), Phase::ShowingResult);
        for (size_t i = 0; i < 3; ++i) ASSERT_EQ(jackpot->ShownSymbol(i), t[i]);
        Frames(1, 3.5f);
        jackpot->OnInput();
    }
    EXPECT_EQ(spinsDone, 1000);
    for (int n : seen) EXPECT_GT(n, 300);  // every symbol turns up
}

TEST_F(JackpotTest, TheMutePreferenceDecidesTheSoundAtTheStartAndTheButtonsChangeIt) {
    struct Case {
        std::optional<int32_t> stored;
        bool soundOn;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        if (c.stored)
            platform::Preferences::SetInt(Jackpot::kMuteKey, *c.stored);
        else
            platform::Preferences::DeleteKey(Jackpot::kMuteKey);
        Start();
        EXPECT_EQ(jackpot->_bgmSource->enabled(), c.soundOn);
        EXPECT_EQ(jackpot->_sfxSource->enabled(), c.soundOn);
        EXPECT_EQ(jackpot->_bgmSource->isPlaying(), c.soundOn);
        EXPECT_EQ(Shown(jackpot->_muteBtn.get()), c.soundOn);
        EXPECT_EQ(Shown(jackpot->_unmuteBtn.get()), !c.soundOn);

        // The other button turns it round, and the choice is saved at once.
        if (c.soundOn)
            jackpot->OnMute();
        else
            jackpot->OnUnmute();
        EXPECT_EQ(jackpot->_bgmSource->isPlaying(), !c.soundOn);
        platform::Preferences::Reload();
        EXPECT_EQ(platform::Preferences::GetInt(Jackpot::kMuteKey, -1), c.soundOn ? 1 : 0);
        jackpot->OnExit();
        Run(0.6f);
    }
}

TEST_F(JackpotTest, AfterASpinRequestThatNeverAnsweredTheBackKeyLeavesAndTheNextVisitCanSpinAgain) {
    Start();
    jackpot->OnInput();
    ASSERT_EQ(jackpot->phase(), Phase::WaitingForResult);
    EXPECT_FALSE(jackpot->_exitBtn->object()->activeSelf());
    platform::InputFeed::KeyTap(platform::Key::Escape);
    Run(0.7f);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(jackpot->object()->activeSelf());
    EXPECT_FALSE(jackpot->_camera->object()->activeSelf());

    Start();
    EXPECT_EQ(jackpot->phase(), Phase::Idle);
    EXPECT_TRUE(jackpot->_exitBtn->object()->activeSelf());
    jackpot->OnInput();
    ASSERT_EQ(receivers.size(), 2u);
    receivers[0](100, "seven");  // the abandoned request answering late changes nothing
    EXPECT_EQ(jackpot->phase(), Phase::WaitingForResult);
    receivers[1](0, std::nullopt);
    EXPECT_EQ(jackpot->phase(), Phase::StopReel1);
    receivers[1](0, std::nullopt);  // nor does a second answer
    EXPECT_EQ(jackpot->phase(), Phase::StopReel1);
}

TEST_F(JackpotTest, TapsOnTheScreenReachTheMachineAndTheExitButton) {
    app::BuildEventSystem();
    Start();
    // The machine's body: the middle of the screen.
    platform::InputFeed::Tap({54, 100});
    Frames(2, kDt);
    EXPECT_EQ(receivers.size(), 1u);
    receivers[0](0, std::nullopt);
    StopReels();
    Run(3.1f);
    jackpot->OnInput();
    ASSERT_EQ(jackpot->phase(), Phase::Idle);
    // The exit button: near the top right corner.
    platform::InputFeed::Tap({98, 183});
    Frames(2, kDt);
    Run(0.6f);
    EXPECT_EQ(exits, 1);
}

// Frames of the win effect as the machine's camera draws them, written as PNG for a look, and one of them
// held against its golden image.
TEST_F(JackpotTest, WinEffectFrames) {
    Mute();
    platform::Screen::SetSize(540, 960);
    auto target = platform::RenderTexture::Create(540, 960);
    jackpot->_camera->SetTargetTexture(target);
    answer = {{120, "seven"}};
    Start();
    jackpot->OnInput();
    StopReels();
    auto folder = testsupport::BuildDir() / "jackpot-frames";
    std::filesystem::create_directories(folder);
    for (float t : {0.0f, 2.0f, 4.0f, 7.5f, 11.6f, 12.8f, 15.0f, 16.0f}) {
        Run(t - jackpot->timeline().currentTime() / 1000.0f, 0.1f);
        // One frame drawn as the frame loop draws it: the particles hand their meshes to that frame.
        jackpot->_camera->SetEnabled(true);
        Frames(1, 0.001f);
        jackpot->_camera->SetEnabled(false);
        std::vector<uint8_t> pixels(target->data(), target->data() + static_cast<size_t>(540) * 960 * 4);
        char name[32];
        std::snprintf(name, sizeof name, "win_%05.1f.png", static_cast<double>(t));
        EXPECT_TRUE(platform::PngWriter::Write((folder / name).string(), pixels.data(), pixels.size(), 540, 960, true));
        if (t == 12.8f) {
            EXPECT_TRUE(testsupport::MatchesGolden(*target, "jackpot_win_count", {12, 0.02}));
        }
    }
}

}  // namespace
}  // namespace player
