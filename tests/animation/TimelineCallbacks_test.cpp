/*
 * Checks the static helpers behind timeline animations: the condition check asked by conditional
 * events, the wrappers around lerp callbacks, and the lookup and ordering of timeline entries. The
 * condition check is shared by the whole process, so a scope object installs it for one test and
 * clears it at the end. Another test asserts that none is installed before it starts.
 */
#include "animation/TimelineCallbacks.h"

#include <gtest/gtest.h>

#include "engine/ScriptVariables.h"
#include "util/Error.h"

namespace player {
namespace {

// The engine's part, as it will be wired: conditions are Compare of its story variables.
class ConditionCheckScope {
public:
    explicit ConditionCheckScope(ScriptVariables& vars) {
        // The check holds vars by reference, so vars must be declared before the scope and outlive
        // it.
        TimelineCallbacks::SetConditionCheck([&vars](const std::string& c) { return vars.Compare(c); });
    }
    ~ConditionCheckScope() { TimelineCallbacks::SetConditionCheck(nullptr); }
};

TEST(TimelineCallbacks, ConditionalEventAsksTheConditionWhenItFires) {
    ScriptVariables vars;
    ConditionCheckScope scope(vars);
    TimelineAnimator a;
    std::vector<float> fired;
    // 0.1005 s lands on 100 ms, where the tick stops, so the lateness is 0 and not 0.0495.
    a.AddEvent("c", "seen == 1", 0.1005f, [&](float late) { fired.push_back(late); });
    a.AddEvent("always", "", 0.1005f, [&](float) { fired.push_back(-1); });
    vars.Execute("seen = 1");  // true only after the event was added
    a.Tick(0.0f);
    a.Tick(0.15f);
    EXPECT_EQ(fired, (std::vector<float>{0.0f, -1}));  // the tick stops at the segment end, 100 ms
    // False at the moment it fires: skipped, and asked again at the next firing.
    vars.Execute("seen = 0");
    fired.clear();
    a.Seek(0.2f);
    EXPECT_EQ(fired, (std::vector<float>{-1}));
}

TEST(TimelineCallbacks, WithoutTheEngineConditionalEventsDoNotFire) {
    ASSERT_FALSE(TimelineCallbacks::HasConditionCheck());
    EXPECT_THROW(TimelineCallbacks::CheckCondition("a"), Error);
    TimelineAnimator a;
    int fired = 0;
    // This condition would hold if evaluated, so a count of 1 shows that the missing check stops
    // the event.
    a.AddEvent("c", "1 == 1", 0.0f, [&](float) { ++fired; });
    a.AddEvent("plain", 0.0f, [&](float) { ++fired; });
    a.Tick(0.0f);
    EXPECT_EQ(fired, 1);
}

TEST(TimelineCallbacks, WrappersOfLerps) {
    std::vector<float> seen;
    auto record = [&](float v) { seen.push_back(v); };
    TimelineCallbacks::Eased(Easing::QuadIn, record)(0.5f);
    TimelineCallbacks::Eased(Easing::Linear, record)(0.5f);
    // A value outside the enum leaves the progress unchanged, as Linear does: 0.5 stays 0.5.
    TimelineCallbacks::Eased(static_cast<Easing>(-1), record)(0.5f);
    TimelineCallbacks::ZeroDuration(record)(0.25f);
    // The outer wrapper replaces 0 with 1 before the easing runs.
    TimelineCallbacks::ZeroDuration(TimelineCallbacks::Eased(Easing::ExpoOut, record))(0.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.5f, 1.0f, Ease(Easing::ExpoOut, 1.0f)}));
    // Wrappers of no callback do nothing.
    TimelineCallbacks::Eased(Easing::QuadIn, nullptr)(0.5f);
    TimelineCallbacks::ZeroDuration(nullptr)(0.5f);
}

TEST(TimelineCallbacks, HasEventAndOrderComparison) {
    std::vector<TimelineSegment> segments(2);
    // Segment 0 stays empty, so a match requires searching past it.
    segments[1].entries.push_back(std::make_unique<TimelineEvent>(std::nullopt, 0, nullptr));
    segments[1].entries.push_back(std::make_unique<TimelineEvent>("id", 0, nullptr));
    EXPECT_TRUE(TimelineCallbacks::HasEvent(segments, std::nullopt));
    EXPECT_TRUE(TimelineCallbacks::HasEvent(segments, "id"));
    EXPECT_FALSE(TimelineCallbacks::HasEvent(segments, "ID"));
    EXPECT_FALSE(TimelineCallbacks::HasEvent(segments, ""));
    EXPECT_FALSE(TimelineCallbacks::HasEvent({}, std::nullopt));

    // Only the fifth argument, the order, decides: high and same differ in id, times and duration
    // yet compare equal at 5.
    TimelineLerp low("a", 0, 10, 0.1f, 1, nullptr), high("b", 0, 10, 0.1f, 5, nullptr), same("c", 5, 9, 1, 5, nullptr);
    EXPECT_LT(TimelineCallbacks::CompareOrder(low, high), 0);
    EXPECT_GT(TimelineCallbacks::CompareOrder(high, low), 0);
    EXPECT_EQ(TimelineCallbacks::CompareOrder(high, same), 0);
}

}  // namespace
}  // namespace player
