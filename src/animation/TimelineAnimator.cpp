#include "animation/TimelineAnimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animation/TimelineCallbacks.h"
#include "util/Numbers.h"

namespace player {

namespace {

// The single-precision value of 1 / 0.001; stored content is timed by it, so it is not 1000.
constexpr float kMsPerSecond = 999.99994f;
constexpr float kSecondsPerMs = 0.001f;
constexpr size_t kAll = std::numeric_limits<size_t>::max();

int32_t Saturate(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
int32_t SatAdd(int32_t a, int32_t b) { return Saturate(int64_t{a} + b); }

int32_t ClampInto(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

int32_t SecondsToMs(float seconds) {
    float ms = seconds * kMsPerSecond;
    if (ms == std::numeric_limits<float>::infinity()) return std::numeric_limits<int32_t>::min();
    return ToInt32Saturated(ms);
}

float MsToSeconds(int32_t ms) { return static_cast<float>(ms) * kSecondsPerMs; }

// ---- Entries ---------------------------------------------------------------------------------------

void TimelineEvent::Invoke(float value) const {
    if (!callback) return;
    try {
        callback(value);
    } catch (...) {
        // A callback never stops the timeline.
    }
}

void TimelineEvent::Sample(int32_t fromMs, int32_t toMs) {
    if (fromMs < time && time <= toMs) Invoke(static_cast<float>(int64_t{toMs} - time) * kSecondsPerMs);
}

void TimelineLerp::Sample(int32_t fromMs, int32_t toMs) {
    if (time <= toMs && end >= fromMs) {
        float progress = static_cast<float>(int64_t{toMs} - time) * rate;
        Invoke(progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress));
    }
}

// ---- Walks -----------------------------------------------------------------------------------------

// Marks a walk over entries; entries that a reset retires meanwhile are freed when the outermost ends.
class TimelineAnimator::Walk {
public:
    explicit Walk(TimelineAnimator& animator) : animator_(animator) { ++animator_.walkDepth_; }
    ~Walk() {
        if (--animator_.walkDepth_ == 0) animator_.retired_.clear();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    TimelineAnimator& animator_;
};

class TimelineAnimator::Step {
public:
    explicit Step(TimelineAnimator& animator) : animator_(animator) {
        if (animator_.stepDepth_++ == 0) animator_.firedInStep_.clear();
    }
    ~Step() {
        if (--animator_.stepDepth_ == 0) animator_.firedInStep_.clear();
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    TimelineAnimator& animator_;
};

TimelineAnimator::TimelineAnimator() {
    segments_.emplace_back();
    Reset();
}

void TimelineAnimator::Reset() {
    ++epoch_;
    ++resets_;
    if (walkDepth_ > 0) retired_.push_back(std::move(segments_));
    segments_.clear();
    segments_.emplace_back();
    currentSegment_ = 0;
    speed_ = 1.0f;
    currentTime_ = 0;
    spanStart_ = 0;
    spanLength_ = -1;
    loop_ = false;
    replayFromStart_ = true;
    jumping_ = false;
    pendingJump_.reset();
    hasPendingJump_ = false;
}

// ---- Filling ---------------------------------------------------------------------------------------

void TimelineAnimator::Insert(std::unique_ptr<TimelineEvent> entry) {
    auto& segment = segments_.back();
    if (TimelineLerp* lerp = entry->AsLerp())
        segment.longestLerp = std::max(segment.longestLerp, int64_t{lerp->end} - lerp->time);
    auto& entries = segment.entries;
    auto at = std::upper_bound(entries.begin(), entries.end(), entry->time,
                               [](int32_t t, const std::unique_ptr<TimelineEvent>& e) { return t < e->time; });
    entries.insert(at, std::move(entry));
}

void TimelineAnimator::AddEvent(TimelineId id, float timeSeconds, TimelineCallback callback) {
    int32_t time = SecondsToMs(timeSeconds);
    auto& segment = segments_.back();
    if (time < segment.start) return;
    segment.end = std::max(segment.end, time);
    Insert(std::make_unique<TimelineEvent>(std::move(id), time, std::move(callback)));
}

void TimelineAnimator::AddEvent(TimelineId id, const std::string& condition, float timeSeconds,
                                TimelineCallback callback) {
    AddEvent(std::move(id), timeSeconds, TimelineCallbacks::Conditional(condition, std::move(callback)));
}

void TimelineAnimator::AddLerp(TimelineId id, float startSeconds, float durationSeconds, TimelineCallback callback,
                               int32_t order) {
    int32_t duration = SecondsToMs(durationSeconds);
    if (duration < 1) {
        AddEvent(std::move(id), startSeconds, TimelineCallbacks::ZeroDuration(std::move(callback)));
        return;
    }
    int32_t start = SecondsToMs(startSeconds);
    int32_t end = SatAdd(start, duration);
    float rate = kSecondsPerMs / durationSeconds;
    auto& segment = segments_.back();
    segment.end = std::max(segment.end, end);
    Insert(std::make_unique<TimelineLerp>(std::move(id), start, end, rate, order, std::move(callback)));
}

void TimelineAnimator::AddLerp(TimelineId id, float startSeconds, float durationSeconds, Easing easing,
                               TimelineCallback callback, int32_t order) {
    AddLerp(std::move(id), startSeconds, durationSeconds, TimelineCallbacks::Eased(easing, std::move(callback)),
            order);
}

void TimelineAnimator::BeginSegment() {
    int32_t start = segments_.back().end;
    segments_.emplace_back();
    segments_.back().start = start;
}

bool TimelineAnimator::HasEvent(const TimelineId& id) const { return TimelineCallbacks::HasEvent(segments_, id); }

// ---- Moving ----------------------------------------------------------------------------------------

int32_t TimelineAnimator::SpanEnd() const {
    if (spanLength_ >= 0) return SatAdd(spanStart_, spanLength_);
    return segments_[static_cast<size_t>(currentSegment_)].end;
}

bool TimelineAnimator::SampleSegment(size_t k, int32_t fromMs, int32_t toMs, size_t count, uint64_t movement,
                                     std::vector<TimelineLerp*>* ordered) {
    Walk walk(*this);
    if (k >= segments_.size()) return epoch_ == movement;
    // Entries starting before this are out of reach: events there lie before both ends of the movement and
    // lerps there end before both, so they neither apply now nor are active at toMs for the re-application
    // of late-order lerps. Skipping them changes nothing, not even the order of the lerps re-applied.
    // The walk goes over a snapshot of the entries in reach: an entry a callback adds meanwhile (perhaps
    // before the running one) is left to later movements, and none is sampled twice.
    std::vector<TimelineEvent*> reach = std::move(walkScratch_);
    walkScratch_.clear();
    reach.clear();
    {
        auto& entries = segments_[k].entries;
        int64_t lowest = int64_t{std::min(fromMs, toMs)} - segments_[k].longestLerp;
        auto first = std::lower_bound(entries.begin(), entries.end(), lowest,
                                      [](const std::unique_ptr<TimelineEvent>& e, int64_t t) { return e->time < t; });
        // Sorted by time: nothing after the first entry beyond toMs is reached either.
        auto last = std::upper_bound(first, entries.end(), toMs,
                                     [](int32_t t, const std::unique_ptr<TimelineEvent>& e) { return t < e->time; });
        if (count < static_cast<size_t>(last - entries.begin())) last = entries.begin() + static_cast<ptrdiff_t>(count);
        for (auto it = first; it < last; ++it) reach.push_back(it->get());
    }
    for (TimelineEvent* entry : reach) {
        if (epoch_ != movement) break;
        if (stepDepth_ > 0 && !entry->AsLerp() && fromMs < entry->time && entry->time <= toMs) {
            // An event this step has fired already stays quiet when a jump replays it.
            if (!firedInStep_.insert(entry).second) continue;
        }
        entry->Sample(fromMs, toMs);
        if (ordered) {
            TimelineLerp* lerp = entry->AsLerp();
            if (lerp && lerp->order >= 1) {
                // Kept sorted by order as they come, equal orders in list order (a stable insertion).
                auto at = std::upper_bound(ordered->begin(), ordered->end(), lerp,
                                           [](const TimelineLerp* a, const TimelineLerp* b) {
                                               return TimelineCallbacks::CompareOrder(*a, *b) < 0;
                                           });
                ordered->insert(at, lerp);
            }
        }
    }
    reach.clear();
    if (reach.capacity() > walkScratch_.capacity()) walkScratch_ = std::move(reach);
    return epoch_ == movement;
}

bool TimelineAnimator::AdvanceImpl(int32_t fromMs, int32_t toMs, uint64_t movement) {
    Walk walk(*this);  // keeps the collected lerps alive through a reset by a callback
    // The scratch list is taken for this call, so a nested movement works on its own.
    std::vector<TimelineLerp*> ordered = std::move(orderedPending_);
    orderedPending_.clear();
    ordered.clear();
    bool current = SampleSegment(static_cast<size_t>(currentSegment_), fromMs, toMs, kAll, movement, &ordered);
    if (current) {
        for (TimelineLerp* lerp : ordered) {
            if (epoch_ != movement) break;
            lerp->Sample(toMs, toMs);
        }
    }
    ordered.clear();
    if (ordered.capacity() > orderedPending_.capacity()) orderedPending_ = std::move(ordered);
    if (epoch_ != movement) return false;
    currentTime_ = toMs;
    return true;
}

void TimelineAnimator::FirstStepTaken(uint64_t resetsBefore) {
    // Also when a callback took the movement over (a seek or a jump has set the state anew); but a reset
    // by a callback asks for the first step of the new entries.
    if (resets_ == resetsBefore) replayFromStart_ = false;
}

void TimelineAnimator::Advance(int32_t fromMs, int32_t toMs) { AdvanceImpl(fromMs, toMs, ++epoch_); }

void TimelineAnimator::Tick(float deltaSeconds) {
    Step step(*this);
    // A tick that stands still at the span end is no movement: it takes over nothing.
    int32_t target = SatAdd(currentTime_, SecondsToMs(speed_ * deltaSeconds));
    int32_t end = SpanEnd();
    if (replayFromStart_) {
        int32_t to = target < spanStart_ ? spanStart_ : std::min(target, end);
        uint64_t resets = resets_;
        AdvanceImpl(-1, to, ++epoch_);
        FirstStepTaken(resets);
        return;
    }
    if (target <= end) {
        AdvanceImpl(currentTime_, target, ++epoch_);
        return;
    }
    if (loop_) {
        int64_t length = int64_t{end} - spanStart_;
        if (length >= 1) {
            int64_t wrapped = spanStart_ + (int64_t{target} - spanStart_) % length;
            AdvanceImpl(-1, static_cast<int32_t>(wrapped), ++epoch_);
        } else if (currentTime_ != spanStart_) {
            AdvanceImpl(-1, spanStart_, ++epoch_);
        }
        return;
    }
    if (currentTime_ < end) AdvanceImpl(currentTime_, end, ++epoch_);
}

void TimelineAnimator::ReplayTo(int32_t toMs, uint64_t movement) {
    currentTime_ = toMs;
    AdvanceImpl(-1, toMs, movement);
}

void TimelineAnimator::SetSpan(float startSeconds, float endSeconds, bool loop) {
    uint64_t movement = ++epoch_;
    spanStart_ = SecondsToMs(startSeconds);
    int32_t length = SecondsToMs(endSeconds - startSeconds);
    spanLength_ = length < 0 ? 0 : length;
    loop_ = loop;
    ReplayTo(ClampInto(currentTime_, spanStart_, SpanEnd()), movement);
}

void TimelineAnimator::Seek(float seconds) {
    uint64_t movement = ++epoch_;
    ReplayTo(ClampInto(SecondsToMs(seconds), spanStart_, SpanEnd()), movement);
}

bool TimelineAnimator::SkipToEnd() {
    Step step(*this);
    int32_t before = currentTime_;
    int32_t end = SpanEnd();
    if (replayFromStart_) {
        uint64_t resets = resets_;
        AdvanceImpl(-1, end, ++epoch_);
        FirstStepTaken(resets);
    } else if (end != currentTime_) {
        AdvanceImpl(currentTime_, end, ++epoch_);
    }
    return currentTime_ > before;
}

float TimelineAnimator::GetRemainingTime() const {
    float end = MsToSeconds(SpanEnd());
    float now = currentTime_ < 1 ? 0.0f : MsToSeconds(currentTime_);
    return std::fabs(end - now);
}

float TimelineAnimator::GetEndTime() const { return MsToSeconds(SpanEnd()); }

void TimelineAnimator::CompleteAll() {
    uint64_t movement = ++epoch_;
    int32_t last = segments_.back().end;
    for (size_t i = 0; i < segments_.size(); ++i) {
        currentSegment_ = static_cast<int32_t>(i);
        if (!AdvanceImpl(SatAdd(segments_[i].start, -1), last, movement)) return;
    }
    currentTime_ = last;
}

// ---- Jumps -----------------------------------------------------------------------------------------

void TimelineAnimator::Jump(const TimelineId& commandID, bool isPlaying) { JumpImpl(commandID, isPlaying); }

void TimelineAnimator::JumpImpl(TimelineId commandID, bool isPlaying) {
    for (;;) {
        if (jumping_) {
            // Asked from a callback of the running jump: that jump carries it out when it is done. A jump
            // to the beginning (no id) is remembered too.
            pendingJump_ = std::move(commandID);
            hasPendingJump_ = true;
            return;
        }
        jumping_ = true;
        pendingJump_.reset();
        hasPendingJump_ = false;
        try {
            JumpSteps(commandID, isPlaying);
        } catch (...) {
            jumping_ = false;
            pendingJump_.reset();
            hasPendingJump_ = false;
            return;
        }
        jumping_ = false;
        if (!hasPendingJump_ || pendingJump_ == commandID) return;
        commandID = std::move(pendingJump_);
    }
}

void TimelineAnimator::JumpSteps(const TimelineId& commandID, bool isPlaying) {
    Walk walk(*this);
    if (!commandID) {
        // Back to the beginning; playing replays segment 0 at time 0, otherwise only its first entry (the
        // engine's start event) runs. The time is left alone.
        currentSegment_ = 0;
        SampleSegment(0, -1, 0, isPlaying ? kAll : 1, ++epoch_, nullptr);
        return;
    }

    size_t target = 0, index = 0;
    int32_t time = 0;
    bool found = false;
    for (size_t s = 0; s < segments_.size() && !found; ++s) {
        auto& entries = segments_[s].entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i]->id == commandID) {
                target = s;
                index = i;
                time = entries[i]->time;
                found = true;
                break;
            }
        }
    }
    // A jump that changes nothing is no movement: it must not take over the one that ran its callback.
    if (!found) return;
    if (static_cast<size_t>(currentSegment_) == target && isPlaying) return;

    uint64_t movement = ++epoch_;
    size_t begin = 0;
    if (static_cast<size_t>(currentSegment_) < target) {
        // Forward: finish the current segment first, then go on from the next one.
        int32_t end = SpanEnd();
        if (replayFromStart_) {
            uint64_t resets = resets_;
            bool current = AdvanceImpl(-1, end, movement);
            FirstStepTaken(resets);
            if (!current) return;
        } else if (currentTime_ < end) {
            if (!AdvanceImpl(currentTime_, end, movement)) return;
        }
        begin = static_cast<size_t>(currentSegment_) + 1;
    } else {
        // Backward, or into the current segment while not playing: replay from the very beginning.
        currentSegment_ = 0;
        begin = 0;
    }
    for (size_t k = begin; k <= target && k < segments_.size(); ++k) {
        // When not playing, entries of the target's time added after it stay unfired.
        size_t count = (k == target && !isPlaying) ? index + 1 : kAll;
        if (!SampleSegment(k, SatAdd(segments_[k].start, -1), time, count, movement, nullptr)) return;
    }
    currentTime_ = time;
    currentSegment_ = static_cast<int32_t>(std::min(target, segments_.size() - 1));
}

}  // namespace player
