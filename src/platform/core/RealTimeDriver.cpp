#include "platform/core/RealTimeDriver.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <chrono>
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

int RealTimeDriver::Run(const Options& options) {
    FrameLoop::Boot();
    const Clock::time_point start = Clock::now();
    const double base = Time::realtimeSinceStartup();
    Time::SetRealtimeSource([start, base] { return base + Seconds(Clock::now() - start); });

    int frames = 0;
    Clock::time_point last = start - std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(FrameInterval(options.refreshRate)));
    Clock::time_point next = start;
    while (!FrameLoop::quitRequested()) {
        if (options.maxFrames > 0 && frames >= options.maxFrames) break;
        if (options.maxSeconds > 0 && Seconds(Clock::now() - start) >= options.maxSeconds) break;
        if (options.beforeFrame) options.beforeFrame();
        if (FrameLoop::quitRequested()) break;
        if (FrameLoop::paused()) {
            if (options.whilePaused)
                options.whilePaused();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            last = next = Clock::now();  // the time spent paused is not a frame's time
            continue;
        }

        Clock::time_point now = Clock::now();
        double dt = std::clamp(Seconds(now - last), 0.0, static_cast<double>(Time::maximumDeltaTime()));
        last = now;
        FrameLoop::Step(static_cast<float>(dt));
        if (options.afterFrame) options.afterFrame();
        ++frames;

        auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(FrameInterval(options.refreshRate)));
        next += interval;
        now = Clock::now();
        if (next < now - interval) next = now;  // far behind (a stall): start a new schedule
        std::this_thread::sleep_until(next);
    }
    Time::SetRealtimeSource(nullptr);
    return frames;
}

}  // namespace platform
