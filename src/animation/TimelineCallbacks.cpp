/*
 * Wraps the functions registered with the timeline in closures and holds the one condition test
 * they share. The closures own copies of their captures, so they outlive the call that built them.
 * Conditional looks the test up on every firing, so one installed or replaced later applies to
 * events already added.
 */
#include "animation/TimelineCallbacks.h"

#include "util/Error.h"

namespace player {

namespace {
// Built on first use, so a test can be installed even while other statics are still being
// initialized.
TimelineCallbacks::ConditionCheck& InstalledCheck() {
    static TimelineCallbacks::ConditionCheck check;
    return check;
}
}  // namespace

void TimelineCallbacks::SetConditionCheck(ConditionCheck check) { InstalledCheck() = std::move(check); }

bool TimelineCallbacks::HasConditionCheck() { return static_cast<bool>(InstalledCheck()); }

bool TimelineCallbacks::CheckCondition(const std::string& condition) {
    auto& check = InstalledCheck();
    if (!check) throw Error("no engine is there to check the condition \"" + condition + "\"");
    return check(condition);
}

TimelineCallback TimelineCallbacks::Eased(Easing easing, TimelineCallback onLerp) {
    if (!IsCurvedEasing(easing)) return onLerp;
    return [easing, onLerp = std::move(onLerp)](float t) {
        if (onLerp) onLerp(Ease(easing, t));
    };
}

TimelineCallback TimelineCallbacks::Conditional(const std::string& condition, TimelineCallback onEvent) {
    if (condition.empty()) return onEvent;
    return [condition, onEvent = std::move(onEvent)](float lateness) {
        // The condition comes first, so it is evaluated even when onEvent is empty, and an Error
        // from it leaves before onEvent runs.
        if (CheckCondition(condition) && onEvent) onEvent(lateness);
    };
}

TimelineCallback TimelineCallbacks::ZeroDuration(TimelineCallback onLerp) {
    return [onLerp = std::move(onLerp)](float) {
        if (onLerp) onLerp(1.0f);
    };
}

bool TimelineCallbacks::HasEvent(const std::vector<TimelineSegment>& segments, const TimelineId& id) {
    for (auto& segment : segments)
        for (auto& entry : segment.entries)
            if (entry->id == id) return true;
    return false;
}

int TimelineCallbacks::CompareOrder(const TimelineLerp& a, const TimelineLerp& b) {
    return a.order < b.order ? -1 : (a.order > b.order ? 1 : 0);
}

}  // namespace player
