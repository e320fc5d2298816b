#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "engine/EngineFixture.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

bool IsStep(const Command& c) { return dynamic_cast<const Step*>(&c) != nullptr; }

// Three states: dialogue lines in the first, plain steps in the others.
std::shared_ptr<Chapter> ThreeStates() {
    return MakeChapter("c7", {State("s1", {MakeStep("a1", 0), MakeLine("c1", 1, "hello"), MakeStep("a2", 2),
                                          MakeLine("c2", 3, "bye")}),
                              State("s2", {MakeStep("b1", 0), MakeLine("w", 0.5f, "wait"), MakeStep("x", 1)}),
                              State("s3", {MakeStep("d1", 0)})});
}

class EngineBatch : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        a.accepts = IsStep;
        a.journalUpdates = false;
        b.requestResources = true;
        b.commonResource = "common";
        b.journalUpdates = false;
        Engine::RegisterModule(&a, false, 0);
        Engine::RegisterModule(&b, false, 0);
        Engine::RegisterModule(&dialogue, false, 0);
    }
    // Sets the chapter and forgets what that told the modules.
    void SetChapter(std::shared_ptr<Chapter> chapter) {
        bool set = false;
        Engine::SetChapter(std::move(chapter), [&] { set = true; });
        EXPECT_TRUE(set);
        journal.Clear();
    }
    // Steps frames until the journal has the line (at most n frames).
    bool RunUntil(const std::string& line, int n = 100) {
        for (int i = 0; i < n; ++i) {
            for (auto& l : journal.lines)
                if (l == line) return true;
            Frames(1);
        }
        return false;
    }

    Module<1> a{journal, "A"};
    Module<2> b{journal, "B"};
    DialogueStandIn dialogue{journal};
};

TEST_F(EngineBatch, PlaysThreeStatesInTheExactOrderOfABatch) {
    SetChapter(ThreeStates());
    Engine::Load(std::nullopt, std::nullopt, [&] { journal.Add("ready"); });
    const std::string batch = "T:hello,a1,c1,T:bye,a2,c2";
    EXPECT_THAT(journal.lines, ElementsAre("A:Reset", "B:Reset", "A:Preload(" + batch + ")", "B:Preload(" + batch + ")"));
    EXPECT_TRUE(Engine::IsPreparing());
    EXPECT_FALSE(Engine::IsPlaying());

    Frames(1);  // the loads take two frames
    EXPECT_TRUE(Engine::IsPreparing());
    EXPECT_EQ(journal.lines.size(), 4u);
    Frames(1);
    EXPECT_FALSE(Engine::IsPreparing());
    EXPECT_TRUE(Engine::IsPlaying());
    EXPECT_THAT(
        std::vector<std::string>(journal.lines.begin() + 4, journal.lines.end()),
        ElementsAre("A:Apply(T:hello)", "B:Apply(T:hello loaded:B@T:hello)", "A:Apply(a1)", "B:Apply(a1 loaded:B@a1)",
                    "A:Apply(c1)", "B:Apply(c1 loaded:B@c1)", "A:Apply(T:bye)", "B:Apply(T:bye loaded:B@T:bye)",
                    "A:Apply(a2)", "B:Apply(a2 loaded:B@a2)", "A:Apply(c2)", "B:Apply(c2 loaded:B@c2)",
                    // The timeline moved to its start fires the start event; its first step fires it again.
                    "A:Start(" + batch + ")", "B:Start(" + batch + ")", "A:Start(" + batch + ")",
                    "B:Start(" + batch + ")", "Line(hello)", "A:Fire(a1)", "ready"));

    // The dialogue waits at c1 for a tap, which continues at a2 inside the batch.
    journal.Clear();
    ASSERT_TRUE(RunUntil("Wait(c1>a2)"));
    dialogue.Tap();
    EXPECT_THAT(journal.With("Line"), ElementsAre("Line(bye)"));
    EXPECT_THAT(journal.With("A:Fire"), ElementsAre("A:Fire(a2)"));
    EXPECT_THAT(journal.With("A:Preload"), IsEmpty());

    // The last wait of a state continues at the next state, which is prepared as a new batch. The common
    // resource is taken over from the first batch, not loaded again; what only the first needed is released.
    ASSERT_TRUE(RunUntil("Wait(c2>s2)"));
    int started = PendingLoads::Started();
    journal.Clear();
    dialogue.Tap();
    EXPECT_THAT(journal.With("A:Preload"), ElementsAre("A:Preload(T:wait,b1,w,x)"));
    EXPECT_THAT(journal.With("A:Reset"), IsEmpty());  // a jump is no load: no reset
    EXPECT_EQ(PendingLoads::Started(), started + 4);
    ASSERT_TRUE(RunUntil("A:Fire(b1)", 3));
    EXPECT_THAT(PendingLoads::Released(), ElementsAre("B@T:hello", "B@a1", "B@c1", "B@T:bye", "B@a2", "B@c2"));
    EXPECT_THAT(journal.With("B:Apply(b1"), ElementsAre("B:Apply(b1 loaded:B@b1)"));
}

