/*
 * Maps the progress of a lerp to its eased value and ties the curve numbers to their names. Ease
 * picks a formula by number and keeps no state, so equal inputs give equal results. The in, out
 * and in-out forms of a family share constants and helpers, and the bounce forms all go through
 * BounceOut. Results may leave 0..1, as the back and elastic curves do on their way.
 */
#include "animation/Easing.h"

#include <cmath>

namespace player {

const EnumInfo& DescribeEnum(Easing) {
    static const EnumInfo info{
        "Easing",
        "Easing",  // no stored text carries the enumeration's own name
        {
            {"Linear", 0},           {"QuadIn", 1},           {"QuadOut", 2},
            {"QuadInOut", 3},        {"CubicIn", 4},          {"CubicOut", 5},
            {"CubicInOut", 6},       {"ExpoIn", 7},           {"ExpoOut", 8},
            {"ExpoInOut", 9},        {"BackIn", 10},          {"BackOut", 11},
            {"BackInOut", 12},       {"SineIn", 13},          {"SineOut", 14},
            {"SineInOut", 15},       {"ElasticIn", 16},       {"ElasticOut", 17},
            {"ElasticInOut", 18},    {"BounceIn", 19},        {"BounceOut", 20},
            {"BounceInOut", 21},     {"Spring", 22},
            // The same curves under their other spelling, accepted when an enumeration is read by name.
            {"EaseInQuad", 1},       {"EaseOutQuad", 2},      {"EaseInOutQuad", 3},
            {"EaseInCubic", 4},      {"EaseOutCubic", 5},     {"EaseInOutCubic", 6},
            {"EaseInExpo", 7},       {"EaseOutExpo", 8},      {"EaseInOutExpo", 9},
            {"EaseInBack", 10},      {"EaseOutBack", 11},     {"EaseInOutBack", 12},
            {"EaseInSine", 13},      {"EaseOutSine", 14},     {"EaseInOutSine", 15},
            {"EaseInElastic", 16},   {"EaseOutElastic", 17},  {"EaseInOutElastic", 18},
            {"EaseInBounce", 19},    {"EaseOutBounce", 20},   {"EaseInOutBounce", 21},
        },
    };
    return info;
}

namespace {

// Single-precision constants as the curves were tuned with.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kBackC1 = 1.70158f;
// This is kBackC1 + 1, which makes BackIn reach 1 at t = 1: 2.70158 - 1.70158. kBackC2 and
// kBackC2Plus1 are paired the same way, so change them together.
constexpr float kBackC3 = 2.70158f;
constexpr float kBackC2 = 2.5949094f;
constexpr float kBackC2Plus1 = 3.5949094f;
constexpr float kElasticShift = 0.075f;
constexpr float kElasticPeriod = 0.3f;

// The transcendental steps run in double and round once to float, like the engine's float maths
// library; all other arithmetic stays in float.
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Pow(float x, float y) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))); }
float Pow2(float y) { return Pow(2.0f, y); }

// The shift is a quarter of the period, so u = 0 gives a phase of -pi/2 and a sine of -1.
// ElasticOut therefore starts at -1 + 1 = 0, and ElasticIn ends at 1.
float ElasticPhase(float u) { return (u - kElasticShift) * kTwoPi / kElasticPeriod; }

}  // namespace

// Four parabolas that meet at 4/11, 8/11 and 10/11, where each touches 1; the added constants are
// the low points of the later arcs. For x = 0.5 the second arc applies: d is about -0.04545,
// giving 0.015625 + 0.75 = 0.765625.
float BounceOut(float x) {
    constexpr float k = 7.5625f;
    if (x < 0.36363637f) return k * x * x;
    if (x < 0.72727275f) {
        float d = x - 0.54545456f;
        return k * d * d + 0.75f;
    }
    if (x < 0.90909094f) {
        float d = x - 0.8181818f;
        return k * d * d + 0.9375f;
    }
    float d = x - 0.95454544f;
    return k * d * d + 0.984375f;
}

