#include "animation/TimelineAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace player {
namespace {

// Seconds that convert to exactly `ms` whole milliseconds.
float At(int ms) { return static_cast<float>((ms + 0.5) * 0.001); }

// What the callbacks saw, in order: "name:value".
struct Log {
    std::vector<std::string> lines;
    TimelineCallback Cb(std::string name) {
        return [this, name](float v) { lines.push_back(name + ":" + Text(v)); };
    }
    static std::string Text(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

// What a lerp from startMs with a duration of At(durationMs) passes when a movement stops at toMs.
std::string Progress(std::string name, int toMs, int startMs, int durationMs) {
    float p = static_cast<float>(toMs - startMs) * (0.001f / At(durationMs));
    return name + ":" + Log::Text(p < 0 ? 0 : (p > 1 ? 1 : p));
}

TEST(Timeline, SecondsBecomeMillisecondsBySinglePrecisionTruncation) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    struct Case {
        float seconds;
        int32_t ms;
    } cases[] = {
        {2.0f, 1999},  // 2 × 999.99994 = 1999.9999 (stored content is timed by this)
        {0.5f, 499},
        {1.0f, 999},
        {0.0f, 0},
        {0.0005f, 0},
        {0.001f, 1},  // 0.001f × 999.99994 rounds to exactly 1
        {0.0015f, 1},
        {-0.5f, -499},  // toward zero
        {1e10f, std::numeric_limits<int32_t>::max()},
        {-1e10f, kLowest},
        {std::numeric_limits<float>::infinity(), kLowest},
        {-std::numeric_limits<float>::infinity(), kLowest},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (auto& c : cases) EXPECT_EQ(SecondsToMs(c.seconds), c.ms) << c.seconds;
    EXPECT_EQ(MsToSeconds(1999), 1999 * 0.001f);
    for (int ms : {0, 1, 99, 100, 12345, 3600000}) EXPECT_EQ(SecondsToMs(At(ms)), ms);
}

TEST(Timeline, RangesAreOpenAtTheStartAndClosedAtTheEnd) {
    struct Case {
        int32_t from, to;
        const char* expect;  // empty: not sampled
    } events[] = {
        {99, 100, "e:0"},        // ends exactly at the time: fires
        {100, 150, ""},          // starts at the time: does not
        {90, 105, "e:0.005"},    // lateness in seconds
        {-1, 100, "e:0"},        // a replay from the beginning
        {101, 200, ""},
        {150, 50, ""},           // backwards: never
    };
    for (auto& c : events) {
        Log log;
        TimelineEvent e("e", 100, log.Cb("e"));
        e.Sample(c.from, c.to);
        EXPECT_EQ(log.Take(), c.expect[0] ? Lines{c.expect} : Lines{}) << c.from << ".." << c.to;
    }
    // A lerp over [100, 1099] with rate 0.001 per ms (one second of duration, truncated to 999 ms).
    Case lerps[] = {
        {0, 99, ""},
        {0, 100, "l:0"},        // reaches the start
        {100, 600, "l:0.5"},
        {1000, 1099, "l:0.999"},  // stops at the end: just below 1
        {1099, 1200, "l:1"},      // starts at the end: still sampled, now complete
        {1100, 1200, ""},         // entirely after it
        {-1, 5000, "l:1"},
        {700, 300, "l:0.2"},      // a backward movement still meets it
    };
    for (auto& c : lerps) {
        Log log;
        TimelineLerp l("l", 100, 1099, 0.001f, 0, log.Cb("l"));
        l.Sample(c.from, c.to);
        EXPECT_EQ(log.Take(), c.expect[0] ? Lines{c.expect} : Lines{}) << c.from << ".." << c.to;
    }
}

TEST(Timeline, EntriesAreKeptInTimeOrderWithTiesInInsertionOrder) {
    TimelineAnimator a;
    Log log;
    a.AddEvent("c", At(300), log.Cb("c"));
    a.AddEvent("a", At(100), log.Cb("a"));
    a.AddLerp("b", At(100), At(50), log.Cb("b"));
    a.AddEvent(std::nullopt, At(300), log.Cb("d"));
    auto& entries = a.segments()[0].entries;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]->id, "a");
    EXPECT_EQ(entries[1]->id, "b");
    EXPECT_EQ(entries[2]->id, "c");
    EXPECT_EQ(entries[3]->id, std::nullopt);
    EXPECT_EQ(a.segments()[0].end, 300);
    a.AddLerp("long", At(200), At(800), log.Cb("long"));
    EXPECT_EQ(a.segments()[0].end, 1000);

