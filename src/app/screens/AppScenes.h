#pragma once

namespace player::app {

// What the scenes are built for: the app with its server (the loading views, the story screen and the menu
// overlay), or a story folder played offline (the story screen alone).
enum class Scenes { App, Offline };

// The scenes of the build, in build order: 0 the start-up scene, then the player's own.
void RegisterScenes(Scenes mode = Scenes::App);

}  // namespace player::app
