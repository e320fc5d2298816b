/*
 * Turns changes of enabled, active and destroyed into Awake, OnEnable and OnDisable. Refresh
 * compares the wanted state with live_ and calls only what is due, so calling it again without a
 * change does nothing. Start is only queued here, and routines are accepted only while the
 * behaviour is enabled and active.
 */
#include "platform/core/Behaviour.h"

#include "platform/services/Log.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/WorldState.h"

namespace platform {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Refresh();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed() && object()->activeInHierarchy();
}

void Behaviour::Refresh() {
    // Each callback may change enabled, active or destroyed again; every step re-reads them.
    if (!awoken_ && !destroyed() && object()->activeInHierarchy()) {
        // Set before the callback, so a Refresh from inside Awake does not run it twice.
        awoken_ = true;
        detail::GuardedCallback(this, "Awake", [&] { Awake(); });
    }
    // Worked out after Awake: one that disables its own behaviour gets no OnEnable.
    bool should = isActiveAndEnabled() && awoken_;
    if (should && !live_) {
        live_ = true;
        // Disabling and enabling again before Start has run must not queue it twice.
        if (!started_ && !startQueued_) {
            startQueued_ = true;
            detail::World().pendingStart.push_back(this);
        }
        detail::GuardedCallback(this, "OnEnable", [&] { OnEnable(); });
    } else if (!should && live_) {
        live_ = false;
        // Routines stop before OnDisable runs.
        detail::StopRoutinesOf(this);
        detail::GuardedCallback(this, "OnDisable", [&] { OnDisable(); });
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!routine.valid()) return {};
    if (!isActiveAndEnabled()) {
        Log::Error("Cannot start a routine on " + detail::Describe(this) +
                   ": the behaviour is disabled or its object inactive or destroyed");
        return {};
    }
    return detail::StartRoutine(this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { detail::StopRoutine(this, handle); }

void Behaviour::StopAllRoutines() { detail::StopRoutinesOf(this); }

}  // namespace platform