    // A new segment starts at the last one's end; events before that start are dropped, lerps are not.
    a.BeginSegment();
    EXPECT_EQ(a.segments()[1].start, 1000);
    EXPECT_EQ(a.segments()[1].end, 0);
    a.AddEvent("early", At(999), log.Cb("early"));
    a.AddEvent("onStart", At(1000), log.Cb("onStart"));
    a.AddLerp("earlyLerp", At(10), At(20), log.Cb("earlyLerp"));
    ASSERT_EQ(a.segments()[1].entries.size(), 2u);
    EXPECT_EQ(a.segments()[1].entries[0]->id, "earlyLerp");
    EXPECT_FALSE(a.HasEvent("early"));
    EXPECT_EQ(a.segments()[1].end, 1000);
}

TEST(Timeline, TickReplaysTheFirstStepThenMovesToTheSegmentEndAndStops) {
    TimelineAnimator a;
    Log log;
    a.AddEvent(std::nullopt, 0.0f, log.Cb("start"));
    a.AddEvent("e1", At(100), log.Cb("e1"));
    a.AddLerp("l", At(0), At(200), log.Cb("l"));
    a.AddEvent("e2", At(200), log.Cb("e2"));
    a.BeginSegment();
    a.AddEvent("next", At(300), log.Cb("next"));

    a.Tick(0.0f);  // the first step runs from just before 0, so time-0 entries fire
    EXPECT_EQ(log.Take(), (Lines{"start:0", "l:0"}));
    EXPECT_FALSE(a.replayFromStart());
    a.Tick(0.1f);  // 0.1 s is 99 ms
    EXPECT_EQ(a.currentTime(), 99);
    EXPECT_EQ(log.Take(), (Lines{Progress("l", 99, 0, 200)}));
    a.Tick(0.05f);
    EXPECT_EQ(a.currentTime(), 148);
    EXPECT_EQ(log.Take(), (Lines{Progress("l", 148, 0, 200), "e1:0.048"}));  // time order: the lerp starts first
    a.Tick(1.0f);  // beyond the segment end: stops there, the next segment is not entered
    EXPECT_EQ(a.currentTime(), 200);
    EXPECT_EQ(log.Take(), (Lines{Progress("l", 200, 0, 200), "e2:0"}));
    a.Tick(1.0f);
    EXPECT_EQ(log.Take(), Lines{});
    EXPECT_EQ(a.currentTime(), 200);
    EXPECT_EQ(a.currentSegment(), 0);
}

TEST(Timeline, LoopWrapReplaysTheSegmentUpToTheWrappedTime) {
    TimelineAnimator a;
    Log log;
    a.AddEvent("before", At(100), log.Cb("before"));
    a.AddEvent("in1", At(300), log.Cb("in1"));
    a.AddEvent("in2", At(500), log.Cb("in2"));
    a.AddEvent("after", At(900), log.Cb("after"));
    a.SetSpan(At(200), At(200) + At(400), true);  // span [200, 600]
    EXPECT_EQ(a.spanStart(), 200);
    EXPECT_EQ(a.spanLength(), 400);
    EXPECT_EQ(a.currentTime(), 200);  // clamped into the span and replayed up to it
    EXPECT_EQ(log.Take(), (Lines{"before:0.1"}));
    a.Tick(0.0f);  // the pending first step replays too
    log.Take();
    a.Tick(At(350));  // 200 + 350 = 550
    EXPECT_EQ(log.Take(), (Lines{"in1:0.25", "in2:0.05"}));
    a.Tick(At(100));  // 650 wraps to 200 + 450 mod 400 = 250: everything up to 250 again, "before" included
    EXPECT_EQ(a.currentTime(), 250);
    EXPECT_EQ(log.Take(), (Lines{"before:0.15"}));

    // A zero-length span with loop replays to its start once, then nothing happens.
    a.SetSpan(At(300), At(300), true);
    EXPECT_EQ(a.spanLength(), 0);
    EXPECT_EQ(a.currentTime(), 300);
    log.Take();
    a.Tick(0.1f);
    EXPECT_EQ(log.Take(), Lines{});  // already at the span start
    a.Seek(0.0f);                    // clamped to the span start again
    EXPECT_EQ(a.currentTime(), 300);
    EXPECT_EQ(log.Take(), (Lines{"before:0.2", "in1:0"}));
}

TEST(Timeline, ZeroLengthLoopSpanReplaysOnceWhenAwayFromItsStart) {
    TimelineAnimator a;
    Log log;
    a.AddEvent("x", At(100), log.Cb("x"));
    a.AddEvent("y", At(400), log.Cb("y"));
    a.Tick(1.0f);
    log.Take();
    EXPECT_EQ(a.currentTime(), 400);
    a.SetSpan(At(200), At(100), true);  // negative length becomes 0
    EXPECT_EQ(a.spanLength(), 0);
    EXPECT_EQ(a.currentTime(), 200);
    EXPECT_EQ(log.Take(), (Lines{"x:0.1"})) << "clamped to the span start and replayed up to it";
    a.Tick(0.1f);
    EXPECT_EQ(log.Take(), Lines{}) << "at the span start already";

    // A jump leaves the time away from the span start: the next tick replays to the start once, then the
    // ticks after it do nothing.
    a.Jump("y", false);
    log.Take();
    EXPECT_EQ(a.currentTime(), 400);
    a.Tick(0.1f);
    EXPECT_EQ(log.Take(), (Lines{"x:0.1"}));
    EXPECT_EQ(a.currentTime(), 200);
    for (int i = 0; i < 3; ++i) a.Tick(0.1f);
    EXPECT_EQ(log.Take(), Lines{});
    EXPECT_EQ(a.currentTime(), 200);
}

TEST(Timeline, OrderedLerpsAreAppliedAfterAllOthers) {
    struct Case {
        int32_t orderOfEarlier;
        int32_t tickMs;
        float expect;
    } cases[] = {
        {0, 300, 2.0f},   // both active: the one sampled later (the later start) wins
        {1, 300, 1.0f},   // the ordered earlier one is re-applied last and wins while both are active
        {1, 700, 2.0f},   // the ordered one has ended: not re-applied, the other wins
        {0, 700, 2.0f},
    };
    for (auto& c : cases) {
        TimelineAnimator a;
        float value = 0;
        a.AddLerp("first", At(0), At(500), [&](float) { value = 1.0f; }, c.orderOfEarlier);
        a.AddLerp("second", At(100), At(800), [&](float) { value = 2.0f; });
        a.Tick(0.0f);
        a.Tick(c.tickMs * 0.001f + 0.0005f);
        EXPECT_EQ(value, c.expect) << c.orderOfEarlier << " at " << c.tickMs;
    }
    // Higher orders come last, whatever their insertion order.
    TimelineAnimator a;
    std::string seen;
    a.AddLerp("o2", At(0), At(500), [&](float) { seen += "2"; }, 2);
    a.AddLerp("o1", At(0), At(500), [&](float) { seen += "1"; }, 1);
    a.AddLerp("o0", At(0), At(500), [&](float) { seen += "0"; }, 0);
    a.Tick(0.0f);
    EXPECT_EQ(seen, "21012");
}

TEST(Timeline, ShortLerpBecomesAnEventPassingOne) {
    TimelineAnimator a;
    Log log;
    a.AddLerp("quick", At(100), 0.0005f, log.Cb("quick"), 3);
    a.AddLerp("eased", At(100), 0.0005f, Easing::BackOut, log.Cb("eased"));
    ASSERT_EQ(a.segments()[0].entries.size(), 2u);
    EXPECT_EQ(a.segments()[0].entries[0]->AsLerp(), nullptr);
    EXPECT_EQ(a.segments()[0].entries[0]->id, "quick");
    a.Tick(0.0f);
    a.Tick(1.0f);
    EXPECT_EQ(log.Take(), (Lines{"quick:1", "eased:1"}));
}

TEST(Timeline, EasedLerpPassesTheCurveValue) {
    TimelineAnimator a;
    Log log;
    a.AddLerp("q", 0.0f, At(1000), Easing::QuadIn, log.Cb("q"));
    a.AddLerp("lin", 0.0f, At(1000), static_cast<Easing>(99), log.Cb("lin"));
    a.Tick(0.0f);
    log.Take();
    a.Tick(At(500));
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    float p = 500 * (0.001f / At(1000));
    EXPECT_EQ(lines[0], "q:" + Log::Text(p * p));
    EXPECT_EQ(lines[1], "lin:" + Log::Text(p));
}

// Two segments, as the modules build them: a start event, entries, a waiting command with its stop.
struct TwoSegments {
    TimelineAnimator a;
    Log log;
    TwoSegments() {
        a.AddEvent(std::nullopt, 0.0f, log.Cb("start"));
        a.AddLerp("fade", At(0), At(1000), log.Cb("fade"));
        a.AddEvent("s0a", At(200), log.Cb("s0a"));
        a.AddEvent("wait", At(500), log.Cb("wait"));
        a.BeginSegment();  // starts at 1000, the fade's end
        a.AddEvent("s1a", At(1200), log.Cb("s1a"));
        a.AddEvent("s1b", At(1500), log.Cb("s1b"));
        a.AddEvent("s1tie", At(1500), log.Cb("s1tie"));
        a.AddEvent("s1c", At(1800), log.Cb("s1c"));
    }
};

TEST(Timeline, JumpForwardCompletesTheSegmentThenReplaysTheTargetSegment) {
    TwoSegments t;
    t.a.Jump(std::nullopt, false);
    EXPECT_EQ(t.log.Take(), (Lines{"start:0"}));  // only the first entry, the modules' reset
    t.a.Tick(0.0f);
    t.log.Take();
    t.a.Tick(At(300));
    t.log.Take();
    t.a.Jump("s1b", true);
    // The fade ends exactly at the segment end, so it gets its progress there (just below 1).
    EXPECT_EQ(t.log.Take(), (Lines{Progress("fade", 1000, 0, 1000), "wait:0.5", "s1a:0.3", "s1b:0", "s1tie:0"}));
    EXPECT_EQ(t.a.currentSegment(), 1);
    EXPECT_EQ(t.a.currentTime(), 1500);
    // Within the current segment while playing: nothing happens.
    t.a.Jump("s1a", true);
    EXPECT_EQ(t.log.Take(), Lines{});
    EXPECT_EQ(t.a.currentTime(), 1500);
    t.a.Tick(1.0f);
    EXPECT_EQ(t.log.Take(), (Lines{"s1c:0"}));
}

TEST(Timeline, JumpWhileNotPlayingReplaysFromTheBeginningUpToAndIncludingTheCommand) {
    TwoSegments t;
    t.a.Tick(0.0f);
    t.a.Jump("s1a", true);
    t.log.Take();
    t.a.Jump("s1b", false);  // same segment, not playing: from segment 0, up to s1b but not the later tie
    EXPECT_EQ(t.log.Take(), (Lines{"start:1.5", "fade:1", "s0a:1.3", "wait:1", "s1a:0.3", "s1b:0"}));
    EXPECT_EQ(t.a.currentTime(), 1500);
    EXPECT_EQ(t.a.currentSegment(), 1);
}

TEST(Timeline, BackwardJumpReplaysFromSegmentZeroStartingWithTheResetEvent) {
    TwoSegments t;
    t.a.Tick(0.0f);
    t.a.Jump("s1c", true);
    t.log.Take();
    t.a.Jump("s0a", true);
    EXPECT_EQ(t.log.Take(), (Lines{"start:0.2", Progress("fade", 200, 0, 1000), "s0a:0"}));
    EXPECT_EQ(t.a.currentSegment(), 0);
    EXPECT_EQ(t.a.currentTime(), 200);
    // An id that no entry carries changes nothing.
    t.a.Jump("nowhere", true);
    EXPECT_EQ(t.log.Take(), Lines{});
    EXPECT_EQ(t.a.currentTime(), 200);
}

TEST(Timeline, NullJumpWhilePlayingRunsSegmentZeroAtTimeZero) {
    TwoSegments t;
    t.a.Tick(0.0f);
    t.a.Jump("s1a", true);
    t.log.Take();
    t.a.Jump(std::nullopt, true);
    EXPECT_EQ(t.log.Take(), (Lines{"start:0", "fade:0"}));
    EXPECT_EQ(t.a.currentSegment(), 0);
    EXPECT_EQ(t.a.currentTime(), 1200);  // left alone
}

TEST(Timeline, FirstForwardJumpWithThePendingStepReplaysTheWholeSegment) {
    TwoSegments t;
    t.a.Jump("s1a", true);  // the first step is still pending: segment 0 is replayed to its end
    EXPECT_EQ(t.log.Take(), (Lines{"start:1", Progress("fade", 1000, 0, 1000), "s0a:0.8", "wait:0.5", "s1a:0"}));
    EXPECT_FALSE(t.a.replayFromStart());
}

TEST(Timeline, JumpAskedForDuringAJumpRunsAfterIt) {
    TimelineAnimator a;
    std::vector<std::string> seen;
    int requests = 0;
    a.AddEvent("a", At(100), [&](float) {
        seen.push_back("a");
        if (requests++ == 0) {
            a.Jump("c", false);  // deferred: the running jump does it when done
            EXPECT_EQ(a.pendingJump(), "c");
            EXPECT_EQ(a.currentTime(), 0);
        }
    });
    a.AddEvent("b", At(200), [&](float) { seen.push_back("b"); });
    a.BeginSegment();
    a.AddEvent("c", At(300), [&](float) { seen.push_back("c"); });
    a.Jump("b", false);
    // The jump to b replays a and b; then the jump to c finishes segment 0 (replayed, as the first step is
    // still pending) and enters segment 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a", "b", "c"}));
    EXPECT_EQ(a.currentTime(), 300);
    EXPECT_EQ(a.currentSegment(), 1);
    EXPECT_FALSE(a.jumping());
}

TEST(Timeline, JumpToTheRunningJumpsOwnIdIsDropped) {
    TimelineAnimator a;
    int fired = 0;
    a.AddEvent("self", At(100), [&](float) {
        ++fired;
        a.Jump("self", false);
    });
    a.Jump("self", false);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(a.currentTime(), 100);
}

TEST(Timeline, JumpFromAnEventDuringTickTakesOverTheMovement) {
    // The flow modules jump from an event while the frame's Tick runs; the tick must not put the time back.
    TimelineAnimator a;
    Log log;
    a.AddEvent("jump", At(100), [&](float) {
        log.lines.push_back("jump");
        a.Jump("target", true);
    });
    a.AddLerp("tail", At(50), At(500), log.Cb("tail"));
    a.BeginSegment();
    a.AddEvent("target", At(800), log.Cb("target"));
    a.AddEvent("later", At(900), log.Cb("later"));
    a.Tick(0.0f);
    log.Take();
    a.Tick(At(150));
    // The jump finishes segment 0 from the time before this tick: the lerp moves on to the segment end, but
    // the jump's own event, fired by this tick already, does not fire again; then the target.
    EXPECT_EQ(log.Take(), (Lines{Progress("tail", 150, 50, 500), "jump", Progress("tail", 550, 50, 500),
                                 "target:0"}));
    EXPECT_EQ(a.currentSegment(), 1);
    EXPECT_EQ(a.currentTime(), 800);
    a.Tick(At(100));
    EXPECT_EQ(log.Take(), (Lines{"later:0"}));
}

// A callback that jumps during a tick (or a skip) makes the jump replay what the tick has just passed; an
// event fired in that tick stays quiet then, so a one-shot sound at .150 plays once, not again at .201.
TEST(Timeline, AnEventFiresOncePerTickWhenACallbackJumps) {
    struct Case {
        const char* what;
        const char* target;  // the jump's target: in the next segment, or later in this one
        bool playing;
        bool skip;  // moved by SkipToEnd instead of Tick
        Lines fired;
    } cases[] = {
        // Finishing this segment runs what the tick had not reached yet, then the target.
        {"forward into the next segment", "next", true, false, {"sound", "jumps", "here", "next"}},
        {"within the segment, not playing", "here", false, false, {"sound", "jumps", "here"}},
        {"forward, from a skip", "next", true, true, {"sound", "jumps", "here", "next"}},
    };
    for (auto& c : cases) {
        TimelineAnimator a;
        Lines fired;
        bool jumped = false;
        a.AddEvent("sound", At(150), [&](float) { fired.push_back("sound"); });
        a.AddEvent("jumps", At(180), [&, c](float) {
            fired.push_back("jumps");
            if (!std::exchange(jumped, true)) a.Jump(c.target, c.playing);
        });
        a.AddEvent("here", At(201), [&](float) { fired.push_back("here"); });
        a.BeginSegment();
        a.AddEvent("next", At(500), [&](float) { fired.push_back("next"); });
        a.Tick(0.0f);
        if (c.skip)
            a.SkipToEnd();
        else
            a.Tick(At(190));
        EXPECT_EQ(fired, c.fired) << c.what;
        // The next movement is a step of its own: a later replay runs the events again, as jumps do.
        fired.clear();
        a.Jump("here", false);
        EXPECT_EQ(fired, (Lines{"sound", "jumps", "here"})) << c.what;
    }
}

TEST(Timeline, SpansSeekSkipAndRemainingTime) {
    TimelineAnimator a;
    Log log;
    a.AddEvent("e1", At(100), log.Cb("e1"));
    a.AddEvent("e2", At(700), log.Cb("e2"));
    a.AddLerp("l", At(0), At(1000), log.Cb("l"));
    EXPECT_EQ(a.GetEndTime(), 1000 * 0.001f);
    EXPECT_EQ(a.GetRemainingTime(), 1000 * 0.001f);

    a.Tick(0.0f);
    a.Tick(At(400));
    log.Take();
    a.SetSpan(At(200), At(200) + At(400), false);  // the current time lies inside: kept, replayed to it
    EXPECT_EQ(a.currentTime(), 400);
    EXPECT_EQ(log.Take(), (Lines{Progress("l", 400, 0, 1000), "e1:0.3"}));
    EXPECT_EQ(a.SpanEnd(), 600);
    EXPECT_FLOAT_EQ(a.GetRemainingTime(), 0.2f);
    a.Seek(At(900));  // clamped to the span end
    EXPECT_EQ(a.currentTime(), 600);
    log.Take();
    EXPECT_FALSE(a.SkipToEnd());  // already there
    a.Seek(0.0f);
    EXPECT_EQ(a.currentTime(), 200);
    log.Take();
    EXPECT_TRUE(a.SkipToEnd());
    EXPECT_EQ(a.currentTime(), 600);
    EXPECT_EQ(log.Take(), (Lines{Progress("l", 600, 0, 1000)}));

    // A time below 1 ms counts as 0 for the remaining time.
    TimelineAnimator b;
    b.AddEvent("x", At(500), nullptr);
    b.Tick(0.0f);
    EXPECT_EQ(b.currentTime(), 0);
    EXPECT_FLOAT_EQ(b.GetRemainingTime(), 0.5f);
    b.Tick(0.0005f);  // 0 ms
    b.Tick(0.0015f);
    EXPECT_EQ(b.currentTime(), 1);
    EXPECT_FLOAT_EQ(b.GetRemainingTime(), 500 * 0.001f - 0.001f);
}

TEST(Timeline, SkipToEndWithThePendingFirstStepRunsEverything) {
    TwoSegments t;
    EXPECT_TRUE(t.a.SkipToEnd());
    EXPECT_EQ(t.log.Take(), (Lines{"start:1", Progress("fade", 1000, 0, 1000), "s0a:0.8", "wait:0.5"}));
    EXPECT_EQ(t.a.currentTime(), 1000);
    EXPECT_FALSE(t.a.SkipToEnd());
}

TEST(Timeline, CompleteAllRunsEverySegmentToTheEnd) {
    TwoSegments t;
    t.a.CompleteAll();
    EXPECT_EQ(t.log.Take(), (Lines{"start:1.8", "fade:1", "s0a:1.6", "wait:1.3", "s1a:0.6", "s1b:0.3",
                                   "s1tie:0.3", "s1c:0"}));
    EXPECT_EQ(t.a.currentTime(), 1800);
    EXPECT_EQ(t.a.currentSegment(), 1);
}

TEST(Timeline, HasEventComparesIdsExactly) {
    TimelineAnimator a;
    EXPECT_FALSE(a.HasEvent(std::nullopt));
    a.AddEvent(std::nullopt, 0.0f, nullptr);
    a.AddEvent("", At(10), nullptr);
    a.BeginSegment();
    a.AddLerp("Cmd", At(20), At(10), nullptr);
    EXPECT_TRUE(a.HasEvent(std::nullopt));
    EXPECT_TRUE(a.HasEvent(std::string()));
    EXPECT_TRUE(a.HasEvent("Cmd"));
    EXPECT_FALSE(a.HasEvent("cmd"));
    a.Reset();
    EXPECT_FALSE(a.HasEvent("Cmd"));
    EXPECT_EQ(a.segments().size(), 1u);
}

TEST(Timeline, CallbackFailuresNeverStopTheTimeline) {
    TimelineAnimator a;
    Log log;
    a.AddEvent("throws", At(10), [](float) { throw std::runtime_error("boom"); });
    a.AddEvent("ints", At(10), [](float) { throw 42; });
    a.AddEvent("none", At(10), nullptr);
    a.AddLerp("lerpThrows", At(0), At(50), [](float) { throw std::runtime_error("boom"); });
    a.AddEvent("after", At(20), log.Cb("after"));
    a.Tick(0.0f);
    a.Tick(1.0f);
    EXPECT_EQ(log.Take(), (Lines{"after:0.03"}));
    EXPECT_EQ(a.currentTime(), 50);
}

TEST(Timeline, ResetFromACallbackStopsTheWalkSafely) {
    TimelineAnimator a;
    Log log;
    a.AddEvent("reset", At(10), [&](float) {
        log.lines.push_back("reset");
        a.Reset();
        a.AddEvent("fresh", At(5), log.Cb("fresh"));
    });
    a.AddEvent("stale", At(20), log.Cb("stale"));
    a.AddLerp("ordered", At(0), At(100), log.Cb("ordered"), 1);
    a.Tick(0.0f);
    log.Take();
    a.Tick(At(50));
    // The ordered lerp ran in time order before the reset; nothing ran after it, nor was it re-applied.
    EXPECT_EQ(log.Take(), (Lines{Progress("ordered", 50, 0, 100), "reset"}));
    EXPECT_EQ(a.currentTime(), 0);  // the reset's state stands
    EXPECT_TRUE(a.replayFromStart());
    a.Tick(At(10));  // the new first step replays up to the new segment's end, 5 ms
    EXPECT_EQ(log.Take(), (Lines{"fresh:0"}));
    EXPECT_EQ(a.currentTime(), 5);
}

// The movement written out plainly: every entry tested, then the late-order lerps sorted and re-applied.
// The animator visits only the entries a movement can reach; the two must never differ.
TEST(Timeline, AdvanceMatchesAPlainWalkOverEveryEntry) {
    std::mt19937 rng(99);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        struct Plain {
            int id, time, end, order;
            float rate;
            bool lerp;
        };
        std::vector<Plain> plain;
        TimelineAnimator a;
        std::vector<std::string> ours, theirs;
        int n = pick(1, 60);
        for (int i = 0; i < n; ++i) {
            int start = pick(0, 3000), length = pick(0, 4) == 0 ? pick(1, 3000) : pick(1, 200);
            if (pick(0, 1)) {
                a.AddEvent(std::to_string(i), At(start), [&ours, i](float v) { ours.push_back(std::to_string(i) + ":" + Log::Text(v)); });
                plain.push_back({i, start, start, 0, 0, false});
            } else {
                int order = pick(0, 3) == 0 ? pick(1, 3) : 0;
                a.AddLerp(std::to_string(i), At(start), At(length), [&ours, i](float v) { ours.push_back(std::to_string(i) + ":" + Log::Text(v)); }, order);
                plain.push_back({i, start, start + length, order, 0.001f / At(length), true});
            }
        }
        std::stable_sort(plain.begin(), plain.end(), [](const Plain& x, const Plain& y) { return x.time < y.time; });
        auto emit = [&](const Plain& p, float v) { theirs.push_back(std::to_string(p.id) + ":" + Log::Text(v)); };
        auto sample = [&](const Plain& p, int from, int to) {
            if (!p.lerp) {
                if (from < p.time && p.time <= to) emit(p, static_cast<float>(to - p.time) * 0.001f);
            } else if (p.time <= to && p.end >= from) {
                float v = static_cast<float>(to - p.time) * p.rate;
                emit(p, v < 0 ? 0 : (v > 1 ? 1 : v));
            }
        };
        for (int step = 0; step < 30; ++step) {
            int from = pick(0, 5) == 0 ? -1 : pick(0, 3500), to = pick(0, 3500);
            a.Advance(from, to);
            std::vector<const Plain*> late;
            for (auto& p : plain) {
                sample(p, from, to);
                if (p.lerp && p.order >= 1) late.push_back(&p);
            }
            std::stable_sort(late.begin(), late.end(), [](const Plain* x, const Plain* y) { return x->order < y->order; });
            for (auto* p : late) sample(*p, to, to);
            ASSERT_EQ(ours, theirs) << "round " << round << " step " << step << ": " << from << ".." << to;
            EXPECT_EQ(a.currentTime(), to);
        }
    }
}


