#pragma once

#include "platform/core/Behaviour.h"

namespace player {

// Placed in the start-up scene: starts the engine's online services when its object starts.
class ServicesStartup : public platform::Behaviour {
protected:
    void Start() override;
    void Update() override;
};

}  // namespace player
