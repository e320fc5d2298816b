#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/Command.h"
#include "animation/TimelineAnimator.h"
#include "util/OrderedMap.h"

namespace platform {
class RenderTexture;
class Transform;
}  // namespace platform

namespace player {

class PlaybackSettings;
class ResourceRequests;
class ResourceLookup;

// The contract between the engine and every playback module. The engine keeps one ordered list of modules
// and calls them in list order; at each call site it tests every module for the optional interface it
// needs, so a module opts in to settings, variables, input or reset notices by implementing it.
//
// Exceptions: the engine drops those of PreloadCommands, Apply and StartCommands (one module's failure does
// not stop the batch); those of UpdateModule end the frame's step; those of SetModuleActive reach the
// caller of Engine::SetEngineActive.
class IEngineModule {
public:
    virtual ~IEngineModule() = default;

    // The engine was switched on or off (after the engine object itself). Modules show or hide their
    // objects; registration changes they make meanwhile are ignored, so they keep their places.
    virtual void SetModuleActive(bool active) = 0;
    // Once per batch, before anything of it loads: register every resource later Apply calls will read.
    virtual void PreloadCommands(const CommandList& commands, ResourceRequests& requests) = 0;
    // Once per command of a loaded batch, on every module whatever the others answered: schedule the
    // command's effect on the animator and answer whether this module handles it.
    virtual bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command,
                       ResourceLookup& resources) = 0;
    // From the batch's start event: twice per prepared batch (when the timeline moves to its start and in
    // its first step, with the same arguments), once after an engine reset (with no commands). The second
    // call is a repeat.
    virtual void StartCommands(TimelineAnimator& animator, const CommandList& commands,
                               ResourceLookup& resources) = 0;
    // Every frame, after the timeline step and input; dt is 0 during the two frames after a jump.
    virtual void UpdateModule(TimelineAnimator& animator, float dt) = 0;
};

class ISettingsListener {
public:
    virtual ~ISettingsListener() = default;
    virtual void ApplySettings(const PlaybackSettings& settings) = 0;
};

class IVariablesListener {
public:
    virtual ~IVariablesListener() = default;
    // The engine's live map, not a copy: read it, do not keep it as a snapshot.
    virtual void OnVariablesChanged(const OrderedMap<std::string, std::string>& variables) = 0;
};

class IInputHandler {
public:
    virtual ~IInputHandler() = default;
    // Asked of every handler before a press is dispatched; any true drops the press for everyone.
    virtual bool IsCapturingInput() = 0;
    // A press in screen pixels (origin bottom-left, truncated); true consumes it.
    virtual bool OnInput(int x, int y, int screenWidth, int screenHeight) = 0;
};

class IEngineResetListener {
public:
    virtual ~IEngineResetListener() = default;
    // At the start of an engine reset and of every Load that is not refused.
    virtual void OnEngineReset() = 0;
};

class IRenderView {
public:
    virtual ~IRenderView() = default;
    virtual int GetRenderDepth() = 0;
    // Draws the view once into the target; a null target does nothing.
    virtual void SetRenderTarget(platform::RenderTexture* target) = 0;
    virtual void SetVisible(bool visible) = 0;
};

class IModulePrototype {
public:
    virtual ~IModulePrototype() = default;
    virtual IEngineModule* CreateInstance(platform::Transform* parent) = 0;
};

// The base of the snapshots that stateful modules hand out.
class ModuleState {
public:
    virtual ~ModuleState() = default;
};

class IStatefulModule {
public:
    virtual ~IStatefulModule() = default;
    virtual std::shared_ptr<ModuleState> SaveState() = 0;
    virtual void RestoreState(const std::shared_ptr<ModuleState>& state) = 0;
};

// The auto-advance switch of the dialogue module, which Engine::SetAutoMode reaches through this interface:
// set auto mode (telling the view only when it changes), then the two pacing flags.
class IAutoModeModule {
public:
    virtual ~IAutoModeModule() = default;
    virtual void SetAutoMode(bool enabled, bool stopOnTap, bool stayOffAfterInterruption) = 0;
};

}  // namespace player
