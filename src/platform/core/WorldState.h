#pragma once

// Internal to the platform layer: the world's bookkeeping shared by objects, behaviours, routines and the
// frame loop. Nothing outside src/platform/ includes this.

#include "platform/services/Log.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Object;
class Component;
class Transform;
class Behaviour;
}  // namespace platform

namespace platform::detail {

struct WorldState {
    std::unordered_map<const Object*, std::unique_ptr<Object>> objects;
    std::vector<Transform*> roots;         // objects without parent, in sibling order (all scenes)
    std::vector<Behaviour*> behaviours;    // every behaviour not yet freed, in the order it was added
    std::vector<Behaviour*> pendingStart;  // enabled behaviours whose Start has not run yet
    std::vector<Object*> pendingObjectFrees;
    std::vector<Component*> pendingComponentFrees;
    int dispatchDepth = 0;  // callbacks on the stack: no freeing or reset while above 0
    bool inFrame = false;
    int sceneForNewObjects = -1;
    uint64_t nextObjectId = 1;
};

WorldState& World();

// "MyBehaviour on \"Name\"", for log lines.
std::string Describe(const Component* component);

// Runs one callback of a behaviour or of the loop; an exception escaping it is logged and stops there.
struct DispatchScope {
    DispatchScope() { ++World().dispatchDepth; }
    ~DispatchScope() { --World().dispatchDepth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

void LogException(std::exception_ptr error, const std::string& where);

template <class F>
void Guarded(const std::string& where, F&& f) {
    DispatchScope scope;
    try {
        f();
    } catch (...) {
        LogException(std::current_exception(), where);
    }
}

template <class F>
void GuardedCallback(const Component* c, const char* callback, F&& f) {
    DispatchScope scope;
    try {
        f();
    } catch (...) {
        LogException(std::current_exception(), std::string(callback) + " of " + Describe(c));
    }
}

}  // namespace platform::detail
