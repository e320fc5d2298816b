#pragma once

namespace player::app {

// The scenes of the build, in build order: 0 the start-up scene, then the player's own.
void RegisterScenes();

}  // namespace player::app
