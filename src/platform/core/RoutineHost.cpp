/*
 * Forwards routine starts and stops to one shared behaviour, calling EnsureHost first each time
 * because the Ref reads as null before first use and after destruction.
 */
#include "platform/core/RoutineHost.h"

#include "platform/core/Object.h"

namespace platform {

Ref<RoutineHost::HostBehaviour> RoutineHost::host;

void RoutineHost::EnsureHost() {
    if (host) return;
    auto* object = Object::Create("");
    host = object->AddComponent<HostBehaviour>();
}

RoutineHandle RoutineHost::StartRoutine(Routine routine) {
    EnsureHost();
    return host->StartRoutine(std::move(routine));
}

void RoutineHost::StopRoutine(const RoutineHandle& handle) {
    EnsureHost();
    host->StopRoutine(handle);
}

}  // namespace platform
