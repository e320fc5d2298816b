#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "animation/Easing.h"

namespace player {

// Timeline times are whole milliseconds in int32. Seconds convert by the single-precision product with
// 999.99994 truncated toward zero (so 2.0 s is 1999 ms; stored content is timed by this rule); +infinity
// gives the lowest int32, NaN gives 0, other values saturate. Milliseconds convert back by × 0.001f.
int32_t SecondsToMs(float seconds);
float MsToSeconds(int32_t ms);

// What an entry's callback receives: the lateness in seconds for an event, the (eased) progress for a lerp.
using TimelineCallback = std::function<void(float)>;

// The id of an entry: the id of the command that made it, or none.
using TimelineId = std::optional<std::string>;

class TimelineLerp;

// A one-shot entry: fires when a movement (fromMs, toMs] passes its time.
class TimelineEvent {
public:
    TimelineId id;
    int32_t time = 0;
    TimelineCallback callback;

    TimelineEvent() = default;
    TimelineEvent(TimelineId id, int32_t time, TimelineCallback callback)
        : id(std::move(id)), time(time), callback(std::move(callback)) {}
    virtual ~TimelineEvent() = default;

    // Fires when fromMs < time <= toMs, passing (toMs - time) * 0.001 seconds of lateness.
    virtual void Sample(int32_t fromMs, int32_t toMs);

    virtual TimelineLerp* AsLerp() { return nullptr; }

protected:
    // Runs the callback; an exception from it (or a missing callback) is dropped, never stopping the timeline.
    void Invoke(float value) const;
};

// An interpolation from `time` to `end`; `order` >= 1 re-applies it after all other entries of a movement.
class TimelineLerp final : public TimelineEvent {
public:
    int32_t end = 0;
    float rate = 0.0f;  // progress per millisecond: 0.001 / duration in seconds
    int32_t order = 0;

    TimelineLerp() = default;
    TimelineLerp(TimelineId id, int32_t start, int32_t end, float rate, int32_t order, TimelineCallback callback)
        : TimelineEvent(std::move(id), start, std::move(callback)), end(end), rate(rate), order(order) {}

    // Applies when time <= toMs and end >= fromMs, passing clamp((toMs - time) * rate, 0, 1).
    void Sample(int32_t fromMs, int32_t toMs) override;
    TimelineLerp* AsLerp() override { return this; }
};

// A run of entries between two stops, sorted by time (equal times keep the order they were added in).
struct TimelineSegment {
    std::vector<std::unique_ptr<TimelineEvent>> entries;
    int32_t start = 0;
    int32_t end = 0;  // raised to every added event's time and lerp's end; starts at 0, not at `start`
    // The longest lerp's length in ms. A movement cannot reach entries starting before its lower end minus
    // this, nor any starting after where it stops, so a walk visits only the entries near the movement.
    int64_t longestLerp = 0;
};

// The clock of one prepared command list. Modules add events and lerps while the list is applied; the
// engine then only moves time (Tick, Jump, Seek, SetSpan, SkipToEnd, CompleteAll), and every movement
// samples the entries of the current segment that it crosses. Single-threaded.
//
// Callbacks may call back into the animator. A jump asked for while a jump runs is carried out after it.
// Any other movement made by a callback (a jump from a Tick's event, a seek, a reset) supersedes the one
// that ran the callback: that one samples nothing more and leaves the time where the callback put it. A
// jump, skip or tick that changes nothing is no movement and supersedes nothing. Entries a callback adds
// are sampled from the next movement on. Within one Tick or SkipToEnd, movements that callbacks start
// included, an event fires at most once: a jump that replays what the tick has just passed does not play a
// one-shot sound twice.
// The entries of a reset stay alive until the running walk ends. Owners must keep the animator itself
// alive while one of its calls runs.
class TimelineAnimator {
public:
    TimelineAnimator();
    TimelineAnimator(const TimelineAnimator&) = delete;
    TimelineAnimator& operator=(const TimelineAnimator&) = delete;

    // Back to the state of a new animator: one empty segment, time 0, no span, the first step pending.
    void Reset();

    // An event at a time in seconds; dropped when earlier than the last segment's start.
    void AddEvent(TimelineId id, float timeSeconds, TimelineCallback callback);
    // The same, firing only if the story condition holds when the event fires (an empty condition: always).
    void AddEvent(TimelineId id, const std::string& condition, float timeSeconds, TimelineCallback callback);
    // A lerp from startSeconds over durationSeconds. Below 1 ms of duration it becomes an event at the
    // start that passes 1.
    void AddLerp(TimelineId id, float startSeconds, float durationSeconds, TimelineCallback callback,
                 int32_t order = 0);
    // The same with the progress passed through an easing curve (Linear and unknown numbers: none).
    void AddLerp(TimelineId id, float startSeconds, float durationSeconds, Easing easing,
                 TimelineCallback callback, int32_t order = 0);
    // Ends the last segment: later entries go into a new one starting at its end.
    void BeginSegment();

