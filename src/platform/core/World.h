#pragma once

#include "platform/core/Object.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// Every object of every loaded scene.
class World {
public:
    // An active object by name, or by a path of names from a root ("Canvas/Panel"); first match, roots in
    // order, depth first.
    static Object* Find(std::string_view nameOrPath);
    // Objects without a parent, in order; destroyed ones left out.
    static std::vector<Object*> RootObjects();           // of every scene
    static std::vector<Object*> RootObjects(int scene);  // of one scene (build index)

    // Every component of type T on objects of every scene (roots in order, depth first), skipping
    // inactive objects unless asked: how a renderer finds its cameras.
    template <class T>
    static std::vector<T*> ComponentsOfType(bool includeInactive = false);

    static size_t objectCount();     // objects not yet freed, destroyed ones waiting for the frame end too
    static size_t behaviourCount();  // likewise for behaviours
    static int routineCount();       // routines running

    // Back to a new world for tests: every object destroyed (OnDisable, OnDestroy) and freed, routines
    // stopped, scenes, input, screen, render hooks and start hooks cleared, time back to 0. Refused (with
    // an error in the log) from inside a frame or a callback.
    static void Reset();

private:
    friend class FrameLoop;
    friend class Scenes;
    static void RunStarts();
    static void RunUpdates();
    static void RunLateUpdates();
    static void FreePending();
    static void DeliverPause(bool paused);
    static void DestroyEverything();
};

template <class T>
std::vector<T*> World::ComponentsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Object* root : RootObjects())
        for (T* t : root->template GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace platform
