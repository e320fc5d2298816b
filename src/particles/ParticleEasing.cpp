/*
 * Maps elapsed time to an eased value and finds the mapping by name. In each curve t is the
 * elapsed time, b the start value, c the total change and d the duration, so t from 0 to d leads
 * from b to b + c, exactly or within rounding. The functions hold no state and do not check d,
 * which must not be 0. Back and elastic curves pass beyond the two ends on the way, so a caller
 * that needs a bounded value has to clamp it.
 */
#include "particles/ParticleEasing.h"

#include <cmath>
#include <string_view>

namespace player {

namespace {

// Written out in float, term by term, in the order the formulas read: effect data is tuned against
// exactly these roundings.
constexpr float kPi = 3.1415927f;
// Sets how far the back curves overshoot: EaseInBack dips to about -0.1 of c near t / d = 0.42.
constexpr float kBack = 1.70158f;
// Larger because EaseInOutBack halves each part; the overshoot is again about a tenth of c.
constexpr float kBackInOut = 2.5949094f;  // 1.70158 × 1.525

// The functions beyond + − × ÷ come from their double value rounded once to float, so every platform
// gives the same bits.
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
float Pow2(float x) { return static_cast<float>(std::pow(2.0, static_cast<double>(x))); }

float P2(float u) { return u * u; }
float P3(float u) { return u * u * u; }
// Multiplied from left to right; squaring P2(u) instead could round differently.
float P4(float u) { return u * u * u * u; }
float P5(float u) { return u * u * u * u * u; }

// With b = 10, c = 20 and d = 2, t = 1 gives 20 × 0.25 + 10 = 15.
float EaseInQuad(float t, float b, float c, float d) { return c * P2(t / d) + b; }
float EaseOutQuad(float t, float b, float c, float d) {
    float u = t / d;
    return -c * u * (u - 2) + b;
}
float EaseInOutQuad(float t, float b, float c, float d) {
    // In the in-out curves u runs from 0 to 2, and both formulas give b + c / 2 at u = 1, so the
    // halves join without a jump.
    float u = t / (d / 2);
    if (u < 1) return c / 2 * P2(u) + b;
    return -c / 2 * ((u - 1) * (u - 3) - 1) + b;
}

float EaseInCubic(float t, float b, float c, float d) { return c * P3(t / d) + b; }
float EaseOutCubic(float t, float b, float c, float d) {
    // Shifted to run from -1 to 0, so the cube plus 1 climbs from 0 to 1; halfway it is 0.875.
    float u = t / d - 1;
    return c * (P3(u) + 1) + b;
}
float EaseInOutCubic(float t, float b, float c, float d) {
    float u = t / (d / 2);
    if (u < 1) return c / 2 * P3(u) + b;
    return c / 2 * (P3(u - 2) + 2) + b;
}

float EaseInQuart(float t, float b, float c, float d) { return c * P4(t / d) + b; }
float EaseOutQuart(float t, float b, float c, float d) {
    float u = t / d - 1;
    // An even power loses the sign of u, hence the negated c and the -1 where the cubic and
    // quintic forms add 1.
    return -c * (P4(u) - 1) + b;
}
float EaseInOutQuart(float t, float b, float c, float d) {
    float u = t / (d / 2);
    if (u < 1) return c / 2 * P4(u) + b;
    return -c / 2 * (P4(u - 2) - 2) + b;
}

float EaseInQuint(float t, float b, float c, float d) { return c * P5(t / d) + b; }
float EaseOutQuint(float t, float b, float c, float d) {
    float u = t / d - 1;
    return c * (P5(u) + 1) + b;
}
float EaseInOutQuint(float t, float b, float c, float d) {
    float u = t / (d / 2);
    if (u < 1) return c / 2 * P5(u) + b;
    return c / 2 * (P5(u - 2) + 2) + b;
}

// A quarter of a cosine wave: the cosine falls from 1 to about 0, taking the result from b to b +
// c.
float EaseInSine(float t, float b, float c, float d) { return -c * Cos(t / d * kPi / 2) + c + b; }
float EaseOutSine(float t, float b, float c, float d) { return c * Sin(t / d * kPi / 2) + b; }
float EaseInOutSine(float t, float b, float c, float d) { return -c / 2 * (Cos(kPi * t / d) - 1) + b; }

float EaseInExpo(float t, float b, float c, float d) {
    // The power is 1/1024 at t = 0, not 0, so without this test the curve would start at b + c /
    // 1024.
    if (t == 0) return b;
    return c * Pow2(10 * (t / d - 1)) + b;
}
float EaseOutExpo(float t, float b, float c, float d) {
    // The same gap at the other end: the formula alone would stop c / 1024 short.
    if (t == d) return b + c;
    return c * (1 - Pow2(-10 * t / d)) + b;
}
float EaseInOutExpo(float t, float b, float c, float d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    float u = t / (d / 2);
    if (u < 1) return c / 2 * Pow2(10 * (u - 1)) + b;
    return c / 2 * (2 - Pow2(-10 * (u - 1))) + b;
}

// Needs t within 0..d: past d the value under the root is negative and the result is not a number.
float EaseInCirc(float t, float b, float c, float d) { return -c * (Sqrt(1 - P2(t / d)) - 1) + b; }
float EaseOutCirc(float t, float b, float c, float d) {
    float u = t / d - 1;
    return c * Sqrt(1 - P2(u)) + b;
}
float EaseInOutCirc(float t, float b, float c, float d) {
    float u = t / (d / 2);
    if (u < 1) return -c / 2 * (Sqrt(1 - P2(u)) - 1) + b;
    return c / 2 * (Sqrt(1 - P2(u - 2)) + 1) + b;
}

float EaseInElastic(float t, float b, float c, float d) {
    if (t == 0) return b;
    if (t / d == 1) return b + c;
    // p is the length of one swing and s a quarter of it. That shift makes the sine -1 at u = 0,
    // so the formula reaches b + c at the end.
    float p = 0.3f * d, s = p / 4, u = t / d - 1;
    return -(c * Pow2(10 * u) * Sin((u * d - s) * 2 * kPi / p)) + b;
}
float EaseOutElastic(float t, float b, float c, float d) {
    if (t == 0) return b;
    if (t / d == 1) return b + c;
    float p = 0.3f * d, s = p / 4;
    // The sine is -1 at t = 0 here, cancelling the added c, and the swings then shrink around b +
    // c.
    return c * Pow2(-10 * t / d) * Sin((t - s) * 2 * kPi / p) + c + b;
}
float EaseInOutElastic(float t, float b, float c, float d) {
    if (t == 0) return b;
    float u = t / (d / 2);
    if (u == 2) return b + c;
    // v is 0 at the middle, where the sine is -1 and both formulas below give b + c / 2.
    float p = 0.45f * d, s = p / 4, v = u - 1;
    if (u < 1) return -0.5f * c * Pow2(10 * v) * Sin((v * d - s) * 2 * kPi / p) + b;
    return 0.5f * c * Pow2(-10 * v) * Sin((v * d - s) * 2 * kPi / p) + c + b;
}

float EaseInBack(float t, float b, float c, float d) {
    float u = t / d;
    return c * P2(u) * ((kBack + 1) * u - kBack) + b;
}
float EaseOutBack(float t, float b, float c, float d) {
    float u = t / d - 1;
    return c * (P2(u) * ((kBack + 1) * u + kBack) + 1) + b;
}
float EaseInOutBack(float t, float b, float c, float d) {
    constexpr float s = kBackInOut;
    float u = t / (d / 2);
    if (u < 1) return c / 2 * (P2(u) * ((s + 1) * u - s)) + b;
    float w = u - 2;
    return c / 2 * (P2(w) * ((s + 1) * w + s) + 2) + b;
}

float EaseOutBounce(float t, float b, float c, float d) {
    float u = t / d;
    // Four parabolas of the same steepness, each meeting the next at the full value. The last
    // three dip to 0.75, 0.9375 and 0.984375 of c, each a quarter as deep as the one before.
    if (u < 0.36363637f) return c * 7.5625f * P2(u) + b;
    if (u < 0.72727275f) {
        float w = u - 0.54545456f;
        return c * (7.5625f * P2(w) + 0.75f) + b;
    }
    if (u < 0.90909094f) {
        float w = u - 0.8181818f;
        return c * (7.5625f * P2(w) + 0.9375f) + b;
    }
    float w = u - 0.95454544f;
    return c * (7.5625f * P2(w) + 0.984375f) + b;
}
// The out curve run backwards in time and taken from c; b is passed as 0 and added once at the
// end.
float EaseInBounce(float t, float b, float c, float d) { return c - EaseOutBounce(d - t, 0, c, d) + b; }
float EaseInOutBounce(float t, float b, float c, float d) {
    // Each half runs a whole bounce at double speed and half height; at t = d / 2 both give b + c
    // / 2.
    if (t < d / 2) return EaseInBounce(2 * t, 0, c, d) * 0.5f + b;
    return EaseOutBounce(2 * t - d, 0, c, d) * 0.5f + c * 0.5f + b;
}

// The names view string literals, which live as long as the program, so no row can dangle.
struct Named {
    std::string_view name;
    EasingCurve curve;
};

constexpr Named kCurves[] = {
    {"linear", ParticleEasing::Linear},
    {"easeInQuad", EaseInQuad},
    {"easeOutQuad", EaseOutQuad},
    {"easeInOutQuad", EaseInOutQuad},
    {"easeInCubic", EaseInCubic},
    {"easeOutCubic", EaseOutCubic},
    {"easeInOutCubic", EaseInOutCubic},
    {"easeInQuart", EaseInQuart},
    {"easeOutQuart", EaseOutQuart},
    {"easeInOutQuart", EaseInOutQuart},
    {"easeInQuint", EaseInQuint},
    {"easeOutQuint", EaseOutQuint},
    {"easeInOutQuint", EaseInOutQuint},
    {"easeInSine", EaseInSine},
    {"easeOutSine", EaseOutSine},
    {"easeInOutSine", EaseInOutSine},
    {"easeInExpo", EaseInExpo},
    {"easeOutExpo", EaseOutExpo},
    {"easeInOutExpo", EaseInOutExpo},
    {"easeInCirc", EaseInCirc},
    {"easeOutCirc", EaseOutCirc},
    {"easeInOutCirc", EaseInOutCirc},
    {"easeInElastic", EaseInElastic},
    {"easeOutElastic", EaseOutElastic},
    {"easeInOutElastic", EaseInOutElastic},
    {"easeInBack", EaseInBack},
    {"easeOutBack", EaseOutBack},
    {"easeInOutBack", EaseInOutBack},
    {"easeOutBounce", EaseOutBounce},
    {"easeInBounce", EaseInBounce},
    {"easeInOutBounce", EaseInOutBounce},
};

}  // namespace

// Multiplies before dividing; c * (t / d) could round differently.
float ParticleEasing::Linear(float t, float b, float c, float d) { return c * t / d + b; }

// Matches the exact spelling, case included. An empty or unknown name gets Linear, so callers
// always receive a callable curve but cannot tell a misspelt name from "linear".
EasingCurve ParticleEasing::ByName(std::string_view name) {
    for (const Named& n : kCurves)
        if (n.name == name) return n.curve;
    return Linear;
}

}  // namespace player
