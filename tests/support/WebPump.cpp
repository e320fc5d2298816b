#include "support/WebPump.h"

#include <chrono>

#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/web/WebTransport.h"
#include "support/TestSupport.h"

namespace testsupport {

namespace {
void OneFrame(float dt) {
    platform::WebTransport::Current()->WaitForActivity(100);
    platform::FrameLoop::Step(dt);
}
}  // namespace

bool PumpFramesUntil(const std::function<bool()>& done, float dt, int maxFrames) {
    auto start = std::chrono::steady_clock::now();
    for (int frames = 0; !done(); ++frames) {
        if (maxFrames > 0 && frames >= maxFrames) return false;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kHangSeconds)
            return false;
        OneFrame(dt);
    }
    return true;
}

void PumpFramesFor(double seconds, float dt) {
    double end = platform::Time::time() + seconds;
    while (platform::Time::time() < end) OneFrame(dt);
}

}  // namespace testsupport
