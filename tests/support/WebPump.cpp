#include "support/WebPump.h"

#include <chrono>

#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/web/WebTransport.h"

namespace testsupport {

namespace {
void OneFrame(float dt) {
    platform::WebTransport::Current()->WaitForActivity(5);
    platform::FrameLoop::Step(dt);
}
}  // namespace

bool PumpFramesUntil(const std::function<bool()>& done, float dt, double timeoutSeconds) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeoutSeconds)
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