TEST_F(EngineBatch, ResetWhileABatchLoadsCancelsItButStillCallsBack) {
    b.commonResource.clear();
    SetChapter(ThreeStates());
    bool ready = false;
    Engine::Load(std::nullopt, std::nullopt, [&] { ready = true; });
    Frames(1);
    journal.Clear();
    Engine::Reset();
    // The reset tells the modules to clear themselves and starts them once, with no commands.
    EXPECT_THAT(journal.lines, ElementsAre("A:Reset", "B:Reset", "A:Preload()", "B:Preload()", "A:Start()", "B:Start()"));
    EXPECT_FALSE(Engine::IsPreparing());
    EXPECT_FALSE(ready);

    journal.Clear();
    Frames(2);
    EXPECT_TRUE(ready);
    EXPECT_THAT(journal.With("A:Apply"), IsEmpty());
    EXPECT_THAT(journal.With("A:Start"), IsEmpty());
    // Its resources were released when they arrived.
    EXPECT_EQ(PendingLoads::Released().size(), 6u);
    EXPECT_FALSE(engine->playing());
    EXPECT_EQ(Engine::chapter(), nullptr);
}

TEST_F(EngineBatch, ALoadOfACommandCancelledByAResetDoesNotJumpWhenItsBatchArrives) {
    b.commonResource.clear();
    SetChapter(ThreeStates());
    int ready = 0;
    Engine::Load(std::string("s2"), std::string("x"), [&] { ++ready; });
    ASSERT_TRUE(Engine::IsPreparing());
    Engine::Reset();
    Frames(3);
    // The caller still hears of it once; the reset engine stays stopped, and nothing plays.
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(engine->playing());
    EXPECT_FALSE(Engine::IsPlaying());
    EXPECT_THAT(journal.With("A:Fire"), IsEmpty());

    // A chapter set meanwhile is not jumped into by the stale load either.
    PendingLoads::DelayFrames() = 2;
    Engine::SetChapter(ThreeStates(), nullptr);
    Engine::Load(std::string("s3"), std::string("d1"), [&] { ++ready; });
    Engine::SetChapter(ThreeStates(), nullptr);
    PendingLoads::DelayFrames() = 0;
    Frames(3);
    EXPECT_EQ(ready, 2);
    EXPECT_FALSE(engine->playing());
    EXPECT_THAT(journal.With("A:Fire"), IsEmpty());
}

