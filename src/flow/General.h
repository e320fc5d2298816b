#pragma once

#include "engine/EngineModule.h"
#include "platform/core/Behaviour.h"

namespace player {

// The flow-control module: `Jump`, `Expression` and `Condition`. At a command's start time, while the engine
// is playing (not paused, not preparing), it jumps, runs the statement once, or tests the condition and
// jumps to one of two targets; after a jump or a condition the timeline segment ends, so playback halts
// there until the jump lands. A behaviour of the player scene, in the engine's module list while enabled.
class General : public platform::Behaviour, public IEngineModule {
public:
    void SetModuleActive(bool active) override;
    void PreloadCommands(const CommandList&, ResourceRequests&) override {}
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override;
    void StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) override {}
    void UpdateModule(TimelineAnimator&, float) override {}

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace player
