#pragma once

namespace player::app {

// The scene transitions of the playback scene: the module with its four overlays on a render layer of their
// own, drawn by a camera above the 2D scene's and below the user interface's, and never by the scene-render
// camera, so that a capture of the scene never holds an overlay.
void BuildSceneTransitions();

// The timed challenges of the playback scene; their module goes first in the engine's list.
void BuildTimedChoices();

}  // namespace player::app
