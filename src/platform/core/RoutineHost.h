#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace player {

// Lets plain objects (the request sender, timers, delayed writes) run routines across frames on one
// hidden behaviour, made on first use and remade when its object was destroyed.
class RoutineHost {
public:
    static platform::RoutineHandle StartRoutine(platform::Routine routine);
    static void StopRoutine(const platform::RoutineHandle& handle);

    class HostBehaviour : public platform::Behaviour {};
    static platform::Ref<HostBehaviour> host;

private:
    static void EnsureHost();
};

}  // namespace player
