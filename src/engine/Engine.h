#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "animation/Command.h"
#include "animation/TimelineAnimator.h"
#include "engine/Chapter.h"
#include "engine/EngineModule.h"
#include "engine/ExtraCommandModule.h"
#include "engine/ExtraInputModule.h"
#include "engine/ScriptVariables.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector.h"

namespace player {

class ResourceSet;
class ResourceProvider;

// One preparation of a batch of commands, owned by the engine while it is pending.
struct BatchRequest {
    // Installs the prepared timeline; empty once the batch is cancelled.
    std::function<void(const std::shared_ptr<TimelineAnimator>& timeline)> onPrepared;
    // Runs when the preparation has finished, also for a cancelled batch.
    std::function<void()> onReady;
    std::shared_ptr<ResourceSet> resources;
    // Whether the zero-length first step of the timeline runs before onReady (true) or after it.
    bool updateBeforeReady = false;
};

// The centre of story playback: one behaviour of the player scene that owns the timeline being played, the
// story variables and the chapter. It prepares one state of the chapter at a time as a batch (every module
// registers its resources, the batch loads, every module schedules its share on a fresh timeline) and then
// plays that timeline frame by frame, routing input, settings and variable changes to the modules.
//
// Everything else reaches it through the static operations, which act on the single instance (they throw
// Error when no engine object exists). Main thread only. Callbacks given to SetChapter, Load and Jump may run
// before the call returns (when nothing has to be loaded).
//
// Ids: an empty state or command id is taken as no id, as stored ids read null and empty alike.
class Engine : public platform::Behaviour {
public:
    using Id = std::optional<std::string>;
    using VariablesMap = ScriptVariables::Map;

    Engine();
    ~Engine() override;

    // The engine object: the first one made, until it is destroyed. Null when there is none.
    static Engine* instance();

    // ---- Module list (class-level: it exists before any engine object and outlives it) ----
    // At most one module per exact class T (derived classes are other classes). An existing one stays
    // (replace false) or is removed (replace true); the new module goes to the front for a negative order,
    // to the end otherwise. Ignored while the list is frozen (the engine is switched off). The list refers
    // to the module; the module's owner keeps it alive and unregisters it before it goes. A module that is
    // a component of a scene object leaves the list once destroyed, also while the list is frozen.
    template <class T>
    static void RegisterModule(T* module, bool replace, int order);
    // The same for a module the list keeps alive until it is removed.
    template <class T>
    static void RegisterModule(std::shared_ptr<T> module, bool replace, int order);
    // Removes the first occurrence of the module; ignored while the list is frozen.
    template <class T>
    static void UnregisterModule(T* module);
    static std::vector<IEngineModule*> Modules();  // the list, in order
    static bool modulesFrozen();

    // Equal when both are the same map, or both present with the same count and every key of a in b with an
    // equal value; key order does not matter.
    template <class Map>
    static bool CompareDict(const Map* a, const Map* b);

    // ---- Switching, resetting, pausing ----
    // Switches the frame step and every module; the module list stays frozen while the engine is off.
    static void SetEngineActive(bool active);
    // Modules told to clear themselves, the batch being prepared cancelled, no chapter, no story variables
    // (purchased items stay), a stopped empty timeline; then an empty batch is prepared.
    static void Reset();
    static bool IsPreparing();
    static bool IsPlaying();  // playing and not preparing
    static bool IsPaused();
    static void SetPaused(bool paused);
    // While playing: the timeline moved to the end of its current span; whether it moved forward.
    static bool SkipToEnd();

    // ---- Chapters, jumps and loads ----
    // Gives id-less choices their ids, resets, makes the chapter current, then calls onReady. Nothing of it
    // is prepared until Load or Jump.
    static void SetChapter(std::shared_ptr<Chapter> chapter, std::function<void()> onReady);
    static const std::shared_ptr<Chapter>& chapter();
    // Prepares the state with this id (none: the first), or, when no state has it, moves the current batch's
    // timeline to the event of that command id. During a preparation only onReady runs.
    static void Jump(Id stateID, bool playing, std::function<void()> onReady);
    // Resets the modules, then plays from a state (and a command inside it); a command id alone plays the
    // state holding it from that command. During a preparation, or without a chapter, only onReady runs
    // (after the modules' reset in the latter case).
    static void Load(Id stateID, Id commandID, std::function<void()> onReady);
    // A state id loads that state; anything else is taken as a command id.
    static void Load(Id id, std::function<void()> onReady);
    // With a chapter: a state or a command of some state has this id. Without: the current timeline has an
    // event under it.
    static bool HasStateOrCommand(const std::string& id);

