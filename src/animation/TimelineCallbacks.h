#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "animation/Easing.h"
#include "animation/TimelineAnimator.h"

namespace player {

// The small callbacks the timeline builds around what its callers register: the easing wrapper, the
// conditional event, the replacement event of a lerp without duration, the id search of HasEvent and the
// order of late lerps.
//
// The conditional event asks the story condition test of the engine when it fires. The engine is not part
// of the timeline; it installs its test here with SetConditionCheck (its CheckCondition, that is `Compare`
// of its ScriptVariables). Until one is installed, checking a condition fails with an Error, which the
// timeline drops like any callback failure, so conditional events do not fire.
class TimelineCallbacks {
public:
    using ConditionCheck = std::function<bool(const std::string& condition)>;

    // Installs the engine's condition test (an empty function removes it).
    static void SetConditionCheck(ConditionCheck check);
    static bool HasConditionCheck();
    // The installed test; throws Error when none is installed.
    static bool CheckCondition(const std::string& condition);

    // onLerp receives Ease(easing, t) instead of t; for Linear and numbers outside 1..22, onLerp itself.
    static TimelineCallback Eased(Easing easing, TimelineCallback onLerp);
    // onEvent runs (with the same lateness) only if the condition holds when the event fires. An empty
    // condition gives onEvent itself. The condition is not evaluated here.
    static TimelineCallback Conditional(const std::string& condition, TimelineCallback onEvent);
    // The event that stands in for a lerp shorter than 1 ms: it ignores its argument and passes 1.
    static TimelineCallback ZeroDuration(TimelineCallback onLerp);

    // Whether some entry of some segment has this id; a missing id equals only a missing id.
    static bool HasEvent(const std::vector<TimelineSegment>& segments, const TimelineId& id);

    // Negative, zero or positive as a's order is smaller than, equal to or larger than b's.
    static int CompareOrder(const TimelineLerp& a, const TimelineLerp& b);
};

}  // namespace player
