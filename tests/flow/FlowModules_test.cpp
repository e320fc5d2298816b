#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "commands/ExperimentalCommands.h"
#include "engine/EngineFixture.h"
#include "flow/Experimental.h"
#include "flow/General.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::shared_ptr<Expression> MakeExpression(std::string id, float time, std::string statement) {
    auto e = std::make_shared<Expression>();
    e->id = std::move(id);
    e->startTime = time;
    e->expression = std::move(statement);
    return e;
}

std::shared_ptr<Condition> MakeCondition(std::string id, float time, std::string condition, std::string next,
                                         std::string otherwise) {
    auto c = std::make_shared<Condition>();
    c->id = std::move(id);
    c->startTime = time;
    c->condition = std::move(condition);
    c->nextID = std::move(next);
    c->elseID = std::move(otherwise);
    return c;
}

class FlowModules : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PendingLoads::DelayFrames() = 0;
        general = platform::Object::Create("General")->AddComponent<General>();
        Engine::RegisterModule(&dialogue, false, 0);
        steps.accepts = [](const Command& c) { return dynamic_cast<const Step*>(&c) != nullptr; };
        steps.journalUpdates = false;
        Engine::RegisterModule(&steps, false, 0);
    }
    std::string Var(const std::string& name) { return engine->scriptVariables().GetValue(name); }
    std::string StateOf() {
        for (auto& l : journal.lines)
            if (l.rfind("steps:Start(", 0) == 0) return l;
        return "";
    }

    General* general = nullptr;
    DialogueStandIn dialogue{journal};
    Module<1> steps{journal, "steps"};
};

TEST_F(FlowModules, PlayContentExpressionsConditionsAndJumpsThroughTheTimeline) {
    // s1 shows a line, counts its visits and branches on the count; s2 counts in tens and jumps back.
    Engine::SetChapter(
        MakeChapter("c", {State("s1", {MakeLine("l1", 0, "hello"), MakeExpression("e1", 0.5f, "n = n + 1"),
                                       MakeCondition("k1", 1, "n == 1", "s2", "s3"), MakeStep("unreached", 2)}),
                          State("s2", {MakeExpression("e2", 0, "tens = tens + 10"), MakeJump("j2", 0.5f, "s1"),
                                       MakeStep("skipped", 1)}),
                          State("s3", {MakeStep("end", 0)})}),
        nullptr);
    ASSERT_THAT(Engine::Modules(), ElementsAre(general, &dialogue, &steps));
    Engine::Load(std::nullopt, nullptr);
    Frames(3);
    EXPECT_THAT(journal.With("Line"), ElementsAre("Line(hello)"));
    EXPECT_THAT(journal.With("Wait"), ElementsAre("Wait(l1>e1)"));
    EXPECT_EQ(Var("n"), "");  // the wait holds the timeline before the expression

    dialogue.Tap();
    EXPECT_EQ(Var("n"), "1");
    Frames(20);
    // The condition held, so s2 was prepared; its jump went back to s1, prepared anew, which shows its line
    // again and waits.
    EXPECT_EQ(Var("tens"), "10");
    EXPECT_THAT(journal.With("Line"), ElementsAre("Line(hello)", "Line(hello)"));
    EXPECT_THAT(journal.With("steps:Fire"), IsEmpty());

    // The expression runs again in the new batch; the condition fails now and sends playback to s3.
    dialogue.Tap();
    EXPECT_EQ(Var("n"), "2");
    Frames(20);
    EXPECT_EQ(Var("tens"), "10");
    EXPECT_THAT(journal.With("steps:Fire"), ElementsAre("steps:Fire(end)"));
}

