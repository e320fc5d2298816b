/*
 * Plays a chapter one state at a time: a jump or load expands the state's commands into a batch,
 * loads its resources, lets the modules put the commands on a new timeline and installs that as
 * the current one, which Update then steps. Playback calls act on the one engine object, while the
 * module list is static and walked by copy, so modules may come and go during a walk. One batch at
 * most is pending; jumps and loads made meanwhile only call onReady, and a reset cancels it.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <exception>

#include "animation/TimelineCallbacks.h"
#include "commands/DialogueCommands.h"
#include "commands/DialogueExpansion.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Guid.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/ResourceSet.h"
#include "util/Error.h"
#include "util/Numbers.h"

namespace player {

namespace {

// New command, chapter and state ids come from the platform's GUID source, which tests make deterministic.
const bool kGuidSourceWired = [] {
    Command::SetGuidSource([] { return platform::Guid::NewGuid().bytes(); });
    return true;
}();

// Stored ids read null and empty alike: an empty id asks for no id.
Engine::Id Normalize(Engine::Id id) {
    if (id && id->empty()) return std::nullopt;
    return id;
}

// Module failures that the batch drops: the next module is still called.
template <class Fn>
void Dropping(Fn&& fn) {
    // Wrapped around PreloadCommands, StartCommands and Apply only; an exception from
    // OnEngineReset, UpdateModule or OnInput reaches the caller and ends that walk.
    try {
        fn();
    } catch (...) {
    }
}

}  // namespace

platform::Ref<Engine> Engine::instance_;

Engine::Engine()
    : currentAnimator_(std::make_shared<TimelineAnimator>()), baseAnimator_(std::make_shared<TimelineAnimator>()) {
    (void)kGuidSourceWired;
    // Another engine built while this handle is set changes neither the handle nor the condition
    // check.
    if (!instance_) {
        instance_ = platform::Ref<Engine>(this);
        // Conditional timeline events ask the story variables of this engine.
        TimelineCallbacks::SetConditionCheck([](const std::string& condition) { return CheckCondition(condition); });
    }
}

Engine::~Engine() = default;

Engine* Engine::instance() { return instance_.get(); }

Engine& Engine::Instance() {
    Engine* engine = instance_.get();
    if (!engine) throw Error("Engine: there is no engine object");
    return *engine;
}

// ---- Module list --------------------------------------------------------------------------------------------

Engine::ModuleList& Engine::ModuleEntries() {
    // Built at first use and not tied to an engine, so modules can register before an engine
    // object exists.
    static ModuleList list;
    return list;
}

bool& Engine::Frozen() {
    static bool frozen = false;
    return frozen;
}

bool Engine::modulesFrozen() { return Frozen(); }

Engine::PointerOverUI& Engine::EventSystem() {
    static PointerOverUI eventSystem;
    return eventSystem;
}

void Engine::SetEventSystem(PointerOverUI pointerOverUI) { EventSystem() = std::move(pointerOverUI); }

Engine::KeyboardTap& Engine::Keyboard() {
    static KeyboardTap keyboard;
    return keyboard;
}

void Engine::SetKeyboardTap(KeyboardTap keyboardTap) { Keyboard() = std::move(keyboardTap); }

std::vector<IEngineModule*> Engine::Modules() {
    Prune();
    std::vector<IEngineModule*> out;
    for (auto& entry : ModuleEntries()) out.push_back(entry->module);
    return out;
}

// The copy shares the entries, not the list: adding or removing during a walk does not disturb its
// loop, and an owned module lives at least until the walk ends.
Engine::ModuleList Engine::Snapshot() {
    Prune();
    return ModuleEntries();
}

void Engine::Prune() {
    auto& list = ModuleEntries();
    std::erase_if(list, [](const std::shared_ptr<ModuleEntry>& e) {
        if (e->Live()) return false;
        // Running walks may hold this entry in their copies; the mark tells them that it has left
        // the list.
        e->registered = false;
        return true;
    });
}

template <class Interface, class Fn>
void Engine::ForEach(Fn&& fn) {
    for (auto& entry : Snapshot()) {
        // Checked again at every step, because a module called earlier in this walk may have
        // removed this one. Modules added during the walk are first called in the next one.
        if (!entry->Live()) continue;
        if (auto* target = dynamic_cast<Interface*>(entry->module)) fn(*target);
    }
}

void Engine::AddModule(IEngineModule* module, std::shared_ptr<IEngineModule> owned,
                       std::optional<platform::Ref<platform::Component>> component, std::type_index type,
                       bool replace, int order) {
    // While the list is frozen a registration is dropped without a word, and so is the module
    // handed over in owned.
    if (Frozen()) return;
    Prune();
    auto& list = ModuleEntries();
    // One entry per type: a second module of the same type either replaces the first or is
    // ignored.
    auto found = std::find_if(list.begin(), list.end(), [&](auto& e) { return e->type == type; });
    if (found != list.end()) {
        if (!replace) return;
        (*found)->registered = false;
        list.erase(found);
    }
    auto entry = std::make_shared<ModuleEntry>();
    entry->module = module;
    entry->owned = std::move(owned);
    entry->component = std::move(component);
    entry->type = type;
    // Only the sign of order counts. Orders 5 and then 1 stay in that sequence at the end, while
    // -2 and then -1 leave -1 in front, as each negative one goes to the head. A replaced module
    // is placed anew by the same rule.
    if (order < 0)
        list.insert(list.begin(), std::move(entry));
    else
        list.push_back(std::move(entry));
}

void Engine::RemoveModule(const IEngineModule* module) {
    RemoveFirst([module](const ModuleEntry& e) { return e.module == module; });
}

// Removes the first match only and, unlike AddModule, also works while the list is frozen.
void Engine::RemoveFirst(const std::function<bool(const ModuleEntry&)>& match) {
    Prune();
    auto& list = ModuleEntries();
    auto found = std::find_if(list.begin(), list.end(), [&](auto& e) { return match(*e); });
    if (found == list.end()) return;
    // A running walk may still hold the entry (and so an owned module); it skips it from now on.
    auto entry = *found;
    entry->registered = false;
    list.erase(found);
}

void Engine::ResetForTests() {
    for (auto& entry : ModuleEntries()) entry->registered = false;
    ModuleEntries().clear();
    Frozen() = false;
    EventSystem() = nullptr;
    Keyboard() = nullptr;
    instance_.Reset();
    TimelineCallbacks::SetConditionCheck(nullptr);
}

// ---- Switching, resetting, pausing --------------------------------------------------------------------------

void Engine::SetEngineActive(bool active) {
    Engine& engine = Instance();
    engine.SetEnabled(active);
    // Set before the walk, so a module cannot register others while it is being switched off.
    if (!active) Frozen() = true;
    // Switched on, the list opens again however the walk ends: a module that throws reaches the caller but
    // must not leave every later registration ignored. Switched off, it stays frozen while the engine is.
    struct Unfreeze {
        bool active;
        ~Unfreeze() {
            if (active) Frozen() = false;
        }
    } unfreeze{active};
    ForEach<IEngineModule>([active](IEngineModule& m) { m.SetModuleActive(active); });
}

void Engine::Reset() { Instance().ResetImpl(); }

void Engine::NotifyReset() {
    ForEach<IEngineResetListener>([](IEngineResetListener& m) { m.OnEngineReset(); });
}

void Engine::ResetImpl() {
    // Listeners hear of the reset first, while the chapter, variables and timeline are still the
    // old ones.
    NotifyReset();
    // LoadImpl compares this count to notice a reset that came between its two jumps.
    ++resetCount_;
    if (pendingRequest_) {
        // Cancels it: its resources are released when they arrive and no module sees its commands.
        pendingRequest_->onPrepared = nullptr;
        pendingRequest_ = nullptr;
    }
    chapter_ = nullptr;
    // Only the story variables go; purchasedItems is kept.
    scriptVariables_.variables.clear();
    currentAnimator_ = std::make_shared<TimelineAnimator>();
    // Without a base timeline, a jump to a command id cannot land in the old batch.
    baseAnimator_ = nullptr;
    playing_ = false;

    auto request = std::make_shared<BatchRequest>();
    platform::Ref<Engine> self(this);
    request->onPrepared = [self](const std::shared_ptr<TimelineAnimator>& timeline) {
        Engine* engine = self.get();
        if (!engine) return;
        // Moving the empty timeline to its start tells every module once, with no commands, to start afresh.
        engine->currentAnimator_ = timeline;
        timeline->Jump(std::nullopt, false);
        // With another timeline current, CompleteBatch sees that this one has been replaced and
        // gives it no extra step.
        engine->currentAnimator_ = std::make_shared<TimelineAnimator>();
    };
    PrepareCommands({}, std::nullopt, std::move(request));
}

bool Engine::IsPreparing() { return Instance().pendingRequest_ != nullptr; }

bool Engine::IsPlaying() {
    Engine& engine = Instance();
    // Not the opposite of IsPaused: while a batch is pending and playback is on, both return
    // false.
    return engine.playing_ && !engine.pendingRequest_;
}

bool Engine::IsPaused() { return !Instance().playing_; }

void Engine::SetPaused(bool paused) { Instance().playing_ = !paused; }

bool Engine::SkipToEnd() {
    Engine& engine = Instance();
    if (!engine.playing_) return false;
    // The local copy keeps the timeline alive should one of the events it runs install another.
    auto animator = engine.currentAnimator_;
    return animator->SkipToEnd();
}

// ---- Chapters, jumps and loads ------------------------------------------------------------------------------

void Engine::AssignChoiceIds(Chapter& chapter) {
    // k counts the states that received ids and j the choices numbered in the current state. In
    // chapter "c1", a first state without choices, then one with two unnamed choices, then one
    // with a single unnamed choice give choice_c1_0_0, choice_c1_0_1 and choice_c1_1_0. Choices
    // that already have an id are skipped and take no number, so a second run changes nothing, but
    // inserting an unnamed choice earlier shifts later numbers.
    int k = 0;
    for (auto& state : chapter.states) {
        if (!state) continue;
        int j = 0;
        for (auto& command : state->commands) {
            auto* choice = dynamic_cast<Choice*>(command.get());
            if (!choice || !choice->purchaseID.empty()) continue;
            choice->purchaseID = "choice_" + chapter.id + "_" + FormatInt(k) + "_" + FormatInt(j);
            ++j;
        }
        if (j > 0) ++k;
    }
}

void Engine::SetChapter(std::shared_ptr<Chapter> chapter, std::function<void()> onReady) {
    Engine& engine = Instance();
    if (chapter) AssignChoiceIds(*chapter);
    // The reset clears chapter_, so the new chapter must be stored after it.
    engine.ResetImpl();
    engine.chapter_ = std::move(chapter);
    if (onReady) onReady();
}

const std::shared_ptr<Chapter>& Engine::chapter() { return Instance().chapter_; }

void Engine::Jump(Id stateID, bool playing, std::function<void()> onReady) {
    Engine& engine = Instance();
    // The jump is refused, yet onReady still runs, so hearing back does not prove that the
    // position changed.
    if (engine.pendingRequest_) {
        if (onReady) onReady();
        return;
    }
    engine.JumpImpl(Normalize(std::move(stateID)), playing, false, std::move(onReady));
}

// Tries the id as a state first, which prepares a new batch, and otherwise as a command in the
// batch already installed. Without an id the first non-null state is taken.
void Engine::JumpImpl(Id stateID, bool playing, bool updateBeforeReady, std::function<void()> onReady) {
    playing_ = playing;
    if (chapter_) {
        auto chapter = chapter_;
        auto& states = chapter->states;
        auto found = std::find_if(states.begin(), states.end(),
                                  [&](auto& s) { return s && (!stateID || s->id == *stateID); });
        if (found != states.end()) {
            // Emptied, but still stepped until the prepared timeline replaces it.
            auto cleared = currentAnimator_;
            cleared->Reset();
            auto next = std::find_if(found + 1, states.end(), [](auto& s) { return s != nullptr; });
            // The expansion needs to know which state follows; for the last state there is none.
            Id nextStateID = next != states.end() ? Id((*next)->id) : std::nullopt;
            CommandList commands = (*found)->commands;

            auto request = std::make_shared<BatchRequest>();
            request->updateBeforeReady = updateBeforeReady;
            request->onReady = std::move(onReady);
            platform::Ref<Engine> self(this);
            request->onPrepared = [self](const std::shared_ptr<TimelineAnimator>& timeline) {
                Engine* engine = self.get();
                if (!engine) return;
                // Statements that ExecuteOnce ran in the last batch may run again in this one,
                // also when the same state is replayed.
                engine->executedCommands_.clear();
                engine->currentAnimator_ = timeline;
                // Kept as the timeline that later jumps to a command return to.
                engine->baseAnimator_ = timeline;
                timeline->Jump(std::nullopt, false);  // fires the start event
                // The next two Update calls step by 0 and the third uses the real frame time, so
                // time spent loading is not played.
                engine->zeroStepFrames_ = 2;
            };
            PrepareCommands(commands, nextStateID, std::move(request));
            return;
        }
    }
    // No such state: the id names a command inside the current batch.
    if (currentAnimator_ != baseAnimator_) {
        auto cleared = currentAnimator_;
        cleared->Reset();
    }
    // After a reset there is no base timeline: nothing moves, but onReady below still runs.
    if (baseAnimator_) {
        currentAnimator_ = baseAnimator_;
        auto animator = currentAnimator_;
        animator->Jump(stateID, playing);
    }
    zeroStepFrames_ = 2;
    if (onReady) onReady();
}

void Engine::Load(Id stateID, Id commandID, std::function<void()> onReady) {
    Instance().LoadImpl(Normalize(std::move(stateID)), Normalize(std::move(commandID)), std::move(onReady));
}

void Engine::Load(Id id, std::function<void()> onReady) {
    Engine& engine = Instance();
    id = Normalize(std::move(id));
    // An id that names both a state and a command is taken as the state.
    if (id && engine.chapter_ && engine.chapter_->FindState(*id))
        engine.LoadImpl(std::move(id), std::nullopt, std::move(onReady));
    else
        engine.LoadImpl(std::nullopt, std::move(id), std::move(onReady));
}

void Engine::LoadImpl(Id stateID, Id commandID, std::function<void()> onReady) {
    // Tested before NotifyReset, so a refused load leaves the modules undisturbed.
    if (pendingRequest_) {
        if (onReady) onReady();
        return;
    }
    // Only the listeners are told; unlike ResetImpl, this keeps the chapter and the variables.
    NotifyReset();
    if (!chapter_) {
        if (onReady) onReady();
        return;
    }
    if (!stateID) {
        if (!commandID) {
            JumpImpl(std::nullopt, true, true, std::move(onReady));
            return;
        }
        // An unknown command ends the load with onReady and no jump, though the listeners have
        // already been told.
        const Chapter::CommandState* state = chapter_->FindStateOfCommand(*commandID);
        if (!state) {
            if (onReady) onReady();
            return;
        }
        stateID = state->id;
    }
    if (!commandID) {
        JumpImpl(std::move(stateID), true, true, std::move(onReady));
        return;
    }
    // Once the state is prepared, jump inside it to the command. A reset meanwhile cancelled the state's
    // batch: the caller still hears back, but the reset engine is not set playing by a stale jump.
    auto then = [commandID, onReady = std::move(onReady), resets = resetCount_] {
        Engine* engine = instance();
        if (engine && engine->resetCount_ == resets)
            engine->JumpImpl(commandID, true, true, onReady);
        else if (onReady)
            onReady();
    };
    // With updateBeforeReady false, the follow-up jump runs before the state's first step, so that
    // step already starts from the command.
    JumpImpl(std::move(stateID), true, false, std::move(then));
}

bool Engine::HasStateOrCommand(const std::string& id) {
    Engine& engine = Instance();
    // Without a chapter only the current timeline can be asked; with one, every state counts, not
    // just the one playing.
    if (!engine.chapter_) return engine.currentAnimator_->HasEvent(TimelineId(id));
    return engine.chapter_->FindState(id) || engine.chapter_->FindStateOfCommand(id);
}

// ---- Batches ------------------------------------------------------------------------------------------------

void Engine::PrepareCommands(const CommandList& commands, const Id& nextStateID, std::shared_ptr<BatchRequest> request) {
    // Set before any module is called, so IsPreparing is true and other jumps are refused from
    // here on.
    pendingRequest_ = request;
    CommandList batch = DialogueExpansion::ExpandContent(commands, nextStateID);
    request->resources = std::make_shared<ResourceSet>();
    auto timeline = std::make_shared<TimelineAnimator>();
    auto resources = request->resources;

    ForEach<IEngineModule>([&](IEngineModule& m) { Dropping([&] { m.PreloadCommands(batch, *resources); }); });

    // Resources loaded for the previous batch are taken over while the provider stays the same object.
    std::shared_ptr<ResourceSet> previous;
    const auto& provider = ResourceProvider::provider;
    // Neither side ordering before the other means the same owner, which holds even if a new
    // provider reuses an old address. The flag is needed because an empty reference and a null
    // provider would also compare equal.
    bool sameProvider = hasResourceProviderRef_ && !resourceProviderRef_.owner_before(provider) &&
                        !provider.owner_before(resourceProviderRef_);
    if (sameProvider) {
        previous = currentResources_;
        // Taken over before loading starts; the previous set itself is released only once this
        // batch completes.
        if (previous) resources->Adopt(previous, true);
    } else {
        resourceProviderRef_ = provider;
        hasResourceProviderRef_ = true;
        if (currentResources_) currentResources_->Release();
        currentResources_ = nullptr;
    }

    platform::Ref<Engine> self(this);
    resources->Load([self, request, timeline, batch = std::move(batch), previous] {
        if (Engine* engine = self.get()) {
            engine->CompleteBatch(request, timeline, batch, previous);
            return;
        }
        // The engine has gone: nothing is installed, but the caller still hears that the batch is done.
        request->resources->Release();
        if (previous) previous->Release();
        if (request->onReady) request->onReady();
    });
}

void Engine::CompleteBatch(const std::shared_ptr<BatchRequest>& request, const std::shared_ptr<TimelineAnimator>& timeline,
                           const CommandList& commands, const std::shared_ptr<ResourceSet>& previous) {
    auto resources = request->resources;
    // A cancelled request has no onPrepared: no module gets its commands and its resources are let
    // go.
    if (auto install = request->onPrepared) {
        // The start event comes first, so that it is the timeline's first entry.
        TimelineAnimator* self = timeline.get();
        // The timeline owns this event, so it is captured as a plain pointer; a shared one would
        // form a cycle and never be freed.
        timeline->AddEvent(std::nullopt, 0.0f, [self, commands, resources](float) {
            ForEach<IEngineModule>(
                [&](IEngineModule& m) { Dropping([&] { m.StartCommands(*self, commands, *resources); }); });
        });
        for (auto& command : commands) {
            if (!command) continue;
            bool accepted = false;
            ForEach<IEngineModule>([&](IEngineModule& m) {
                Dropping([&] {
                    // Every module is offered the command, even after one accepts it; a module
                    // that throws counts as not accepting.
                    if (m.Apply(*timeline, command, *resources)) accepted = true;
                });
            });
            // A marker, so that jumps and HasStateOrCommand still find the command.
            if (!accepted && !command->id.empty())
                timeline->AddEvent(TimelineId(command->id), command->startTime, TimelineCallback{});
        }
        install(timeline);
        currentResources_ = resources;
    } else {
        resources->Release();
    }
    // A cancelled batch may finish after a newer one was requested and must not clear that one.
    // Clearing comes before onReady, so a jump made from there is accepted.
    if (pendingRequest_ == request) pendingRequest_ = nullptr;
    if (previous) previous->Release();

    // The timeline's first step (length 0) runs what lies at time 0, the start event included.
    if (request->updateBeforeReady && timeline == currentAnimator_) timeline->Tick(0.0f);
    if (auto onReady = request->onReady) onReady();
    // Compared again after onReady, which may have jumped or reset and put another timeline in
    // place.
    if (!request->updateBeforeReady && timeline == currentAnimator_) timeline->Tick(0.0f);
}

// ---- Settings, auto mode, variables -------------------------------------------------------------------------

void Engine::ApplySettings(const PlaybackSettings* settings) {
    if (!settings) return;
    ForEach<ISettingsListener>([settings](ISettingsListener& m) { m.ApplySettings(*settings); });
}

void Engine::SetAutoMode(bool enabled, bool stopOnTap, bool stayOffAfterInterruption) {
    ForEach<IAutoModeModule>([&](IAutoModeModule& m) { m.SetAutoMode(enabled, stopOnTap, stayOffAfterInterruption); });
}

bool Engine::CheckCondition(const std::string& condition) { return Instance().scriptVariables_.Compare(condition); }

std::string Engine::EvalExpression(const std::string& expression) {
    return Instance().scriptVariables_.Eval(expression);
}

void Engine::ExecuteOnce(const Command* command, const std::string& statement) {
    Engine& engine = Instance();
    // A null command has no record, so its statement runs on every call.
    if (command) {
        auto& executed = engine.executedCommands_;
        auto found = executed.find(command);
        // An entry whose command has gone only shares its address with this one.
        bool ran = found != executed.end() && (!found->second.shared || !found->second.owner.expired());
        if (ran) return;
        // Empty when no shared pointer owns the command; the second value records that, and such
        // an entry then counts by address alone. Storing it before Execute means a statement that
        // throws is not tried again.
        auto owner = command->weak_from_this();
        executed[command] = {owner, !owner.expired()};
    }
    engine.scriptVariables_.Execute(statement);
}

std::string Engine::ExpandVariableTags(const std::string& text) {
    return Instance().scriptVariables_.ExpandVariableTags(text);
}

Engine::VariablesMap& Engine::EditVariables() {
    Engine& engine = Instance();
    // Marks a possible change only; Update compares the values later in the frame step, so editing
    // a variable back to its old value announces nothing.
    engine.variablesChanged_ = true;
    return engine.scriptVariables_.variables;
}

Engine::VariablesMap& Engine::GetPurchasedItems() { return Instance().scriptVariables_.purchasedItems; }

// ---- Input --------------------------------------------------------------------------------------------------

bool Engine::CursorWithinScreen(platform::Vector2 cursorPos) {
    // The far edges are outside: on a screen 1920 wide, x = 1919 counts and x = 1920 does not.
    return cursorPos.x >= 0 && cursorPos.x < platform::Screen::width() && cursorPos.y >= 0 &&
           cursorPos.y < platform::Screen::height();
}

bool Engine::IsPointerOverUIObject() {
    auto& eventSystem = EventSystem();
    // Without an event system no press counts as being over the UI.
    if (!eventSystem) return false;
    if (eventSystem(-1)) return true;
    for (auto& touch : platform::Input::touches())
        if (touch.phase == platform::TouchPhase::Began && eventSystem(touch.fingerId)) return true;
    return false;
}

bool Engine::ProcessInput() {
    // The keyboard is asked only when the pointer is not pressed, and its position skips the
    // screen and UI checks made below.
    if (!platform::Input::PointerPressed(0)) {
        auto& keyboard = Keyboard();
        std::optional<platform::Vector2> tap = keyboard ? keyboard() : std::nullopt;
        return tap && DispatchPress(*tap);
    }
    platform::Vector2 cursorPos = platform::Input::pointerPosition();
    if (!CursorWithinScreen(cursorPos) || IsPointerOverUIObject()) return false;
    return DispatchPress(cursorPos);
}

bool Engine::DispatchPress(platform::Vector2 cursorPos) {
    auto handlers = Snapshot();
    // A full pass before any delivery: one capturing module blocks the press for all, wherever it
    // stands in the list.
    for (auto& entry : handlers) {
        if (!entry->Live()) continue;
        if (auto* handler = dynamic_cast<IInputHandler*>(entry->module))
            if (handler->IsCapturingInput()) return false;
    }
    int x = ToInt32Saturated(cursorPos.x), y = ToInt32Saturated(cursorPos.y);
    int width = platform::Screen::width(), height = platform::Screen::height();
    // Handlers are asked in list order until one takes the press, so those registered with a
    // negative order come first.
    for (auto& entry : handlers) {
        if (!entry->Live()) continue;
        if (auto* handler = dynamic_cast<IInputHandler*>(entry->module))
            if (handler->OnInput(x, y, width, height)) return true;
    }
    return false;
}

void Engine::RegisterExtraInput(const ExtraInputCallback& callback) {
    // Taking out an equal callback first keeps repeated calls from listing it twice.
    UnregisterExtraInput(callback);
    RegisterModule(std::make_shared<ExtraInputModule>(callback), false, 0);
}

void Engine::UnregisterExtraInput(const ExtraInputCallback& callback) {
    RemoveFirst([&callback](const ModuleEntry& e) {
        auto* extra = dynamic_cast<ExtraInputModule*>(e.module);
        return extra && extra->onInput == callback;
    });
}

// ---- Frame step ---------------------------------------------------------------------------------------------

void Engine::Update() {
    float dt = platform::Time::deltaTime();
    // Read before the countdown, so a value of 2 covers this frame and the next.
    int32_t read = zeroStepFrames_;
    if (zeroStepFrames_ > 0) --zeroStepFrames_;  // it never needs to go below 0
    if (read >= 1) dt = 0.0f;

    if (playing_) {
        // A jump or a prepared batch may replace the current timeline during its own step: keep it alive.
        auto stepped = currentAnimator_;
        stepped->Tick(dt);
        if (currentAnimator_ != stepped) {
            auto replaced = currentAnimator_;
            // A timeline installed during the step gets its own step of length 0, so what lies at
            // its start runs in this frame.
            replaced->Tick(0.0f);
        }
    }

    if (variablesChanged_) {
        variablesChanged_ = false;
        auto& variables = scriptVariables_.variables;
        if (!CompareDict(&variables, &variablesSnapshot_)) {
            // Stored before the listeners run: one that edits variables again sets the flag anew
            // and is served in the next frame.
            variablesSnapshot_ = variables;
            // The change is announced once, so every listener hears it even when one before it throws; the
            // first failure then ends the frame's step as it would have.
            std::exception_ptr failure;
            ForEach<IVariablesListener>([&](IVariablesListener& m) {
                try {
                    m.OnVariablesChanged(variables);
                } catch (...) {
                    if (!failure) failure = std::current_exception();
                }
            });
            // Input and UpdateModule are then skipped for this frame.
            if (failure) std::rethrow_exception(failure);
        }
    }

    ProcessInput();

    // Read after the input, which may have jumped, so modules get the timeline that is current
    // now. They are updated while paused too, and dt is 0 for them during the zero-step frames.
    auto animator = currentAnimator_;
    ForEach<IEngineModule>([&](IEngineModule& m) { m.UpdateModule(*animator, dt); });
}

}  // namespace player
