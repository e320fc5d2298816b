#pragma once

#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace player {

// Forwards the engine's start, per-frame, enable and pause calls to a plain object's callbacks.
class LifecycleRelay : public platform::Behaviour {
public:
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void(bool)> onEnableChanged;
    std::function<void(bool)> onPause;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
};

// Makes a hidden object whose relay calls the given callbacks (each may be empty). The first
// onEnableChanged(true) runs inside the constructor.
class LifecycleHook {
public:
    LifecycleHook(std::function<void()> onStart, std::function<void()> onUpdate,
                  std::function<void(bool)> onEnableChanged, std::function<void(bool)> onPause);
    // The callbacks usually capture the hook's owner, which goes with the hook: the relay falls silent and
    // its object is destroyed.
    ~LifecycleHook();
    LifecycleHook(const LifecycleHook&) = delete;
    LifecycleHook& operator=(const LifecycleHook&) = delete;

    platform::Object* object() const { return object_.get(); }
    LifecycleRelay* relay() const { return relay_.get(); }

private:
    platform::Ref<platform::Object> object_;
    platform::Ref<LifecycleRelay> relay_;
};

}  // namespace player
