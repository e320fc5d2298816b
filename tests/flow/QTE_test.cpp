// Timed challenges through the real engine with injected input: a count challenge's presses, its time
// running while the timeline halts, where it continues, and a rhythm challenge that never ends.

#include <gtest/gtest.h>

#include "commands/TimedChoiceCommands.h"
#include "flow/QTE.h"
#include "scene/SceneFixture.h"

namespace scenetest {
namespace {

class QteTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        qte = platform::Object::Create("QTE")->AddComponent<QTE>();
    }

    // The challenge opens state "q"; "win" and "lose" each add an object of their own name.
    void PlayChallenge(std::shared_ptr<Command> challenge) {
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(std::vector{LayerOf("front")});
        Scene2D::SetDescriptions(DescriptionList{Image("i", "", "front", 0, 0, 4, 4)}, nullptr);
        auto chapter = std::make_shared<Chapter>();
        chapter->states = {StateOf("q", {Add("q", "i"), challenge}), StateOf("win", {Add("win", "i")}),
                           StateOf("lose", {Add("lose", "i")})};
        Engine::SetChapter(chapter, nullptr);
        Engine::Load(std::nullopt, nullptr);
        Frames(2);  // standing still after the jump: the challenge is installed, its time not yet running
    }

    static std::shared_ptr<Count> CountOf(int count, float time, std::string fail = "lose") {
        auto c = At<Count>("count", 0);
        c->count = count;
        c->time = time;
        c->nextID = "win";
        c->failID = std::move(fail);
        return c;
    }

    // Where playback is: the object of the state that has been played.
    std::string State() const {
        for (const char* s : {"win", "lose"})
            if (Object(s)) return s;
        return "q";
    }

    QTE* qte = nullptr;
};

TEST_F(QteTest, ACountChallengeLastsItsTimeAndCountsOnlyPressesOnTheScreen) {
    enum Press { Inside, Outside, Space };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        const char* ends;
    } cases[] = {
        {"five taps", {Inside, Inside, Inside, Inside, Inside}, "win"},
        {"four taps", {Inside, Inside, Inside, Inside}, "lose"},
        {"four taps and one outside", {Inside, Outside, Inside, Inside, Inside}, "lose"},
        {"four taps and the space key", {Inside, Space, Inside, Inside, Inside}, "win"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        PlayChallenge(CountOf(5, 3));
        for (Press p : c.presses) {
            if (p == Space)
                platform::InputFeed::KeyTap(platform::Key::Space);
            else
                platform::InputFeed::Tap(p == Inside ? platform::Vector2{80, 60} : platform::Vector2{-5, 60});
            Frames(2, 0.1f);
        }
        EXPECT_EQ(State(), "q");  // the fifth press does not end it
        Frames(28 - 2 * static_cast<int>(c.presses.size()), 0.1f);  // 2.8 s
        EXPECT_EQ(State(), "q");
        EXPECT_NE(qte->currentChallenge, nullptr);
        Frames(4, 0.1f);  // 3.2 s
        EXPECT_EQ(State(), c.ends);
        EXPECT_EQ(qte->currentChallenge, nullptr);
        EXPECT_TRUE(log.HasLine(std::string("finished! ") + (std::string(c.ends) == "win" ? "True" : "False")));
    }
}

TEST_F(QteTest, EdgeChallengesSucceedAtOnceOrHaltForGood) {
    PlayChallenge(CountOf(0, 0));  // nothing to press, no time: it ends in the first frame that runs
    Frames(1, 0.1f);
    EXPECT_EQ(State(), "win");

    // A failure with no place to go leaves playback halted at the challenge.
    PlayChallenge(CountOf(3, 0.5f, ""));
    Frames(10, 0.1f);
    EXPECT_EQ(State(), "q");
    EXPECT_TRUE(log.HasLine("finished! False"));
    EXPECT_EQ(qte->currentChallenge, nullptr);
    EXPECT_EQ(Engine::instance()->currentAnimator()->GetRemainingTime(), 0);

    auto rythm = At<Rythm>("rythm", 0);
    rythm->nextID = "win";
    rythm->failID = "lose";
    PlayChallenge(rythm);
    for (int i = 0; i < 20; ++i) {
        platform::InputFeed::Tap({80, 60});
        Frames(2, 0.5f);
    }
    EXPECT_EQ(State(), "q");  // never finishes by itself
    EXPECT_NE(dynamic_cast<RhythmChallenge*>(qte->currentChallenge.get()), nullptr);
    EXPECT_EQ(qte->successTarget, "win");
    Engine::Jump(std::string("lose"), true, nullptr);  // another jump moves on and clears it
    Frames(1);
    EXPECT_EQ(State(), "lose");
    EXPECT_EQ(qte->currentChallenge, nullptr);
    EXPECT_TRUE(qte->successTarget.empty());
}

TEST_F(QteTest, TheModuleIsFirstInTheListAndAsksForTheRhythmFrames) {
    ASSERT_FALSE(Engine::Modules().empty());
    EXPECT_EQ(Engine::Modules().front(), static_cast<IEngineModule*>(qte));
    MakePicture("images/frame.png", {"-size", "8x8", "xc:red"});
    auto rythm = At<Rythm>("rythm", 0);
    rythm->frames = {"images/frame.png"};
    PlayChallenge(rythm);
    EXPECT_NE(Engine::instance()->currentResources()->Get<platform::Texture2D>("images/frame.png", {}), nullptr);
}

}  // namespace
}  // namespace scenetest
