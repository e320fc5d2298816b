#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

// A component with a life: the frame loop calls it. Override what you need.
//
// Awake      once, when its object is first active in the hierarchy (at once when added to an active one)
// OnEnable   each time it becomes enabled and active (right after Awake the first time)
// Start      once, at the start of the next frame, before its first Update; only while enabled and active
// Update     every frame while enabled and active, after Start
// LateUpdate every frame after all Updates and frame routines
// OnDisable  each time it stops being enabled and active: disabled, its object (or a parent) deactivated,
//            or destroyed; its routines stop then
// OnDestroy  when it is freed at the end of the frame it was destroyed in (only if Awake ran)
// OnApplicationPause(true/false) when the application is paused and resumed, while enabled and active
//
// An exception escaping a callback is logged; the frame goes on with the next behaviour.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Runs the routine up to its first wait before returning; then one step per frame. Refused (with an
    // error in the log, and a handle that is already done) while the behaviour is not enabled and active.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);  // only routines of this behaviour
    void StopAllRoutines();

protected:
    Behaviour() = default;
    // For Clone: the enabled flag is copied; the life (Awake, Start, routines) starts afresh.
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class Object;
    friend class World;
    friend struct BehaviourAccess;
    friend void Destroy(Component* component);

    void Refresh();  // brings Awake/OnEnable/OnDisable in line with enabled, active and destroyed

    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyCalled_ = false;
};

}  // namespace platform
