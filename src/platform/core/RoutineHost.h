#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {

// Lets plain objects (the request sender, timers, delayed writes) run routines across frames on one
// hidden behaviour, made on first use and remade when its object was destroyed.
class RoutineHost {
public:
    static RoutineHandle StartRoutine(Routine routine);
    static void StopRoutine(const RoutineHandle& handle);

    class HostBehaviour : public Behaviour {};
    static Ref<HostBehaviour> host;

private:
    static void EnsureHost();
};

}  // namespace platform
