/*
 * Runs the world's passes over its behaviours, frees what has been destroyed and looks objects up,
 * all on the shared detail::WorldState. Passes that call user code first copy or move out the list
 * they walk, because a callback may change the original. Destroyed things wait in the pending-free
 * lists until FreePending has sent OnDestroy and taken their pointers out of the other lists; only
 * then are they deleted. Reset empties the world through the same freeing code, then resets time,
 * input, screen, scenes and the frame loop.
 */
#include "platform/core/World.h"

#include "platform/core/Behaviour.h"
#include "platform/core/FrameLoop.h"
#include "platform/input/Input.h"
#include "platform/services/Log.h"
#include "platform/core/Object.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scenes.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/WorldState.h"

#include <algorithm>
#include <unordered_set>

namespace platform {

namespace {

// OnDestroy may destroy more; a bound stops a callback that always does from hanging the frame.
constexpr int kMaxFreeRounds = 64;

void CollectSubtree(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    for (Object* child : o->children()) CollectSubtree(child, out);
}

Object* FindFrom(Object* at, std::string_view path) {
    return path.empty() ? at : at->Find(path);
}

// `found` is both the result and the stop signal: once it is set, the rest of the walk returns at
// once. An inactive or destroyed object hides its whole subtree, since its children are not
// visited.
void FindByName(Object* o, std::string_view name, Object*& found) {
    if (found || o->destroyed() || !o->activeInHierarchy()) return;
    if (o->name() == name) {
        found = o;
        return;
    }
    for (Object* child : o->children()) FindByName(child, name, found);
}

}  // namespace

// Private access to behaviours for the phases below.
struct BehaviourAccess {
    static void Start(Behaviour* b) {
        detail::GuardedCallback(b, "Start", [&] { b->Start(); });
    }
    static void Update(Behaviour* b) {
        detail::GuardedCallback(b, "Update", [&] { b->Update(); });
    }
    static void LateUpdate(Behaviour* b) {
        detail::GuardedCallback(b, "LateUpdate", [&] { b->LateUpdate(); });
    }
    // The flag is set before the call, so a behaviour reached twice, as a pending component and
    // again through its doomed object, gets OnDestroy once. One that never awoke gets none.
    static void OnDestroy(Behaviour* b) {
        if (!b->awoken_ || b->destroyCalled_) return;
        b->destroyCalled_ = true;
        detail::GuardedCallback(b, "OnDestroy", [&] { b->OnDestroy(); });
    }
    static void Pause(Behaviour* b, bool paused) {
        detail::GuardedCallback(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
    }
    static bool Live(const Behaviour* b) { return b->live_; }
    static bool Started(const Behaviour* b) { return b->started_; }
    static void TakeStart(Behaviour* b) { b->startQueued_ = false; }
    static void MarkStarted(Behaviour* b) { b->started_ = true; }
};

struct ObjectAccess {
    static std::vector<std::unique_ptr<Component>>& Components(Object* o) { return o->components_; }
};

// Takes the whole queue out first, so a behaviour queued by a Start running here waits for the
// next call instead of lengthening this one.
void World::RunStarts() {
    auto& w = detail::World();
    auto pending = std::move(w.pendingStart);
    w.pendingStart.clear();
    for (Behaviour* b : pending) {
        BehaviourAccess::TakeStart(b);
        // One that was disabled meanwhile is queued again by its next OnEnable.
        if (!BehaviourAccess::Live(b) || BehaviourAccess::Started(b) || b->destroyed()) continue;
        // Marked before the call, so a Start that throws is logged and not tried again, and the
        // behaviour still gets its updates.
        BehaviourAccess::MarkStarted(b);
        BehaviourAccess::Start(b);
    }
}

void World::RunUpdates() {
    // A behaviour added by an Update is not in the copy and waits for the next pass; one that is
    // no longer live when its turn comes is skipped.
    auto snapshot = detail::World().behaviours;
    for (Behaviour* b : snapshot)
        if (BehaviourAccess::Live(b) && BehaviourAccess::Started(b)) BehaviourAccess::Update(b);
}

void World::RunLateUpdates() {
    auto snapshot = detail::World().behaviours;
    for (Behaviour* b : snapshot)
        if (BehaviourAccess::Live(b) && BehaviourAccess::Started(b)) BehaviourAccess::LateUpdate(b);
}

// Started is not asked for, so a behaviour whose Start is still queued hears of the pause too.
void World::DeliverPause(bool paused) {
    auto snapshot = detail::World().behaviours;
    for (Behaviour* b : snapshot)
        if (BehaviourAccess::Live(b)) BehaviourAccess::Pause(b, paused);
}

// Each round takes one batch; what its OnDestroy callbacks destroy lands in the emptied lists and
// is taken by the next round. Within a round the callbacks come first, while the whole batch is
// still in memory, and deleting comes last.
void World::FreePending() {
    auto& w = detail::World();
    for (int round = 0; round < kMaxFreeRounds; ++round) {
        if (w.pendingComponentFrees.empty() && w.pendingObjectFrees.empty()) return;
        auto components = std::move(w.pendingComponentFrees);
        w.pendingComponentFrees.clear();
        auto objects = std::move(w.pendingObjectFrees);
        w.pendingObjectFrees.clear();

        std::vector<Object*> doomed;
        for (Object* o : objects) CollectSubtree(o, doomed);
        for (Component* c : components)
            if (auto* b = dynamic_cast<Behaviour*>(c)) BehaviourAccess::OnDestroy(b);
        for (Object* o : doomed) {
            // Collected before the calls, because an OnDestroy that adds a component to this
            // object would change the list under the loop.
            std::vector<Behaviour*> behaviours;
            for (auto& c : ObjectAccess::Components(o))
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
            for (Behaviour* b : behaviours) BehaviourAccess::OnDestroy(b);
        }

        // Nothing of what is freed may stay listed anywhere.
        std::unordered_set<const Behaviour*> freed;
        // Filled after the callbacks, so it also holds a behaviour that one of them added to a
        // doomed object.
        for (Component* c : components)
            if (auto* b = dynamic_cast<Behaviour*>(c)) freed.insert(b);
        for (Object* o : doomed)
            for (auto& c : ObjectAccess::Components(o))
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) freed.insert(b);
        if (!freed.empty()) {
            std::erase_if(w.behaviours, [&](Behaviour* b) { return freed.count(b) > 0; });
            std::erase_if(w.pendingStart, [&](Behaviour* b) { return freed.count(b) > 0; });
        }

        // Components go before objects, because c->object() must still be alive here.
        for (Component* c : components) {
            auto& list = ObjectAccess::Components(c->object());
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            owned.reset();
        }
        // Only the top of each doomed subtree is unlinked; the links below it go with the subtree.
        // This is done before any object is deleted, as one listed object may be the parent of
        // another.
        for (Object* root : objects) {
            Transform& t = root->transform();
            auto& siblings = t.parent() ? t.parent()->children_ : w.roots;
            std::erase(siblings, &t);
        }
        // Children before parents, each moved out of the map before its destructor runs.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
            auto found = w.objects.find(*it);
            // An object queued along with its parent is in `doomed` twice. The second time its
            // pointer is only looked up, not followed, and is no longer found.
            if (found == w.objects.end()) continue;
            std::unique_ptr<Object> owned = std::move(found->second);
            w.objects.erase(found);
            owned.reset();
        }
    }
    Log::Error("Destroyed objects are still waiting to be freed: OnDestroy callbacks keep destroying more");
}