    // Whether an entry of any segment has this id (none matches only entries without id).
    bool HasEvent(const TimelineId& id) const;

    void Tick(float deltaSeconds);
    // Samples the current segment over (fromMs, toMs], then re-applies the ordered lerps active at toMs.
    void Advance(int32_t fromMs, int32_t toMs);
    // To the first entry with this id (none: back to the beginning), replaying what lies before it.
    void Jump(const TimelineId& commandID, bool isPlaying);
    void SetSpan(float startSeconds, float endSeconds, bool loop);
    void Seek(float seconds);
    // Moves the current segment to the span end in one movement; whether the time grew.
    bool SkipToEnd();
    float GetRemainingTime() const;
    float GetEndTime() const;
    void CompleteAll();

    // Guard against passing a null pointer as an id (it would be taken for a text): use std::nullopt.
    void AddEvent(std::nullptr_t, float, TimelineCallback) = delete;
    void AddEvent(std::nullptr_t, const std::string&, float, TimelineCallback) = delete;
    void AddLerp(std::nullptr_t, float, float, TimelineCallback, int32_t = 0) = delete;
    void AddLerp(std::nullptr_t, float, float, Easing, TimelineCallback, int32_t = 0) = delete;
    void Jump(std::nullptr_t, bool) = delete;
    bool HasEvent(std::nullptr_t) const = delete;

    // State, for the engine, the modules and tests.
    const std::vector<TimelineSegment>& segments() const { return segments_; }
    int32_t currentSegment() const { return currentSegment_; }
    int32_t currentTime() const { return currentTime_; }
    int32_t spanStart() const { return spanStart_; }
    int32_t spanLength() const { return spanLength_; }
    // spanStart + spanLength when a span is set, else the current segment's end.
    int32_t SpanEnd() const;
    bool loop() const { return loop_; }
    bool replayFromStart() const { return replayFromStart_; }
    bool jumping() const { return jumping_; }
    const TimelineId& pendingJump() const { return pendingJump_; }
    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

private:
    class Walk;

    void JumpImpl(TimelineId commandID, bool isPlaying);
    void JumpSteps(const TimelineId& commandID, bool isPlaying);
    void Insert(std::unique_ptr<TimelineEvent> entry);
    // Each movement has a number; a later movement started by a callback (a jump, a seek, a reset...)
    // supersedes it: the walk stops and leaves the state to the later one. These return whether the
    // movement is still the current one.
    bool AdvanceImpl(int32_t fromMs, int32_t toMs, uint64_t movement);
    // Samples entries [0, count) of segment k over (fromMs, toMs], collecting late-order lerps if asked.
    bool SampleSegment(size_t k, int32_t fromMs, int32_t toMs, size_t count, uint64_t movement,
                       std::vector<TimelineLerp*>* ordered);
    void ReplayTo(int32_t toMs, uint64_t movement);
    // Marks a Tick or SkipToEnd: the events fired while the outermost one runs are remembered.
    class Step;
    // Clears replayFromStart after the replay of a first step, unless a callback reset the animator.
    void FirstStepTaken(uint64_t resetsBefore);

    std::vector<TimelineSegment> segments_;
    int32_t currentSegment_ = 0;
    std::vector<TimelineLerp*> orderedPending_;
    std::vector<TimelineEvent*> walkScratch_;  // reused for the snapshot of the entries a walk reaches
    float speed_ = 1.0f;
    int32_t currentTime_ = 0;
    int32_t spanStart_ = 0;
    int32_t spanLength_ = -1;
    bool loop_ = false;
    bool replayFromStart_ = true;
    bool jumping_ = false;
    TimelineId pendingJump_;
    bool hasPendingJump_ = false;  // pendingJump_ holds a request (which may be "no id")

    // The number of the latest movement and of resets, the walks in progress and the segments a reset
    // retired meanwhile.
    uint64_t epoch_ = 0;
    uint64_t resets_ = 0;
    int walkDepth_ = 0;
    std::vector<std::vector<TimelineSegment>> retired_;
    // The events fired during the running step (entries live on until the step's walks end, so an address
    // names one entry throughout).
    int stepDepth_ = 0;
    std::unordered_set<const TimelineEvent*> firedInStep_;
};

}  // namespace player