    // ---- Settings, auto mode, variables ----
    // Every ISettingsListener, in list order; null reaches nobody.
    static void ApplySettings(const PlaybackSettings* settings);
    // Every dialogue module (IAutoModeModule) in the list.
    static void SetAutoMode(bool enabled, bool stopOnTap, bool stayOffAfterInterruption);
    static bool CheckCondition(const std::string& condition);
    static std::string EvalExpression(const std::string& expression);
    // Runs the statement unless this command's statement already ran since the last prepared jump (a null
    // command runs it every time). Does not mark the variables as changed.
    static void ExecuteOnce(const Command* command, const std::string& statement);
    static std::string ExpandVariableTags(const std::string& text);
    // The live story variables, marked for the next frame's change check.
    static VariablesMap& EditVariables();
    static VariablesMap& GetPurchasedItems();

    // ---- Input ----
    // A new press of the primary pointer inside the screen and not over a control, or else the keyboard's
    // tap, offered to the input handlers in list order unless one captures input; whether one consumed it.
    // Step 5 of the frame.
    static bool ProcessInput();
    // A press at a screen position (pixels, origin bottom-left) offered to the input handlers as a new
    // press is, unless one captures input; whether one consumed it. For other inputs bound to a tap on
    // the story (a key), which no control stands under.
    static bool DispatchPress(platform::Vector2 position);
    static bool CursorWithinScreen(platform::Vector2 cursorPos);
    static bool IsPointerOverUIObject();
    // The user interface's event system, answering whether a pointer is over a control: pointer id -1 is
    // the default pointer, others are touch finger ids. Installed by the UI layer; none means no controls.
    using PointerOverUI = std::function<bool(int pointerId)>;
    static void SetEventSystem(PointerOverUI pointerOverUI);
    // The keyboard's tap on the story this frame (Space, or Return with no dialog to press), where it lands,
    // or nothing; asked when no pointer was pressed. Installed by the UI layer; none means no keyboard.
    using KeyboardTap = std::function<std::optional<platform::Vector2>()>;
    static void SetKeyboardTap(KeyboardTap keyboardTap);
    // A handler behind all others, until unregistered. An equal callback is never registered twice; while
    // another extra handler is registered, or the list is frozen, the new one is not added.
    static void RegisterExtraInput(const ExtraInputCallback& callback);
    // Removes the first extra handler with an equal callback, frozen list or not.
    static void UnregisterExtraInput(const ExtraInputCallback& callback);

    // Handling for a further command class without a module class: replaces the earlier ExtraCommandModule
    // of T (removed even while the list is frozen) by one with these callbacks, appended to the list.
    template <class T>
    static void RegisterExtraCommand(typename ExtraCommandModule<T>::Callback onPrepare,
                                     typename ExtraCommandModule<T>::Callback onApply);

    // ---- State, for modules and tests ----
    const std::shared_ptr<TimelineAnimator>& currentAnimator() const { return currentAnimator_; }
    const std::shared_ptr<TimelineAnimator>& baseAnimator() const { return baseAnimator_; }
    const std::shared_ptr<ResourceSet>& currentResources() const { return currentResources_; }
    bool playing() const { return playing_; }
    int32_t zeroStepFrames() const { return zeroStepFrames_; }
    ScriptVariables& scriptVariables() { return scriptVariables_; }

    // Tests: no engine instance (and no condition check for the timeline), an empty unfrozen module list, no
    // event system.
    static void ResetForTests();

protected:
    void Update() override;  // the frame step

private:
    struct ModuleEntry {
        IEngineModule* module = nullptr;
        std::shared_ptr<IEngineModule> owned;  // set when the list keeps the module alive
        // Set for a module that is a component of a scene object. Destroyed while the list is frozen, it
        // cannot unregister; it reads as null from then on and leaves the list.
        std::optional<platform::Ref<platform::Component>> component;
        std::type_index type = typeid(void);   // the module's exact run-time class
        bool registered = true;                // cleared on removal, so running walks skip it

        bool Live() const { return registered && (!component || component->get()); }
    };
    using ModuleList = std::vector<std::shared_ptr<ModuleEntry>>;

