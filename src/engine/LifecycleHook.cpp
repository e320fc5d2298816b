/*
 * Lets a plain object follow the frame loop. The hook creates an object, attaches a relay and
 * fills its callbacks; the relay then passes on each call whose callback is set. The hook keeps
 * references to both until its destructor.
 */
#include "engine/LifecycleHook.h"

#include "platform/core/Object.h"

namespace player {

void LifecycleRelay::OnEnable() {
    if (onEnableChanged) onEnableChanged(true);
}
void LifecycleRelay::OnDisable() {
    if (onEnableChanged) onEnableChanged(false);
}
void LifecycleRelay::Start() {
    if (onStart) onStart();
}
void LifecycleRelay::Update() {
    if (onUpdate) onUpdate();
}
void LifecycleRelay::OnApplicationPause(bool paused) {
    if (onPause) onPause(paused);
}

LifecycleHook::LifecycleHook(std::function<void()> onStart, std::function<void()> onUpdate,
                             std::function<void(bool)> onEnableChanged, std::function<void(bool)> onPause) {
    // Inactive while the callbacks are handed over, so the first OnEnable already sees them.
    auto* object = platform::Object::Create("");
    object->SetActive(false);
    auto* relay = object->AddComponent<LifecycleRelay>();
    relay->onStart = std::move(onStart);
    relay->onUpdate = std::move(onUpdate);
    relay->onEnableChanged = std::move(onEnableChanged);
    relay->onPause = std::move(onPause);
    object_ = object;
    relay_ = relay;
    object->SetActive(true);
}

LifecycleHook::~LifecycleHook() {
    // The callbacks are emptied before the object is destroyed, so a call that still reaches the
    // relay on the way out finds nothing to run. The relay may already be gone, hence the test.
    if (LifecycleRelay* relay = relay_.get()) {
        relay->onStart = nullptr;
        relay->onUpdate = nullptr;
        relay->onEnableChanged = nullptr;
        relay->onPause = nullptr;
    }
    platform::Destroy(object_);
}

}  // namespace player