TEST(Timeline, AJumpOrSkipThatChangesNothingLeavesTheRunningMovementAlone) {
    // A jump to an id no entry carries, or within the current segment while playing, does nothing; the
    // tick that ran the jumping event goes on and moves the time, so the event is not fired again.
    for (const char* target : {"nowhere", "later"}) {
        SCOPED_TRACE(target);
        TimelineAnimator a;
        Log log;
        a.AddEvent("jump", At(100), [&, target](float) {
            log.lines.push_back("jump");
            a.Jump(std::string(target), true);
        });
        a.AddEvent("later", At(150), log.Cb("later"));
        a.AddLerp("ordered", At(0), At(300), log.Cb("ordered"), 1);
        a.Tick(0.0f);
        log.Take();
        a.Tick(At(200));
        EXPECT_EQ(log.Take(), (Lines{Progress("ordered", 200, 0, 300), "jump", "later:0.05",
                                     Progress("ordered", 200, 0, 300)}));
        EXPECT_EQ(a.currentTime(), 200);
        a.Tick(At(50));
        EXPECT_EQ(log.Take(), (Lines{Progress("ordered", 250, 0, 300), Progress("ordered", 250, 0, 300)}));
    }
    // Likewise a skip while the time already stands at the span end (a seek there sets it first).
    TimelineAnimator a;
    Log log;
    a.AddEvent("skips", At(100), [&](float) {
        log.lines.push_back("skips");
        EXPECT_FALSE(a.SkipToEnd());
    });
    a.AddEvent("end", At(300), log.Cb("end"));
    a.Tick(0.0f);
    a.Seek(1.0f);
    EXPECT_EQ(log.Take(), (Lines{"skips", "end:0"}));
}

