#pragma once

#include <memory>

#include "platform/graphics/Shader.h"

namespace platform::dragonbones {

inline constexpr const char* kDragonBonesShaderName = "Player/DragonBones";

// The shader armatures draw with: texture × vertex colour × "_Color", moved toward its luma by
// "_Saturation" when the keyword "SATURATION" is on (the luma and mix of the scene's ApplySaturation),
// written premultiplied for the blend One, OneMinusSrcAlpha. "_AddBlend" 1 writes no alpha, which turns
// the same draw additive. Registered on first use.
std::shared_ptr<Shader> DragonBonesShader();

}  // namespace platform::dragonbones
