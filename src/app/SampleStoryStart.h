#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace player::app {

// Plays the sample story until the app services do it: reads the drama, then for its first chapter the scene
// description (canvas, layers, descriptions) and the chapter, and starts playing. What the app services'
// play flow will do once they exist.
class SampleStoryStart : public platform::Behaviour {
public:
    // The folder the story is read from; empty: the sample story shipped with the player, "sample-story" in
    // its data folder (platform::Paths::ApplicationDataPath).
    static std::string storyDir;

protected:
    void Start() override;
};

}  // namespace player::app