TEST_F(FlowModules, BranchesDoNothingWhileTheEngineIsPausedOrPreparing) {
    Engine::SetChapter(MakeChapter("c", {State("s1", {MakeExpression("e", 0, "n = n + 1"),
                                                      MakeCondition("k", 0.1f, "1 == 1", "s2", "s2"),
                                                      MakeStep("after", 0.2f)}),
                                         State("s2", {MakeStep("other", 0)})}),
                       nullptr);
    Engine::Load(std::nullopt, nullptr);  // the first step at time 0 already ran e while playing
    EXPECT_EQ(Var("n"), "1");
    // A jump that is not playing moves to the target, stepping over the condition: it does not act.
    Engine::Jump(std::string("after"), false, nullptr);
    EXPECT_EQ(Var("n"), "1");
    EXPECT_THAT(journal.With("steps:Preload(other)"), IsEmpty());
    EXPECT_THAT(journal.With("steps:Fire"), ElementsAre("steps:Fire(after)"));

    // Reached during playback, the condition jumps at once and the segment ends there.
    journal.Clear();
    Engine::Jump(std::string("s1"), true, nullptr);
    Frames(4);
    EXPECT_THAT(journal.With("steps:Preload"), ElementsAre("steps:Preload(e,k,after)", "steps:Preload(other)"));
    EXPECT_THAT(journal.With("steps:Fire"), ElementsAre("steps:Fire(other)"));
}

TEST_F(FlowModules, AJumpWithoutTargetPlaysTheFirstState) {
    Engine::SetChapter(MakeChapter("c", {State("s1", {MakeStep("first", 0)}),
                                         State("s2", {MakeJump("j", 0.1f, ""), MakeStep("no", 0.5f)})}),
                       nullptr);
    Engine::Load(std::string("s2"), nullptr);
    Frames(4);
    EXPECT_THAT(journal.With("steps:Fire"), ElementsAre("steps:Fire(first)"));
}

TEST_F(FlowModules, GeneralHandlesOnlyItsCommandsAndLeavesWithItsObject) {
    ResourceSet resources;
    TimelineAnimator animator;
    EXPECT_FALSE(general->Apply(animator, MakeStep("x"), resources));
    EXPECT_FALSE(general->Apply(animator, nullptr, resources));
    EXPECT_TRUE(general->Apply(animator, MakeExpression("e", 0, "a = 1"), resources));
    EXPECT_EQ(animator.segments().size(), 1u);  // an expression does not stop the timeline
    EXPECT_TRUE(general->Apply(animator, MakeJump("j", 0, "x"), resources));
    EXPECT_EQ(animator.segments().size(), 2u);

    Engine::SetEngineActive(false);
    EXPECT_FALSE(general->object()->activeSelf());
    EXPECT_EQ(Engine::Modules().size(), 3u);
    Engine::SetEngineActive(true);
    general->object()->SetActive(false);
    EXPECT_EQ(Engine::Modules().size(), 2u);
}

TEST_F(FlowModules, TextBoxLeftMarginMovesTheTextBoxAlongX) {
    auto* experimental = platform::Object::Create("Experimental")->AddComponent<Experimental>();
    auto* box = platform::Object::Create("TextBox");
    box->transform().SetLocalPosition({12, 34, 5});
    experimental->textBoxRect = &box->transform();
    auto margin = std::make_shared<TextBoxLeftMargin>();
    margin->id = "m";
    margin->startTime = 0.2f;
    margin->value = -40;
    Engine::SetChapter(MakeChapter("c", {State("s", {margin})}), nullptr);
    Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(box->transform().localPosition().x, 12);
    Frames(5);
    auto position = box->transform().localPosition();
    EXPECT_EQ(position.x, -40);
    EXPECT_EQ(position.y, 34);
    EXPECT_EQ(position.z, 5);

    // Without its text box the step does nothing; other commands are not its business.
    ResourceSet resources;
    TimelineAnimator animator;
    EXPECT_FALSE(experimental->Apply(animator, MakeStep("x"), resources));
    experimental->textBoxRect = nullptr;
    EXPECT_TRUE(experimental->Apply(animator, margin, resources));
    animator.Tick(1.0f);
}

}  // namespace
}  // namespace enginetest
