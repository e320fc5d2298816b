#pragma once

#include "particles/SimEffect.h"
#include "platform/core/Component.h"
#include "platform/math/GraphicsMath.h"

namespace player {

// Draws the live particles of one simulation, once per frame, from the object it is a component of.
class ParticleRenderer : public platform::Component {
public:
    // This frame's particles (positions in the object's space).
    virtual void Render(const ParticleList& particles) = 0;
    // Shows or hides the renderer's object.
    virtual void SetVisible(bool visible) = 0;
    // Tints everything it draws: the colour (alpha included) and a saturation (1 full colour, 0 grey).
    virtual void SetColor(platform::Color color, float saturation) = 0;
    // Destroys the renderer's object.
    virtual void Release() = 0;
};

}  // namespace player
