#pragma once

#include <cstdint>

#include "util/Record.h"

namespace player {

// The easing curves of timeline lerps. Stored by number in commands; the numbers are the contract.
enum class Easing : int32_t {
    Linear = 0,
    QuadIn = 1,
    QuadOut = 2,
    QuadInOut = 3,
    CubicIn = 4,
    CubicOut = 5,
    CubicInOut = 6,
    ExpoIn = 7,
    ExpoOut = 8,
    ExpoInOut = 9,
    BackIn = 10,
    BackOut = 11,
    BackInOut = 12,
    SineIn = 13,
    SineOut = 14,
    SineInOut = 15,
    ElasticIn = 16,
    ElasticOut = 17,
    ElasticInOut = 18,
    BounceIn = 19,
    BounceOut = 20,
    BounceInOut = 21,
    Spring = 22,
};

// Names first as written by this player; the older "EaseInQuad" style names follow and are read too.
const EnumInfo& DescribeEnum(Easing);

// Whether the number names a curve other than Linear (1..22); every other number eases linearly.
bool IsCurvedEasing(Easing easing);

// The eased value of progress t, in single precision as stored content expects. Linear (and every number
// outside 1..22) gives t itself. The curves are not clamped; only Spring clamps its input.
float Ease(Easing easing, float t);

// The bounce used by the three bounce curves.
float BounceOut(float x);

}  // namespace player
