#pragma once

#include <functional>
#include <memory>

#include "platform/core/Behaviour.h"

namespace platform {

// The engine's particle effect as a scene sets it up: a component that plays an effect where its object
// is, stops it, and says whether it still plays. What makes and moves the particles is not the engine's
// here: a runner supplied by whoever builds the effect (the system's own simulation), made afresh at each
// Play under this object. Copies (Object::Instantiate) share the runner factory, so a scene may keep one
// effect as a template, inactive, and play copies of it.
class ParticleSystem : public Behaviour {
public:
    // One playing of the effect.
    class Runner {
    public:
        virtual ~Runner() = default;  // removes whatever it put in the scene
        virtual void Step(float dt) = 0;
        // Whether anything of the effect is left to show: false once it has ended by itself.
        virtual bool alive() const = 0;
    };
    using RunnerFactory = std::function<std::unique_ptr<Runner>(Transform& where)>;

    // What happens once a playing has ended by itself (not by Stop).
    enum class StopAction { None, Destroy };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);
    Component* Clone(Object& target) const override { return target.AddComponent<ParticleSystem>(*this); }

    void SetRunnerFactory(RunnerFactory factory) { factory_ = std::move(factory); }
    StopAction stopAction() const { return stopAction_; }
    void SetStopAction(StopAction action) { stopAction_ = action; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

    // Starts the effect from its beginning (what played before is removed). Refused while the object is
    // not active, as nothing would move it; no runner factory plays nothing.
    void Play();
    // Ends the effect at once and removes its particles.
    void Stop();
    bool isPlaying() const { return runner_ != nullptr; }
    Runner* runner() const { return runner_.get(); }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override { runner_.reset(); }
    void OnDestroy() override { runner_.reset(); }

private:
    RunnerFactory factory_;
    std::unique_ptr<Runner> runner_;
    StopAction stopAction_ = StopAction::None;
    bool playOnAwake_ = false;
};

}  // namespace platform