    static ModuleList& ModuleEntries();
    static bool& Frozen();
    static PointerOverUI& EventSystem();
    static KeyboardTap& Keyboard();
    static Engine& Instance();  // throws Error when there is none
    // A copy of the list for a walk: modules removed meanwhile are skipped, modules added are not visited.
    static ModuleList Snapshot();
    template <class Interface, class Fn>
    static void ForEach(Fn&& fn);

    static void AddModule(IEngineModule* module, std::shared_ptr<IEngineModule> owned,
                          std::optional<platform::Ref<platform::Component>> component, std::type_index type,
                          bool replace, int order);
    // Drops the entries of modules that have been destroyed.
    static void Prune();
    static void RemoveModule(const IEngineModule* module);
    static void RemoveFirst(const std::function<bool(const ModuleEntry&)>& match);

    // Steps of Reset, Jump and Load on the instance.
    void ResetImpl();
    void JumpImpl(Id stateID, bool playing, bool updateBeforeReady, std::function<void()> onReady);
    void LoadImpl(Id stateID, Id commandID, std::function<void()> onReady);
    void PrepareCommands(const CommandList& commands, const Id& nextStateID, std::shared_ptr<BatchRequest> request);
    void CompleteBatch(const std::shared_ptr<BatchRequest>& request, const std::shared_ptr<TimelineAnimator>& timeline,
                       const CommandList& commands, const std::shared_ptr<ResourceSet>& previous);
    void NotifyReset();
    static void AssignChoiceIds(Chapter& chapter);

    std::shared_ptr<TimelineAnimator> currentAnimator_;
    std::shared_ptr<TimelineAnimator> baseAnimator_;
    std::shared_ptr<BatchRequest> pendingRequest_;
    std::shared_ptr<ResourceSet> currentResources_;
    std::weak_ptr<ResourceProvider> resourceProviderRef_;
    bool hasResourceProviderRef_ = false;  // told apart from a reference to a provider that has gone
    std::shared_ptr<Chapter> chapter_;
    bool playing_ = false;
    // Commands whose statement ran since the last prepared jump, by identity. The weak owner tells a command
    // that has gone from a new one at the same address.
    struct Executed {
        std::weak_ptr<const Command> owner;
        bool shared = false;
    };
    std::unordered_map<const Command*, Executed> executedCommands_;
    ScriptVariables scriptVariables_;
    VariablesMap variablesSnapshot_;
    bool variablesChanged_ = false;
    int32_t zeroStepFrames_ = 0;
    uint64_t resetCount_ = 0;  // resets so far; a load's jump to its command is dropped after one

    static platform::Ref<Engine> instance_;
};

// ---- templates ----------------------------------------------------------------------------------------------

template <class T>
void Engine::RegisterModule(T* module, bool replace, int order) {
    static_assert(std::is_base_of_v<IEngineModule, T>, "modules implement IEngineModule");
    if (!module) return;
    std::optional<platform::Ref<platform::Component>> component;
    if constexpr (std::is_base_of_v<platform::Component, T>) component.emplace(static_cast<platform::Component*>(module));
    AddModule(module, nullptr, std::move(component), typeid(T), replace, order);
}

template <class T>
void Engine::RegisterModule(std::shared_ptr<T> module, bool replace, int order) {
    static_assert(std::is_base_of_v<IEngineModule, T>, "modules implement IEngineModule");
    if (!module) return;
    IEngineModule* raw = module.get();
    AddModule(raw, std::move(module), std::nullopt, typeid(T), replace, order);
}

template <class T>
void Engine::UnregisterModule(T* module) {
    if (Frozen() || !module) return;
    RemoveModule(static_cast<const IEngineModule*>(module));
}

template <class Map>
bool Engine::CompareDict(const Map* a, const Map* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->size() != b->size()) return false;
    for (auto& [key, value] : *a) {
        auto it = b->find(key);
        if (it == b->end() || !(it->second == value)) return false;
    }
    return true;
}

template <class T>
void Engine::RegisterExtraCommand(typename ExtraCommandModule<T>::Callback onPrepare,
                                  typename ExtraCommandModule<T>::Callback onApply) {
    RemoveFirst([](const ModuleEntry& e) { return e.type == typeid(ExtraCommandModule<T>); });
    RegisterModule(std::make_shared<ExtraCommandModule<T>>(std::move(onPrepare), std::move(onApply)), false, 0);
}

}  // namespace player
