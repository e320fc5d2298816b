#include "flow/ContinuationSteps.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "engine/EngineFixture.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using Kind = ContinuationSteps::Kind;

// Stands in for the dialogue module at a chat command: the command's own step, the stop, and the landing
// step under a fresh continuation id behind it.
class ChatStandIn : public IEngineModule {
public:
    explicit ChatStandIn(Journal& journal) : journal_(journal) {}
    std::string continuation;

    void SetModuleActive(bool) override {}
    void PreloadCommands(const CommandList&, ResourceRequests&) override {}
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup&) override {
        if (command->id != "chat") return false;
        animator.AddEvent(TimelineId(command->id), command->startTime, [this](float) { journal_.Add("chat opened"); });
        // The new segment has to begin before the landing step is added. Otherwise the landing
        // step would lie in front of the stop, and a jump to it would halt there again.
        animator.BeginSegment();
        continuation = ContinuationSteps::AddLandingStep(animator, Kind::AIChat, command->startTime);
        return true;
    }
    void StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) override {}
    void UpdateModule(TimelineAnimator&, float) override {}

private:
    Journal& journal_;
};

TEST(ContinuationSteps, LandingStepsAreSharedPerKindAndTakeAFreshId) {
    TimelineAnimator animator;
    auto first = ContinuationSteps::AddLandingStep(animator, Kind::Popup, 1.0f);
    auto second = ContinuationSteps::AddLandingStep(animator, Kind::Popup, 1.0f);
    EXPECT_NE(first, second);
    // The length of a UUID in its hyphenated text form: 32 digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_TRUE(animator.HasEvent(TimelineId(first)));
    auto& entries = animator.segments()[0].entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->time, SecondsToMs(1.0f));
    const auto& popup = ContinuationSteps::LandingStep(Kind::Popup);
    EXPECT_EQ(&popup, &ContinuationSteps::LandingStep(Kind::Popup));
    EXPECT_NE(&popup, &ContinuationSteps::LandingStep(Kind::Banner));
    EXPECT_NE(&popup, &ContinuationSteps::LandingStep(Kind::AIChat));
    popup(0.0f);  // does nothing
}

class ChatEnd : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PendingLoads::DelayFrames() = 0;
        after.accepts = [](const Command& c) { return c.id == "after"; };
        after.journalUpdates = false;
        Engine::RegisterModule(&chat, false, 0);
        Engine::RegisterModule(&after, false, 0);
        // Both steps have the same time, so it is the stop behind the chat, not a later time, that
        // holds "after" back.
        Engine::SetChapter(MakeChapter("c", {State("s", {MakeStep("chat", 0.1f), MakeStep("after", 0.1f)})}), nullptr);
        Engine::Load(std::nullopt, nullptr);
        Frames(4);
    }
    ChatStandIn chat{journal};
    Module<1> after{journal, "m"};
    int cleared = 0;
};

TEST_F(ChatEnd, AChatThatEndsWhilePlayingContinuesBehindItsCommand) {
    ASSERT_THAT(journal.With("chat"), ElementsAre("chat opened"));
    EXPECT_TRUE(journal.With("m:Fire").empty());
    // The trailing parentheses call the returned callback at once, standing for the end of the
    // chat.
    ContinuationSteps::AIChatDone(chat.continuation, [&] { ++cleared; })();
    EXPECT_EQ(cleared, 1);
    EXPECT_THAT(journal.With("m:Fire"), ElementsAre("m:Fire(after)"));
}

TEST_F(ChatEnd, AYesNoChatSetsItsResultVariableEveryTime) {
    auto done = ContinuationSteps::AIYesNoChatDone(chat.continuation, "liked", [&] { ++cleared; });
    done(true);
    EXPECT_EQ(engine->scriptVariables().GetValue("liked"), "1");
    done(false);  // not once per command: every answer counts
    EXPECT_EQ(engine->scriptVariables().GetValue("liked"), "0");
    EXPECT_EQ(cleared, 2);

    // Without a result variable nothing is set.
    ContinuationSteps::AIYesNoChatDone(chat.continuation, "", nullptr)(true);
    // The one variable is "liked" from above; the empty name added none, and a null cleanup
    // callback was accepted.
    EXPECT_EQ(engine->scriptVariables().variables.size(), 1u);
}

TEST_F(ChatEnd, AChatThatEndsWhilePausedClearsItsStateWithoutJumping) {
    Engine::SetPaused(true);
    ContinuationSteps::AIYesNoChatDone(chat.continuation, "liked", [&] { ++cleared; })(true);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(engine->scriptVariables().GetValue("liked"), "1");
    // The answer and the cleanup take effect while paused; the jump is the part that is dropped.
    EXPECT_TRUE(journal.With("m:Fire").empty());
}

}  // namespace
}  // namespace enginetest
