/*
 * Runs one frame at a time through a fixed order of stages and keeps the hooks and services that
 * take part. Step is the frame, Boot runs once around the first scene, and SetPaused passes pause
 * changes on. Hook lists are copied before they are walked, because a callback may register or
 * remove entries. Loop state is cleared by Reset, while poll hooks and services live apart and
 * survive it.
 */
#include "platform/core/FrameLoop.h"

#include "platform/input/Input.h"
#include "platform/services/FileWriter.h"
#include "platform/services/Log.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scenes.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/core/WorldState.h"

#include <algorithm>

namespace platform {

namespace {

struct RenderHookEntry {
    int id;
    int order;
    FrameLoop::RenderHook hook;
};

struct LoopState {
    bool booted = false;
    std::vector<std::function<void()>> beforeFirstScene, afterFirstScene;
    std::vector<RenderHookEntry> renderHooks;  // sorted by order, then id
    int nextHookId = 1;
    bool frameBufferWanted = false;
    uint8_t clear[4] = {0, 0, 0, 255};
    FrameBuffer frameBuffer;
    bool paused = false;
    bool quit = false;
};

struct PollHookEntry {
    int id;
    std::function<void()> hook;
};

// Outside LoopState: FrameLoop::Reset (a new world) must not forget the services.
struct PollHooks {
    std::vector<PollHookEntry> hooks;
    int nextId = 1;
};

PollHooks& Polls() {
    static PollHooks* polls = new PollHooks();
    return *polls;
}

void RunPollHooks() {
    auto& p = Polls();
    if (p.hooks.empty()) return;
    auto snapshot = p.hooks;
    for (auto& entry : snapshot) {
        // The copy may hold hooks that an earlier one has just removed; those are skipped. A hook
        // added during the walk is first called in the next frame.
        bool stillThere = std::any_of(p.hooks.begin(), p.hooks.end(),
                                      [&](const PollHookEntry& e) { return e.id == entry.id; });
        if (stillThere && entry.hook) detail::Guarded("a poll hook", entry.hook);
    }
}

LoopState& State() {
    static LoopState* state = new LoopState();
    return *state;
}

struct ServiceEntry {
    int id;
    FrameLoop::Service service;
};

// Apart from the loop state, which a world reset clears.
std::vector<ServiceEntry>& Services() {
    static auto* services = new std::vector<ServiceEntry>();
    return *services;
}

void StepServices() {
    // A copy, so a service registered by one of these calls does not disturb the loop; its first
    // turn is the next frame.
    auto snapshot = Services();
    for (auto& entry : snapshot)
        if (entry.service.endOfFrame) detail::Guarded("a platform service", entry.service.endOfFrame);
}

void RunHooks(const std::vector<std::function<void()>>& hooks, const char* stage) {
    auto snapshot = hooks;
    for (auto& hook : snapshot)
        if (hook) detail::Guarded(std::string("a start hook ") + stage, hook);
}

void Render() {
    auto& s = State();
    // Without a hook or a request for the buffer nothing is cleared, and frameBuffer() keeps its
    // last picture.
    if (s.renderHooks.empty() && !s.frameBufferWanted) return;
    s.frameBuffer.Resize(Screen::renderWidth(), Screen::renderHeight());
    s.frameBuffer.Clear(s.clear[0], s.clear[1], s.clear[2], s.clear[3]);
    auto snapshot = s.renderHooks;
    for (auto& entry : snapshot) {
        bool stillThere = std::any_of(s.renderHooks.begin(), s.renderHooks.end(),
                                      [&](const RenderHookEntry& e) { return e.id == entry.id; });
        // The copied hook is the one called, so a hook may remove itself while it runs.
        if (stillThere && entry.hook) detail::Guarded("a render hook", [&] { entry.hook(s.frameBuffer); });
    }
}

}  // namespace

bool FrameLoop::inFrame() { return detail::World().inFrame; }

void FrameLoop::Step(float dt) {
    auto& w = detail::World();
    // Stages are not re-entrant: a Step called from a callback would run updates inside updates
    // and free objects still in use further up the stack.
    if (w.inFrame || w.dispatchDepth > 0) {
        Log::Error("A frame cannot start while another frame or a callback runs");
        return;
    }
    w.inFrame = true;
    try {
        // The order is a contract. Time moves first, poll hooks run before any Start or Update,
        // loads come before RunStarts, and rendering sees the results of LateUpdate. FreePending
        // stays last, so objects destroyed during the frame remain in memory for the stages before
        // it.
        Time::AdvanceFrame(dt);
        detail::BeginFrameForRoutines();
        Input::BeginFrame();
        RunPollHooks();
        FileWriter::DeliverFinished();
        Scenes::RunPendingLoads();
        World::RunStarts();
        World::RunUpdates();
        detail::RunFrameRoutines();
        World::RunLateUpdates();
        Render();
        detail::RunEndOfFrameRoutines();
        StepServices();
        World::FreePending();
    } catch (...) {
        // Only a fault of the loop itself gets here; callbacks are guarded one by one.
        detail::LogException(std::current_exception(), "the frame loop");
    }
    // Reached after an exception as well; otherwise every later Step would be refused.
    w.inFrame = false;
}

void FrameLoop::Boot() {
    auto& s = State();
    if (s.booted) return;
    // Set before the hooks run, so a hook that calls Boot returns at once. A boot hook added after
    // its stage has run is kept but not called.
    s.booted = true;
    RunHooks(s.beforeFirstScene, "before the first scene");
    Scenes::LoadFirstScene();
    RunHooks(s.afterFirstScene, "after the first scene");
}

bool FrameLoop::booted() { return State().booted; }

void FrameLoop::AddBootHook(BootStage stage, std::function<void()> hook) {
    auto& s = State();
    (stage == BootStage::BeforeFirstScene ? s.beforeFirstScene : s.afterFirstScene).push_back(std::move(hook));
}

int FrameLoop::AddPollHook(std::function<void()> hook) {
    auto& p = Polls();
    // Ids count up and are not reused, so removing an old id cannot hit a newer poll hook.
    int id = p.nextId++;
    p.hooks.push_back({id, std::move(hook)});
    return id;
}

void FrameLoop::RemovePollHook(int id) {
    std::erase_if(Polls().hooks, [id](const PollHookEntry& e) { return e.id == id; });
}

int FrameLoop::AddRenderHook(RenderHook hook, int order) {
    auto& s = State();
    int id = s.nextHookId++;
    RenderHookEntry entry{id, order, std::move(hook)};
    // upper_bound places a hook after those of equal order: adding 5 to 0, 5, 5, 10 puts it just
    // before the 10. Equal orders therefore run in the order they were added.
    auto at = std::upper_bound(s.renderHooks.begin(), s.renderHooks.end(), order,
                               [](int o, const RenderHookEntry& e) { return o < e.order; });
    s.renderHooks.insert(at, std::move(entry));
    return id;
}

void FrameLoop::RemoveRenderHook(int id) {
    std::erase_if(State().renderHooks, [id](const RenderHookEntry& e) { return e.id == id; });
}

void FrameLoop::SetClearColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto& c = State().clear;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

// Makes Render size and clear the buffer even when no render hook exists.
void FrameLoop::SetFrameBufferWanted(bool wanted) { State().frameBufferWanted = wanted; }
const FrameBuffer& FrameLoop::frameBuffer() { return State().frameBuffer; }

void FrameLoop::SetPaused(bool paused) {
    auto& s = State();
    if (s.paused == paused) return;
    // Set before anyone is told, so paused() already gives the new value inside the callbacks, and
    // repeating the same value there does nothing.
    s.paused = paused;
    auto services = Services();
    for (auto& entry : services)
        if (entry.service.pause) detail::Guarded("a platform service", [&] { entry.service.pause(paused); });
    // Services hear of the change before behaviours do, and the flush comes after both, so that it
    // covers files either of them wrote while pausing.
    World::DeliverPause(paused);
    // An app in the background may be ended at any moment: what it saved on its way there is on disk first.
    if (paused) FileWriter::Flush();
}

int FrameLoop::AddService(Service service) {
    // Kept outside LoopState like the list itself, so ids stay unique across a Reset.
    static int nextId = 1;
    int id = nextId++;
    Services().push_back({id, std::move(service)});
    return id;
}

void FrameLoop::RemoveService(int id) {
    std::erase_if(Services(), [id](const ServiceEntry& e) { return e.id == id; });
}

bool FrameLoop::paused() { return State().paused; }
// Only raises a flag: the frame under way finishes, and whoever drives the loop has to ask
// quitRequested().
void FrameLoop::RequestQuit() { State().quit = true; }
bool FrameLoop::quitRequested() { return State().quit; }

void FrameLoop::Reset() {
    auto& s = State();
    // Assigned in place, so references from State() stay valid. Boot may run again afterwards, but
    // boot and render hooks have to be added anew, and render hook ids start from 1 again.
    s = LoopState{};
}

}  // namespace platform