bool IsCurvedEasing(Easing easing) {
    // Compared as a number because a stored value may match no enumerator.
    auto n = static_cast<int32_t>(easing);
    return n >= 1 && n <= 22;
}

float Ease(Easing easing, float t) {
    switch (easing) {
        case Easing::QuadIn: return t * t;
        case Easing::QuadOut: return (2.0f - t) * t;
        // Both halves give 0.5 at t = 0.5, so the curve has no step there; t = 0.75 gives 2.5 *
        // 0.75 - 1 = 0.875.
        case Easing::QuadInOut: return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
        case Easing::CubicIn: return t * t * t;
        case Easing::CubicOut: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Easing::CubicInOut: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = t - 1.0f;
            return 4.0f * u * u * u + 1.0f;
        }
        // Starts at 2^-10, about 0.00098, rather than at 0; ExpoOut ends the same distance short
        // of 1.
        case Easing::ExpoIn: return Pow2(10.0f * (t - 1.0f));
        case Easing::ExpoOut: return 1.0f - Pow2(-10.0f * t);
        case Easing::ExpoInOut: {
            float a = 2.0f * t - 1.0f;
            if (t < 0.5f) return 0.5f * Pow2(10.0f * a);
            return 0.5f * (2.0f - Pow2(-10.0f * a));
        }
        case Easing::BackIn: return t * t * (kBackC3 * t - kBackC1);
        // Overshoots before settling: t = 0.5 gives u = -0.5 and a result of about 1.088.
        case Easing::BackOut: {
            float u = t - 1.0f;
            return u * u * (kBackC3 * u + kBackC1) + 1.0f;
        }
        case Easing::BackInOut: {
            float s = 2.0f * t;
            // At s = 1 this half gives 0.5 * (kBackC2Plus1 - kBackC2) = 0.5, where the other half
            // takes over.
            if (s <= 1.0f) return 0.5f * s * s * (kBackC2Plus1 * s - kBackC2);
            float a = s - 2.0f;
            return 0.5f * (a * a * (kBackC2Plus1 * a + kBackC2) + 2.0f);
        }
        case Easing::SineIn: return 1.0f - Cos(t * kPi / 2.0f);
        case Easing::SineOut: return Sin(t * kPi / 2.0f);
        case Easing::SineInOut: return -0.5f * (Cos(kPi * t) - 1.0f);
        case Easing::ElasticIn: {
            float u = t - 1.0f;
            return -Pow2(10.0f * u) * Sin(ElasticPhase(u));
        }
        case Easing::ElasticOut: return Pow2(-10.0f * t) * Sin(ElasticPhase(t)) + 1.0f;
        case Easing::ElasticInOut: {
            float u = 2.0f * t - 1.0f;
            float w = ElasticPhase(u);
            if (u < 0.0f) return -0.5f * Pow2(10.0f * u) * Sin(w);
            return 0.5f * Pow2(-10.0f * u) * Sin(w) + 1.0f;
        }
        case Easing::BounceIn: return 1.0f - BounceOut(1.0f - t);
        case Easing::BounceOut: return BounceOut(t);
        case Easing::BounceInOut:
            // The first half is BounceIn at double speed and half height: t = 0.25 gives 0.5 * (1
            // - 0.765625), about 0.117.
            if (t < 0.5f) return 0.5f * (1.0f - BounceOut(1.0f - 2.0f * t));
            return 0.5f * BounceOut(2.0f * t - 1.0f) + 0.5f;
        case Easing::Spring: {
            // The clamp keeps r from going negative: Pow with a negative base and the exponent 2.2
            // would give NaN. At s = 0 the result is 0, and at s = 1 r is 0, which leaves 1.
            float s = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            float r = 1.0f - s;
            return (1.0f + 1.2f * r) * (s + Pow(r, 2.2f) * Sin(kPi * s * (0.2f + 2.5f * s * s * s)));
        }
        case Easing::Linear:
        default: return t;
    }
}

}  // namespace player