TEST_F(EngineBatch, LoadByCommandIdPreparesOnlyTheStateThatHoldsIt) {
    PendingLoads::DelayFrames() = 0;
    SetChapter(ThreeStates());
    bool ready = false;
    Engine::Load(std::string("x"), [&] {
        ready = true;
        journal.Add("ready");
    });
    EXPECT_TRUE(ready);  // nothing waits: the whole preparation ran inside Load
    EXPECT_THAT(journal.With("A:Preload"), ElementsAre("A:Preload(T:wait,b1,w,x)"));
    // Prepared, moved to its start, then jumped to x, running what lies before it.
    EXPECT_THAT(journal.With("A:Fire"), ElementsAre("A:Fire(b1)", "A:Fire(x)"));
    EXPECT_THAT(journal.With("Wait"), ElementsAre("Wait(w>x)"));
    EXPECT_EQ(journal.lines.back(), "ready");
    EXPECT_EQ(engine->currentAnimator()->currentTime(), SecondsToMs(1.0f));

    // A state and a command of another state: the state is prepared and the jump inside it finds nothing.
    journal.Clear();
    ready = false;
    Engine::Load(std::string("s2"), std::string("d1"), [&] { ready = true; });
    EXPECT_TRUE(ready);
    EXPECT_THAT(journal.With("A:Preload"), ElementsAre("A:Preload(T:wait,b1,w,x)"));
    EXPECT_EQ(engine->currentAnimator()->currentTime(), 0);

    // A command that no state holds only resets the modules and calls back.
    journal.Clear();
    ready = false;
    Engine::Load(std::nullopt, std::string("nowhere"), [&] { ready = true; });
    EXPECT_TRUE(ready);
    EXPECT_THAT(journal.lines, ElementsAre("A:Reset", "B:Reset"));
}

