#include "platform/core/RealTimeDriver.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kDefaultFrameRate = 60;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

double RealTimeDriver::FrameInterval(double refreshRate) {
    if (Time::vSyncCount() > 0 && refreshRate > 0) return Time::vSyncCount() / refreshRate;
    int target = Time::targetFrameRate();
    return 1.0 / (target > 0 ? target : kDefaultFrameRate);
}

int RealTimeDriver::Run(const Options& options, Stats* stats) {
    FrameLoop::Boot();
    const Clock::time_point origin = Clock::now();
    const std::function<double()> now = options.clock ? options.clock : [origin] { return Seconds(Clock::now() - origin); };
    const std::function<void(double)> waitUntil =
        options.waitUntil ? options.waitUntil : [origin](double t) {
            std::this_thread::sleep_until(origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t)));
        };
    const double start = now();
    const double base = Time::realtimeSinceStartup();
    Time::SetRealtimeSource([now, start, base] { return base + (now() - start); });

    Stats run;
    // Slot n of the grid starts at anchor + n · interval; the next frame runs in slot `slot`.
    double interval = FrameInterval(options.refreshRate);
    double anchor = start;
    int64_t slot = 0;
    double previous = start - interval;  // the previous frame's slot: the first frame's dt is one interval
    while (!FrameLoop::quitRequested()) {
        if (options.maxFrames > 0 && run.frames >= options.maxFrames) break;
        if (options.maxSeconds > 0 && now() - start >= options.maxSeconds) break;
        if (options.beforeFrame) options.beforeFrame();
        if (FrameLoop::quitRequested()) break;
        if (FrameLoop::paused()) {
            if (options.whilePaused)
                options.whilePaused();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The time spent paused is no frame's: the grid starts again from now.
            anchor = now();
            slot = 0;
            previous = anchor - interval;
            continue;
        }

        const double slotTime = anchor + static_cast<double>(slot) * interval;
        const double dt = std::clamp(slotTime - previous, 0.0, static_cast<double>(Time::maximumDeltaTime()));
        previous = slotTime;
        FrameLoop::Step(static_cast<float>(dt));
        if (options.afterFrame) options.afterFrame();
        ++run.frames;

        // A change of pace starts a new grid at this frame's slot.
        const double paced = FrameInterval(options.refreshRate);
        if (paced != interval) {
            anchor = slotTime;
            slot = 0;
            interval = paced;
        }
        // The next slot due: one that went by more than half an interval ago is dropped.
        const double t = now();
        const double due = std::ceil((t - anchor) / interval - 0.5);
        int64_t next = slot + 1;
        if (std::isfinite(due) && due > static_cast<double>(next)) {
            run.dropped += static_cast<int>(std::min(due - static_cast<double>(next), 1e9));
            next = static_cast<int64_t>(due);
        }
        slot = next;
        const double wake = anchor + static_cast<double>(slot) * interval;
        if (wake > t) waitUntil(wake);
    }
    Time::SetRealtimeSource(nullptr);
    if (stats) *stats = run;
    return run.frames;
}

}  // namespace platform
