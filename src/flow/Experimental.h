#pragma once

#include "engine/EngineModule.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace player {

// The module of the experimental commands: `TextBoxLeftMargin` moves the dialogue text box. A behaviour of
// the player scene, in the engine's module list while enabled.
class Experimental : public platform::Behaviour, public IEngineModule {
public:
    // The layout rectangle of the dialogue text box (set when the screen is built); a plain transform is
    // moved as it is.
    platform::Ref<platform::Transform> textBoxRect;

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