void World::DestroyEverything() {
    auto& w = detail::World();
    for (int round = 0; round < kMaxFreeRounds && !w.objects.empty(); ++round) {
        // Copied, because destroying a root can run callbacks that change w.roots.
        std::vector<Object*> roots;
        for (Transform* t : w.roots) roots.push_back(t->object());
        for (Object* root : roots) Destroy(root);
        FreePending();
        detail::StopEveryRoutine();
    }
    if (!w.objects.empty()) {
        Log::Error("Objects made while the world was reset are freed without their callbacks");
        // The lists of raw pointers are emptied before the objects are deleted, so none of them
        // outlives what it points to.
        w.pendingObjectFrees.clear();
        w.pendingComponentFrees.clear();
        w.behaviours.clear();
        w.pendingStart.clear();
        w.roots.clear();
        auto objects = std::move(w.objects);
        w.objects.clear();
        objects.clear();
    }
    w.behaviours.clear();
    w.pendingStart.clear();
    w.roots.clear();
}

void World::Reset() {
    auto& w = detail::World();
    if (w.inFrame || w.dispatchDepth > 0) {
        Log::Error("The world cannot be reset from inside a frame or a callback");
        return;
    }
    // Stopped before the callbacks run, and again after them, since a callback may start new
    // routines.
    detail::StopEveryRoutine();
    DestroyEverything();
    detail::StopEveryRoutine();
    w.sceneForNewObjects = -1;
    Time::Reset();
    Input::Reset();
    Screen::Reset();
    Scenes::Reset();
    FrameLoop::Reset();
}

Object* World::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    // One slash is enough to make it a path: "Panel" is looked for at any depth, "/Panel" only
    // among the roots.
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    if (!isPath) {
        Object* found = nullptr;
        for (Object* root : RootObjects()) FindByName(root, nameOrPath, found);
        return found;
    }
    while (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    // "Canvas/Panel/Title" gives first "Canvas" and rest "Panel/Title". "Canvas/" leaves rest
    // empty, and FindFrom then returns the root itself.
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
    // Roots may share a name, so one where the rest of the path is not found, or ends at an
    // inactive object, does not end the search.
    for (Object* root : RootObjects()) {
        if (root->destroyed() || root->name() != first) continue;
        Object* o = FindFrom(root, rest);
        if (o && o->activeInHierarchy()) return o;
    }
    return nullptr;
}

std::vector<Object*> World::RootObjects() {
    std::vector<Object*> out;
    for (Transform* t : detail::World().roots)
        if (!t->object()->destroyed()) out.push_back(t->object());
    return out;
}

std::vector<Object*> World::RootObjects(int scene) {
    std::vector<Object*> out;
    for (Transform* t : detail::World().roots)
        if (t->object()->scene() == scene && !t->object()->destroyed()) out.push_back(t->object());
    return out;
}

size_t World::objectCount() { return detail::World().objects.size(); }
size_t World::behaviourCount() { return detail::World().behaviours.size(); }
int World::routineCount() { return detail::RunningRoutineCount(); }

}  // namespace platform
