#pragma once

#include <memory>

#include "platform/core/Object.h"
#include "progress/TouchEffectRaycaster.h"
#include "scene/nodes/ParticleEffect.h"

namespace player::app {

// The touch effect of the app's camera canvases: a short burst of soft sparks where each press lands.
// Shared by every canvas that plays it; made on first use.
std::shared_ptr<const ParticleEffect> TouchParticles();

// Gives the canvas object the touch effect raycaster in place of the plain one, with a hidden template of
// the burst under it (each played copy destroys itself when its burst has ended), switched on.
TouchEffectRaycaster* AddTouchEffect(platform::Object* canvasObject);

}  // namespace player::app
