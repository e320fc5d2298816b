// Playback of a full timeline: 10,000 entries (half events, half lerps) over two minutes, stepped frame
// by frame at 30 fps from start to end, as the engine's frame loop does. The baseline beside it is the
// plain way: every frame tests every entry of a sorted array of plain values with the same range rules.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <random>
#include <vector>

#include "animation/TimelineAnimator.h"

namespace {

constexpr int kEntries = 10000;
constexpr float kLengthSeconds = 120.0f;
constexpr float kFrame = 1.0f / 30.0f;

// What both benchmarks build their entries from. Times are in seconds, and a duration above 0
// makes the entry a lerp.
struct EntryPlan {
    float start;
    float duration;  // 0: an event
};

// The fixed seed gives both benchmarks the same entries. Odd indices become lerps. Starts stay
// within 118 s and lengths within 2 s, so no lerp runs past the two minutes.
std::vector<EntryPlan> MakePlans() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0.0f, kLengthSeconds - 2.0f), length(0.1f, 2.0f);
    std::vector<EntryPlan> plans;
    // Values in braces are evaluated left to right, so the start is drawn before the length and
    // the sequence is well defined.
    for (int i = 0; i < kEntries; ++i) plans.push_back({at(rng), i % 2 ? length(rng) : 0.0f});
    return plans;
}

void BM_TimelinePlayback(benchmark::State& state) {
    auto plans = MakePlans();
    // Declared before the timeline because the callbacks stored there hold a reference to it, and
    // locals are destroyed in reverse order.
    float sink = 0;
    player::TimelineAnimator timeline;
    timeline.AddEvent(std::nullopt, 0.0f, [&](float v) { sink += v; });
    for (size_t i = 0; i < plans.size(); ++i) {
        auto cb = [&](float v) { sink += v; };
        // A letter for the kind and the index make each id unique, as in e0, l1, e2.
        std::string id(1, plans[i].duration > 0 ? 'l' : 'e');
        id += std::to_string(i);
        if (plans[i].duration > 0) {
            // Among the lerps, indices 7, 21, 35 and so on pass 1 as the last argument, the others
            // 0.
            timeline.AddLerp(id, plans[i].start, plans[i].duration, player::Easing::QuadOut, cb, i % 7 == 0 ? 1 : 0);
        } else {
            timeline.AddEvent(id, plans[i].start, cb);
        }
    }
    int64_t frames = 0;
    for (auto _ : state) {
        // Each iteration goes back to the start, since the loop below ends only when no time
        // remains and would otherwise have nothing left to play.
        timeline.Jump(std::nullopt, false);
        timeline.Seek(0.0f);
        while (timeline.GetRemainingTime() > 0.0f) {
            timeline.Tick(kFrame);
            ++frames;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // Counts each entry once per frame whether or not the timeline touched it, so items per second
    // can be set beside the full scan.
    state.SetItemsProcessed(frames * kEntries);
}
BENCHMARK(BM_TimelinePlayback)->Unit(benchmark::kMillisecond);

// Every entry tested each frame, without virtual calls or bookkeeping.
void BM_FullScanBaseline(benchmark::State& state) {
    struct Entry {
        int32_t time, end;
        float rate;
        bool lerp;
        std::function<void(float)> callback;
    };
    auto plans = MakePlans();
    float sink = 0;
    std::vector<Entry> entries;
    for (auto& s : plans) {
        int32_t t = player::SecondsToMs(s.start), d = player::SecondsToMs(s.duration);
        // Times are whole milliseconds and rate is progress per millisecond. A lerp of 0.2 s has a
        // rate of 0.005, so 100 ms after its start it is at 0.5. Events get 0, which avoids
        // dividing by their zero duration.
        entries.push_back({t, t + d, s.duration > 0 ? 0.001f / s.duration : 0.0f, s.duration > 0,
                           [&](float v) { sink += v; }});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    int32_t endMs = 0;
    // The last moment at which anything happens: the end of a lerp or the time of an event.
    for (auto& e : entries) endMs = std::max(endMs, e.lerp ? e.end : e.time);
    int64_t frames = 0;
    for (auto _ : state) {
        // One before zero, because events fire only when now is strictly less than their time.
        // Starting at 0 would miss an event at 0.
        int32_t now = -1;
        while (now < endMs) {
            // Clamped so that the last frame lands exactly on endMs and the loop ends.
            int32_t next = std::min(endMs, now + player::SecondsToMs(kFrame));
            for (auto& e : entries) {
                if (e.lerp) {
                    // Both ends are inclusive, so a lerp that ended inside the frame still gets a
                    // call with its final value. With a range of 100 to 300 and a frame from 296
                    // to 329, progress is 229 × 0.005 = 1.145, passed as 1.
                    if (e.time <= next && e.end >= now) {
                        float p = static_cast<float>(next - e.time) * e.rate;
                        e.callback(p < 0 ? 0 : (p > 1 ? 1 : p));
                    }
                } else if (now < e.time && e.time <= next) {
                    // The half-open range fires an event once per playback. The callback gets how
                    // late it is in seconds: an event at 100 in the frame from 98 to 131 gets
                    // 0.031.
                    e.callback(static_cast<float>(next - e.time) * 0.001f);
                }
            }
            now = next;
            ++frames;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(frames * kEntries);
}
BENCHMARK(BM_FullScanBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
