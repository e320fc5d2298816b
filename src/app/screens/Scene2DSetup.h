#pragma once

namespace player::app {

// The 2D scene of the playback scene: the scene module on its object with its root, the main camera, the
// imposter camera (on a render layer of its own) and the scene-render camera, and the node kinds.
void BuildScene2D();

// The render layer only the imposter camera draws.
inline constexpr int kImposterRenderLayer = 30;
// The render layer only the DragonBones hit-test camera draws: an armature moves there for one pixel.
inline constexpr int kDragonBonesHitTestLayer = 28;
// The render layer of the scene transitions' overlays, which only their own camera draws, after the
// scene's (depth 0) and before the user interface's.
inline constexpr int kTransitionOverlayLayer = 29;
inline constexpr float kTransitionCameraDepth = 10;

}  // namespace player::app
