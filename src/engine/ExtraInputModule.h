#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

#include "engine/EngineModule.h"

namespace player {

// A press handler hooked into the engine's input routing: (x, y, screenWidth, screenHeight) -> consumed.
// Two callbacks are equal when they call the same function on the same object, even when they are
// separate callback objects, so a handler can unregister itself with a callback it makes anew.
class ExtraInputCallback {
public:
    using Function = bool (*)(int x, int y, int screenWidth, int screenHeight);

    ExtraInputCallback() = default;
    // A free function; equal to every callback of the same function.
    ExtraInputCallback(Function function);
    // A member function on an object; equal to every callback of the same member on the same object.
    template <class Object>
    ExtraInputCallback(Object* object, bool (Object::*method)(int, int, int, int));
    // Any callable, equal to the callbacks made with the same owner and key.
    ExtraInputCallback(const void* owner, int key, std::function<bool(int, int, int, int)> function);

    bool operator()(int x, int y, int screenWidth, int screenHeight) const;
    bool operator==(const ExtraInputCallback& other) const;
    explicit operator bool() const { return static_cast<bool>(call_); }

private:
    std::function<bool(int, int, int, int)> call_;
    const void* target_ = nullptr;
    std::type_index kind_ = typeid(void);
    // What identifies the function on the target: a member pointer, a function pointer or a key.
    std::shared_ptr<const void> identity_;
    bool (*sameIdentity_)(const void* a, const void* b) = nullptr;
};

// The module that RegisterExtraInput wraps a callback in: it handles no command and hands every press to
// its callback.
class ExtraInputModule final : public IEngineModule, public IInputHandler {
public:
    explicit ExtraInputModule(ExtraInputCallback callback) : onInput(std::move(callback)) {}

    ExtraInputCallback onInput;

    void SetModuleActive(bool) override {}
    void PreloadCommands(const CommandList&, ResourceRequests&) override {}
    bool Apply(TimelineAnimator&, const std::shared_ptr<Command>&, ResourceLookup&) override { return false; }
    void StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) override {}
    void UpdateModule(TimelineAnimator&, float) override {}

    bool IsCapturingInput() override { return false; }
    bool OnInput(int x, int y, int screenWidth, int screenHeight) override;
};

// ---- template ----------------------------------------------------------------------------------------------

template <class Object>
ExtraInputCallback::ExtraInputCallback(Object* object, bool (Object::*method)(int, int, int, int))
    : target_(object), kind_(typeid(method)) {
    using Method = bool (Object::*)(int, int, int, int);
    if (!object || !method) return;
    call_ = [object, method](int x, int y, int w, int h) { return (object->*method)(x, y, w, h); };
    identity_ = std::make_shared<Method>(method);
    sameIdentity_ = [](const void* a, const void* b) {
        return *static_cast<const Method*>(a) == *static_cast<const Method*>(b);
    };
}

}  // namespace player
