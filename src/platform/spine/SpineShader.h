#pragma once

#include <memory>

#include "platform/graphics/Shader.h"

namespace platform::spine {

// "Player/Spine": the shader of skeleton page materials. Texture × vertex colour × "_Color", blended by
// "_SrcBlend" and "_DstBlend" (One, OneMinusSrcAlpha unless set: premultiplied colour): the vertex colours
// come premultiplied from the skeleton mesh (alpha 0 for additive slots, which therefore add), and texels
// of pages in straight alpha ("_StraightAlphaInput" 1) are premultiplied first. With the keyword
// "SATURATION" the colour moves toward its luma by "_Saturation" (1 full colour, 0 grey).
//
// Two-colour tint: with a vector per vertex in "_DarkColors" (a renderer's property block; rgb, already
// premultiplied by the light colour's alpha), a texel's colour t of coverage a becomes
// t × light + (a − t) × dark: the texture's white takes the light colour, its black the dark one.
inline constexpr const char* kSpineShaderName = "Player/Spine";
inline constexpr const char* kDarkColorsProperty = "_DarkColors";

// Registers it (again) and returns it.
std::shared_ptr<Shader> RegisterSpineShader();

}  // namespace platform::spine
