#pragma once

// Internal to the platform layer: how the frame loop and behaviours drive routines.

#include "platform/core/Routine.h"

namespace platform::detail {

RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
void StopRoutine(const Behaviour* owner, const RoutineHandle& handle);
void StopRoutinesOf(const Behaviour* owner);
void StopEveryRoutine();

void BeginFrameForRoutines();  // a new frame starts: routines suspended before now may resume
void RunFrameRoutines();        // next frame, seconds, predicates, operations: after Update
void RunEndOfFrameRoutines();   // end-of-frame waits: after the render hooks
int RunningRoutineCount();

}  // namespace platform::detail
