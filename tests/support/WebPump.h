#pragma once

#include <functional>

namespace testsupport {

// Steps headless frames of `dt` until `done` holds, waiting for socket activity (a few milliseconds at most)
// between frames so that a loopback exchange takes a handful of frames rather than thousands. False when
// `done` still fails after `timeoutSeconds` of real time.
bool PumpFramesUntil(const std::function<bool()>& done, float dt = 0.02f, double timeoutSeconds = 10);

// Steps frames for `seconds` of scaled time at `dt`, with the same waits.
void PumpFramesFor(double seconds, float dt = 0.02f);

}  // namespace testsupport
