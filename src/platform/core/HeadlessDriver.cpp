/*
 * Both entry points boot the loop first, a repeat of which does nothing, then step frames with the
 * caller's dt.
 */
#include "platform/core/HeadlessDriver.h"

#include "platform/core/FrameLoop.h"

namespace platform {

void HeadlessDriver::Step(float dt) {
    FrameLoop::Boot();
    FrameLoop::Step(dt);
}

int HeadlessDriver::Run(int frames, float dt) {
    FrameLoop::Boot();
    int ran = 0;
    while (ran < frames && !FrameLoop::quitRequested()) {
        FrameLoop::Step(dt);
        ++ran;
    }
    return ran;
}

}  // namespace platform