TEST(Timeline, AnEntryAddedByACallbackIsNotSampledTwiceByTheRunningWalk) {
    TimelineAnimator a;
    int fired = 0, added = 0;
    a.AddEvent("adds", At(100), [&](float) {
        ++fired;
        // Lands before the running entry in the list.
        if (fired == 1) a.AddEvent("earlier", At(50), [&](float) { ++added; });
    });
    a.AddEvent("tail", At(300), nullptr);
    a.Tick(0.0f);
    a.Tick(At(200));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(a.currentTime(), 200);
    // The new entry takes part in later movements.
    a.Seek(At(250));
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(added, 1);
}

TEST(Timeline, TheFirstStepIsTakenOnceEvenWhenACallbackMovesTheTimeDuringIt) {
    // A seek from a callback of the first step replays the segment itself; the step is then done, and the
    // next tick goes on from the sought time instead of replaying everything once more.
    TimelineAnimator a;
    int first = 0, second = 0;
    a.AddEvent("seeks", 0.0f, [&](float) {
        if (++first == 1) a.Seek(At(20));
    });
    a.AddEvent("later", At(10), [&](float) { ++second; });
    a.Tick(0.0f);
    EXPECT_EQ(a.currentTime(), 10);  // the seek's time, clamped to the segment end
    EXPECT_FALSE(a.replayFromStart());
    a.Tick(0.0f);
    // The seek's replay belongs to the same tick: the event that sought has fired in it already.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // A reset from a callback of the first step asks for a fresh first step on the new entries.
    TimelineAnimator b;
    b.AddEvent("resets", 0.0f, [&](float) { b.Reset(); });
    b.Tick(0.0f);
    EXPECT_TRUE(b.replayFromStart());
}

TEST(Timeline, AJumpToTheBeginningAskedForDuringAJumpRunsAfterIt) {
    TimelineAnimator a;
    Log log;
    int requests = 0;
    a.AddEvent(std::nullopt, 0.0f, log.Cb("start"));
    a.BeginSegment();
    a.AddEvent("back", At(300), [&](float) {
        log.lines.push_back("back");
        if (requests++ == 0) a.Jump(std::nullopt, false);
    });
    a.Tick(0.0f);
    log.Take();
    a.Jump("back", true);
    EXPECT_EQ(log.Take(), (Lines{"back", "start:0"}));
    EXPECT_EQ(a.currentSegment(), 0);
    EXPECT_FALSE(a.jumping());
}

}  // namespace
}  // namespace player
