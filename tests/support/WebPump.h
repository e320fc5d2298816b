#pragma once

#include <functional>

namespace testsupport {

// Steps headless frames of `dt` until `done` holds. Between frames it waits for socket activity while
// transfers run (up to a tenth of a second), so that a loopback exchange takes a handful of frames however
// loaded the machine is, rather than frames running on while the answer is on its way. `maxFrames` caps
// the frames (0: none); false when `done` still fails after them, or after kHangSeconds of real time,
// which only ends a wait that would never end.
bool PumpFramesUntil(const std::function<bool()>& done, float dt = 0.02f, int maxFrames = 0);

// Steps frames for `seconds` of scaled time at `dt`, with the same waits.
void PumpFramesFor(double seconds, float dt = 0.02f);

}  // namespace testsupport
