#pragma once

#include <cmath>
#include <numbers>

namespace platform::spine {

// Degrees are the skeleton's unit of angle; the maths library's is the radian.
inline constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;  // radians per degree
inline constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;  // degrees per radian

// An angle difference brought into −180..180 degrees: the shortest way round.
inline float WrapDegrees(float degrees) { return degrees - 360.0f * std::round(degrees / 360.0f); }

}  // namespace platform::spine
