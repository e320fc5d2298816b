#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform::ui {

// The event of a control (a click, a new value). Two kinds of listeners: persistent ones, a member function
// of a component, set when a view is built and copied with it (a copy's listener calls the copy's
// component); and run-time ones, any callable, which copies do not take. Invoke calls the listeners there
// are when it starts, persistent ones first, each in the order added; a listener whose component has been
// destroyed is skipped.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) runtime_.push_back(std::make_shared<Listener>(std::move(listener)));
    }
    // Removes every run-time listener; persistent ones stay.
    void RemoveAllListeners() { runtime_.clear(); }

    // The method may be one of a base class of the target's.
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void AddPersistentListener(T* target, void (U::*method)(Args...)) {
        persistent_.push_back({Ref<Component>(target), [method](Component* c, Args... args) {
                                   if (auto* t = dynamic_cast<T*>(c)) (t->*method)(args...);
                               }});
    }
    // Persistent listeners taking no arguments on an event that has some.
    template <class T, class U>
        requires(sizeof...(Args) > 0 && std::is_base_of_v<U, T>)
    void AddPersistentListener(T* target, void (U::*method)()) {
        persistent_.push_back({Ref<Component>(target), [method](Component* c, Args...) {
                                   if (auto* t = dynamic_cast<T*>(c)) (t->*method)();
                               }});
    }
    void RemoveAllPersistentListeners() { persistent_.clear(); }

    size_t listenerCount() const { return runtime_.size(); }
    size_t persistentListenerCount() const { return persistent_.size(); }

    void Invoke(Args... args) const {
        auto persistent = persistent_;
        auto runtime = runtime_;
        for (const Persistent& p : persistent)
            if (Component* c = p.target.get()) p.call(c, args...);
        for (const auto& l : runtime) (*l)(args...);
    }

    // For a copy: persistent listeners follow their components into the copy; run-time ones are dropped.
    UIEvent(const UIEvent& other) : persistent_(other.persistent_) {}
    UIEvent& operator=(const UIEvent& other) {
        persistent_ = other.persistent_;
        runtime_.clear();
        return *this;
    }
    UIEvent() = default;
    void Remap(const CloneMap& map) {
        for (Persistent& p : persistent_) map(p.target);
    }

private:
    struct Persistent {
        Ref<Component> target;
        std::function<void(Component*, Args...)> call;
    };
    std::vector<Persistent> persistent_;
    std::vector<std::shared_ptr<Listener>> runtime_;
};

}  // namespace platform::ui
