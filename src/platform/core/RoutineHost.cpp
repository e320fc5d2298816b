#include "platform/core/RoutineHost.h"

#include "platform/core/Object.h"

namespace player {

platform::Ref<RoutineHost::HostBehaviour> RoutineHost::host;

void RoutineHost::EnsureHost() {
    if (host) return;
    auto* object = platform::Object::Create("");
    host = object->AddComponent<HostBehaviour>();
}

platform::RoutineHandle RoutineHost::StartRoutine(platform::Routine routine) {
    EnsureHost();
    return host->StartRoutine(std::move(routine));
}

void RoutineHost::StopRoutine(const platform::RoutineHandle& handle) {
    EnsureHost();
    host->StopRoutine(handle);
}

}  // namespace player