TEST_F(EngineBatch, LoadAndJumpTargets) {
    PendingLoads::DelayFrames() = 0;
    // A state whose id is also the id of a command of another state.
    auto chapter = ThreeStates();
    chapter->states[2]->commands.push_back(MakeStep("s2", 0.5f));
    SetChapter(chapter);

    Engine::Load(std::string("s3"), nullptr);  // a state id loads that state from its start
    EXPECT_THAT(journal.With("A:Preload"), ElementsAre("A:Preload(d1,s2)"));
    journal.Clear();
    Engine::Jump(std::string("s2"), true, nullptr);  // the state wins over the command
    EXPECT_THAT(journal.With("A:Preload"), ElementsAre("A:Preload(T:wait,b1,w,x)"));

    // A jump to a command id inside the batch moves the timeline; an unknown id leaves it where it is but
    // still arms the zero steps, sets playing and calls back.
    journal.Clear();
    Engine::Jump(std::string("x"), false, nullptr);
    EXPECT_THAT(journal.With("A:Preload"), IsEmpty());
    EXPECT_EQ(engine->currentAnimator()->currentTime(), SecondsToMs(1.0f));
    Frames(3);
    bool called = false;
    Engine::Jump(std::string("unknown"), true, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(engine->playing());
    EXPECT_EQ(engine->zeroStepFrames(), 2);
    EXPECT_EQ(engine->currentAnimator()->currentTime(), SecondsToMs(1.0f));

    // Jump and Load during a preparation only call back.
    PendingLoads::DelayFrames() = 2;
    Engine::Jump(std::string("s1"), true, nullptr);
    ASSERT_TRUE(Engine::IsPreparing());
    journal.Clear();
    called = false;
    Engine::Jump(std::string("s3"), true, [&] { called = true; });
    EXPECT_TRUE(called);
    called = false;
    Engine::Load(std::string("s3"), [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_THAT(journal.lines, IsEmpty());
}

TEST_F(EngineBatch, HasStateOrCommandAsksTheChapterOrElseTheTimeline) {
    PendingLoads::DelayFrames() = 0;
    SetChapter(ThreeStates());
    EXPECT_TRUE(Engine::HasStateOrCommand("s3"));
    EXPECT_TRUE(Engine::HasStateOrCommand("d1"));
    EXPECT_FALSE(Engine::HasStateOrCommand("nothing"));
    Engine::Load(std::string("s2"), nullptr);

    EXPECT_TRUE(Engine::HasStateOrCommand("x"));

    // Without a chapter only the events of the current timeline count.
    Engine::SetChapter(nullptr, nullptr);
    EXPECT_FALSE(Engine::HasStateOrCommand("x"));
    engine->currentAnimator()->AddEvent(TimelineId("scheduled"), 0.0f, TimelineCallback{});
    EXPECT_TRUE(Engine::HasStateOrCommand("scheduled"));
    EXPECT_FALSE(Engine::HasStateOrCommand("s3"));
}

TEST_F(EngineBatch, CommandsNobodyAcceptsGetMarkersWhenTheyHaveIds) {
    PendingLoads::DelayFrames() = 0;
    a.accepts = nullptr;
    auto unnamed = MakeStep("", 0.25f);
    SetChapter(MakeChapter("c", {State("s", {MakeStep("m", 0.5f), unnamed, nullptr})}));
    Engine::Load(std::nullopt, nullptr);
    auto& segments = engine->currentAnimator()->segments();
    ASSERT_EQ(segments.size(), 1u);
    std::vector<std::string> ids;
    for (auto& e : segments[0].entries) ids.push_back(e->id ? *e->id : "<none>");
    EXPECT_THAT(ids, ElementsAre("<none>", "m"));  // the start event, then the marker
    EXPECT_EQ(segments[0].entries[1]->time, SecondsToMs(0.5f));
}

TEST_F(EngineBatch, ModuleFailuresInABatchAreDropped) {
    PendingLoads::DelayFrames() = 0;
    Module<3> c{journal, "C"};
    Module<4> d{journal, "D"};
    c.accepts = d.accepts = IsStep;
    a.throwInPreload = a.throwInApply = a.throwInStart = true;
    Engine::RegisterModule(&c, false, 0);
    Engine::RegisterModule(&d, false, 0);
    SetChapter(MakeChapter("c", {State("s", {MakeStep("k", 0)})}));
    Engine::Load(std::nullopt, nullptr);
    // A failed everywhere, yet every module saw every step; C still applied the command.
    EXPECT_THAT(journal.With("C:"),
                ElementsAre("C:Reset", "C:Preload(k)", "C:Apply(k)", "C:Start(k)", "C:Start(k)", "C:Fire(k)"));
    EXPECT_THAT(journal.With("A:"), ElementsAre("A:Reset", "A:Preload(k)", "A:Apply(k)", "A:Start(k)", "A:Start(k)"));
    // A command accepted by two modules is applied by both.
    EXPECT_THAT(journal.With("D:Fire"), ElementsAre("D:Fire(k)"));
}

std::shared_ptr<Choice> MakeChoice(std::string purchaseID) {
    auto choice = std::make_shared<Choice>();
    choice->purchaseID = std::move(purchaseID);
    return choice;
}

TEST_F(EngineBatch, SettingAChapterNumbersItsChoicesWithoutIds) {
    auto keep = MakeChoice("bought");
    auto a1 = MakeChoice(""), a2 = MakeChoice("");
    auto premium = std::make_shared<PremiumChoice>();
    auto b1 = MakeChoice("");
    auto chapter = MakeChapter("c7", {State("none", {MakeStep("x")}), nullptr,
                                      State("first", {keep, a1, nullptr, MakeStep("y"), a2}),
                                      State("only-kept", {MakeChoice("kept")}), State("second", {premium, b1})});
    Engine::SetChapter(chapter, nullptr);
    EXPECT_EQ(keep->purchaseID, "bought");
    EXPECT_EQ(a1->purchaseID, "choice_c7_0_0");
    EXPECT_EQ(a2->purchaseID, "choice_c7_0_1");
    EXPECT_EQ(premium->purchaseID, "choice_c7_1_0");
    EXPECT_EQ(b1->purchaseID, "choice_c7_1_1");
    EXPECT_EQ(Engine::chapter(), chapter);
    EXPECT_FALSE(engine->playing());
}

}  // namespace
}  // namespace enginetest
