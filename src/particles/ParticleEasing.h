#pragma once

#include <string_view>

namespace player {

// A curve of the particle effects: the value at time t of a change from b by c over duration d. Progress
// curves are called as (age, 0, 1, duration), value curves as (time, start, change, duration). Times outside
// 0..d are not clamped: the formula extrapolates.
using EasingCurve = float (*)(float t, float b, float c, float d);

// The named curves that particle effect data refers to by text ("easeInQuad", "easeOutBounce", ...): the
// classic (t, b, c, d) easing equations, every step in single precision as the effect data expects
// (sin, cos, sqrt and powers of two are rounded to float from their double value). Apart from the
// timeline's Easing, which is another table with other names.
class ParticleEasing {
public:
    // The curve of that exact name (ordinal, case-sensitive); "linear", an empty name and every unknown
    // name give the linear curve. Never fails.
    static EasingCurve ByName(std::string_view name);

    static float Linear(float t, float b, float c, float d);
};

}  // namespace player
