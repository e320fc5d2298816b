#pragma once

#include <memory>

#include "platform/graphics/Shader.h"

namespace platform::spine {

// "Player/Spine": the shader of skeleton page materials. Texture × vertex colour × "_Color", blended as
// premultiplied colour (One, OneMinusSrcAlpha): the vertex colours come premultiplied from the skeleton
// mesh (alpha 0 for additive slots, which therefore add), and texels of pages in straight alpha
// ("_StraightAlphaInput" 1) are premultiplied first. With the keyword "SATURATION" the colour moves toward
// its luma by "_Saturation" (1 full colour, 0 grey).
inline constexpr const char* kSpineShaderName = "Player/Spine";

// Registers it (again) and returns it.
std::shared_ptr<Shader> RegisterSpineShader();

}  // namespace platform::spine
