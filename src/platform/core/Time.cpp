/*
 * Keeps one process-wide clock record that AdvanceFrame steps and the getters read, so values hold
 * still between steps unless a realtime source is set. The setters change only how later frames
 * are scaled, or store pacing values for the drivers to read.
 */
#include "platform/core/Time.h"

#include "platform/services/Log.h"

#include <cmath>
#include <string>

namespace platform {

namespace {
struct TimeState {
    float deltaTime = 0;
    double time = 0;
    float unscaledDeltaTime = 0;
    double unscaledTime = 0;
    int64_t frameCount = 0;
    float timeScale = 1;
    int targetFrameRate = -1;
    int vSyncCount = 0;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::function<double()> realtimeSource;
};
TimeState& State() {
    static TimeState state;
    return state;
}
}  // namespace

float Time::deltaTime() { return State().deltaTime; }
double Time::time() { return State().time; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
double Time::unscaledTime() { return State().unscaledTime; }
int64_t Time::frameCount() { return State().frameCount; }
float Time::timeScale() { return State().timeScale; }
int Time::targetFrameRate() { return State().targetFrameRate; }
int Time::vSyncCount() { return State().vSyncCount; }
float Time::maximumDeltaTime() { return State().maximumDeltaTime; }

double Time::realtimeSinceStartup() {
    auto& s = State();
    return s.realtimeSource ? s.realtimeSource() : s.unscaledTime;
}

void Time::SetTimeScale(float scale) {
    // A NaN or infinite scale would reach the running time sum, which could never become finite
    // again.
    if (!std::isfinite(scale) || scale < 0) {
        Log::Error("Time scale must be a finite number of at least 0, not " + std::to_string(scale));
        return;
    }
    State().timeScale = scale;
}

void Time::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }
void Time::SetVSyncCount(int count) { State().vSyncCount = count; }

void Time::SetMaximumDeltaTime(float seconds) {
    // Unlike a bad time scale, a bad bound is dropped without a log entry.
    if (std::isfinite(seconds) && seconds > 0) State().maximumDeltaTime = seconds;
}

void Time::AdvanceFrame(float unscaledSeconds) {
    auto& s = State();
    // A bad step becomes a frame of zero length, which still counts in frameCount.
    if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0) unscaledSeconds = 0;
    s.frameCount += 1;
    s.unscaledDeltaTime = unscaledSeconds;
    s.unscaledTime += unscaledSeconds;
    // With a scale of 0.5, a step of 0.02 adds 0.02 to unscaledTime and 0.01 to time.
    s.deltaTime = unscaledSeconds * s.timeScale;
    s.time += s.deltaTime;
}

void Time::SetRealtimeSource(std::function<double()> source) { State().realtimeSource = std::move(source); }

bool Time::onRealClock() { return static_cast<bool>(State().realtimeSource); }

// This also drops the realtime source, so onRealClock turns false.
void Time::Reset() { State() = TimeState{}; }

}  // namespace platform
