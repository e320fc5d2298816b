/*
 * Keeps scene builders by build index and runs them, at once for scene 0 or from a queue that
 * LoadSceneAsync fills and RunPendingLoads empties. Build points the world's sceneForNewObjects at
 * the scene while its builder runs, then back to the active one. All of it shares one ScenesState,
 * which Reset replaces with a fresh one.
 */
#include "platform/core/Scenes.h"

#include "platform/services/Log.h"
#include "platform/core/World.h"
#include "platform/core/WorldState.h"

#include <map>

namespace platform {

namespace {

struct SceneEntry {
    std::string name;
    SceneBuilder builder;
    bool loaded = false;
};

struct PendingLoad {
    int index;
    AsyncOperation operation;
};

struct ScenesState {
    std::map<int, SceneEntry> entries;
    std::vector<PendingLoad> pending;
    int active = -1;
};

ScenesState& State() {
    static ScenesState state;
    return state;
}

bool InBuild(int index) {
    auto& e = State().entries;
    auto it = e.find(index);
    return it != e.end() && it->second.builder;
}

void Build(int index) {
    auto& s = State();
    auto& w = detail::World();
    SceneEntry& entry = s.entries[index];
    int saved = w.sceneForNewObjects;
    w.sceneForNewObjects = index;
    SceneBuilder builder = entry.builder;  // a builder may register scenes itself
    detail::Guarded("the builder of scene " + std::to_string(index) + " \"" + entry.name + "\"", [&] { builder(); });
    // Its objects exist, however far the builder got, so the scene counts as loaded.
    s.entries[index].loaded = true;
    // The active scene is read after the builder has run, so a change the builder made to it
    // holds. During the first load it is still -1 and the saved value returns.
    w.sceneForNewObjects = s.active >= 0 ? s.active : saved;
}

}  // namespace

void Scenes::Register(int buildIndex, std::string name, SceneBuilder builder) {
    if (buildIndex < 0) {
        Log::Error("A scene's build index must be 0 or more, not " + std::to_string(buildIndex));
        return;
    }
    // Registering an index again replaces name and builder but keeps its loaded flag.
    auto& entry = State().entries[buildIndex];
    entry.name = std::move(name);
    entry.builder = std::move(builder);
}

int Scenes::sceneCountInBuild() {
    // The map is sorted, so its last key is the highest: with only 0 and 3 registered the count is
    // 4, though InBuild(1) is false.
    auto& e = State().entries;
    return e.empty() ? 0 : e.rbegin()->first + 1;
}

std::string Scenes::name(int buildIndex) {
    auto& e = State().entries;
    auto it = e.find(buildIndex);
    return it == e.end() ? std::string() : it->second.name;
}

int Scenes::buildIndexOf(std::string_view name) {
    // When scenes share a name, the lowest index wins.
    for (auto& [index, entry] : State().entries)
        if (entry.name == name) return index;
    return -1;
}

AsyncOperation Scenes::LoadSceneAsync(int buildIndex) {
    auto& s = State();
    if (!InBuild(buildIndex)) {
        std::string message = "Scene with build index " + std::to_string(buildIndex) + " is not in the build";
        Log::Error(message);
        AsyncOperation failed;
        failed.Fail(message);
        return failed;
    }
    for (auto& p : s.pending)
        if (p.index == buildIndex) return p.operation;
    PendingLoad load{buildIndex, AsyncOperation()};
    s.pending.push_back(load);
    return load.operation;
}

bool Scenes::IsLoaded(int buildIndex) {
    auto& e = State().entries;
    auto it = e.find(buildIndex);
    return it != e.end() && it->second.loaded;
}

int Scenes::loadedSceneCount() {
    int n = 0;
    for (auto& [index, entry] : State().entries)
        if (entry.loaded) ++n;
    return n;
}

int Scenes::activeScene() { return State().active; }

// A scene counts as loaded only after its builder returns, so a builder cannot activate its own
// scene during the first build.
bool Scenes::SetActiveScene(int buildIndex) {
    if (!IsLoaded(buildIndex)) return false;
    State().active = buildIndex;
    auto& w = detail::World();
    w.sceneForNewObjects = buildIndex;
    return true;
}

std::vector<Object*> Scenes::RootObjects(int buildIndex) { return World::RootObjects(buildIndex); }

void Scenes::LoadFirstScene() {
    if (!InBuild(0)) return;
    Build(0);
    SetActiveScene(0);
}

void Scenes::RunPendingLoads() {
    // The queue is moved out first, so a load requested by a builder lands in the emptied one and
    // waits for the next call.
    auto pending = std::move(State().pending);
    State().pending.clear();
    for (auto& p : pending) {
        // Checked again, since the builder may have been replaced by an empty one after the
        // request.
        if (InBuild(p.index)) {
            p.operation.SetProgress(0.9f);
            Build(p.index);
            p.operation.Complete();
        } else {
            p.operation.Fail("Scene with build index " + std::to_string(p.index) + " is not in the build");
        }
    }
}

void Scenes::Reset() { State() = ScenesState{}; }

}  // namespace platform
