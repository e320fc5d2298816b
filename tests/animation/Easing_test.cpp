/*
 * Compares Ease with a second implementation of the same curves, run as a Python script, and then
 * checks properties that can be worked out by hand. The first test writes every pair of curve
 * number and time to the script's input and reads back the bits of each result. The others cover
 * the ends of the curves, input outside 0 to 1, unknown curve numbers and the reading of names. A
 * Python interpreter must be available for the first test.
 */
#include "animation/Easing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <sstream>

#include "support/TestSupport.h"
#include "util/Numbers.h"

namespace player {
namespace {

// The curves written out again by an independent hand in Python, every operation rounded to single
// precision through ctypes.c_float (the maths functions in double, rounded once, as the engine's float
// maths does). Reads "easing t" lines and prints the value's bits.
const char* kPeer = R"PY(
import math, struct, sys
from ctypes import c_float
def F(x): return c_float(x).value
def sin(x): return F(math.sin(x))
def cos(x): return F(math.cos(x))
def pw(x, y): return F(math.pow(x, y))
PI = F(3.1415927); TWO_PI = F(6.2831855)
C1 = F(1.70158); C3 = F(2.70158); C2 = F(2.5949094); C2P1 = F(3.5949094)
def bounce(x):
    k = F(7.5625)
    if x < F(0.36363637): return F(F(k * x) * x)
    if x < F(0.72727275): d = F(x - F(0.54545456)); return F(F(F(k * d) * d) + 0.75)
    if x < F(0.90909094): d = F(x - F(0.8181818)); return F(F(F(k * d) * d) + 0.9375)
    d = F(x - F(0.95454544)); return F(F(F(k * d) * d) + 0.984375)
def phase(u): return F(F(F(u - F(0.075)) * TWO_PI) / F(0.3))
def ease(e, t):
    if e == 1: return F(t * t)
    if e == 2: return F(F(2 - t) * t)
    if e == 3: return F(F(2 * t) * t) if t < 0.5 else F(F(F(4 - F(2 * t)) * t) - 1)
    if e == 4: return F(F(t * t) * t)
    if e == 5: u = F(t - 1); return F(F(F(u * u) * u) + 1)
    if e == 6:
        if t < 0.5: return F(F(F(4 * t) * t) * t)
        u = F(t - 1); return F(F(F(F(4 * u) * u) * u) + 1)
    if e == 7: return pw(2, F(10 * F(t - 1)))
    if e == 8: return F(1 - pw(2, F(-10 * t)))
    if e == 9:
        a = F(F(2 * t) - 1)
        return F(0.5 * pw(2, F(10 * a))) if t < 0.5 else F(0.5 * F(2 - pw(2, F(-10 * a))))
    if e == 10: return F(F(t * t) * F(F(C3 * t) - C1))
    if e == 11: u = F(t - 1); return F(F(F(u * u) * F(F(C3 * u) + C1)) + 1)
    if e == 12:
        s = F(2 * t)
        if s <= 1: return F(F(F(0.5 * s) * s) * F(F(C2P1 * s) - C2))
        a = F(s - 2); return F(0.5 * F(F(F(a * a) * F(F(C2P1 * a) + C2)) + 2))
    if e == 13: return F(1 - cos(F(F(t * PI) / 2)))
    if e == 14: return sin(F(F(t * PI) / 2))
    if e == 15: return F(-0.5 * F(cos(F(PI * t)) - 1))
    if e == 16: u = F(t - 1); return F(-pw(2, F(10 * u)) * sin(phase(u)))
    if e == 17: return F(F(pw(2, F(-10 * t)) * sin(phase(t))) + 1)
    if e == 18:
        u = F(F(2 * t) - 1); w = phase(u)
        if u < 0: return F(F(-0.5 * pw(2, F(10 * u))) * sin(w))
        return F(F(F(0.5 * pw(2, F(-10 * u))) * sin(w)) + 1)
    if e == 19: return F(1 - bounce(F(1 - t)))
    if e == 20: return bounce(t)
    if e == 21:
        if t < 0.5: return F(0.5 * F(1 - bounce(F(1 - F(2 * t)))))
        return F(F(0.5 * bounce(F(F(2 * t) - 1))) + 0.5)
    if e == 22:
        s = min(max(t, 0.0), 1.0); r = F(1 - s)
        inner = F(F(0.2) + F(F(F(F(2.5) * s) * s) * s))
        return F(F(1 + F(F(1.2) * r)) * F(s + F(pw(r, F(2.2)) * sin(F(F(PI * s) * inner)))))
    return t
for line in sys.stdin:
    e, t = line.split()
    v = ease(int(e), F(float(t)))
    print(e, t, struct.unpack('<I', struct.pack('<f', v))[0])
)PY";

TEST(Easing, EveryCurveMatchesASinglePrecisionPeer) {
    std::vector<float> ts = {0.0f, 0.25f, 0.5f, 1.0f};
    // The offset moves the samples off exact multiples of 1/64, so the arithmetic has to round and
    // a different order of operations can show. The last sample is 63/64 + 0.001, about 0.985,
    // still below 1.
    for (int i = 1; i < 64; ++i) ts.push_back(static_cast<float>(i) / 64.0f + 0.001f);
    std::ostringstream in;
    for (int e = 0; e <= 22; ++e)
        for (float t : ts) in << e << ' ' << FormatFloat(t) << '\n';
    auto result = testsupport::Run({testsupport::kPython, "-c", kPeer}, in.str());
    ASSERT_EQ(result.exitCode, 0) << result.out;
    std::istringstream out(result.out);
    int e = 0, lines = 0;
    std::string tText;
    uint32_t bits = 0;
    while (out >> e >> tText >> bits) {
        // The script echoes the time as the text it was given, and both sides parse that same
        // text, so they start from the same float.
        float t = *ParseFloat(tText);
        float ours = Ease(static_cast<Easing>(e), t);
        // Comparing bits allows no tolerance and even tells -0 from 0.
        EXPECT_EQ(std::bit_cast<uint32_t>(ours), bits)
            << "easing " << e << " at " << tText << ": ours " << ours << ", peer " << std::bit_cast<float>(bits);
        ++lines;
    }
    // The loop above ends quietly at the first line it cannot read, so this count is what catches
    // short output: 23 curves at 67 times make 1541 lines.
    EXPECT_EQ(lines, 23 * static_cast<int>(ts.size()));
}

TEST(Easing, EndsOfTheCurves) {
    // The exponential curves never reach their far end: ExpoIn at 0 is 2^(10 * (0 - 1)) = 2^-10.
    // Powers of two are exact in a float, so these ends can be compared with EXPECT_EQ.
    const float kMissOne = std::ldexp(1.0f, -10);
    // The elastic ends miss by about 2^-11 (2^-12 for the in-out curve), within the rounding of the phase.
    const float kElasticMiss = std::ldexp(1.0f, -11) * 1.0001f;
    for (int e = 0; e <= 22; ++e) {
        auto easing = static_cast<Easing>(e);
        float at0 = Ease(easing, 0.0f), at1 = Ease(easing, 1.0f);
        switch (easing) {
            case Easing::ExpoIn: EXPECT_EQ(at0, kMissOne); EXPECT_EQ(at1, 1.0f); break;
            case Easing::ExpoOut: EXPECT_EQ(at0, 0.0f); EXPECT_EQ(at1, 1.0f - kMissOne); break;
            case Easing::ExpoInOut: EXPECT_EQ(at0, 0.5f * kMissOne); EXPECT_EQ(at1, 1.0f - 0.5f * kMissOne); break;
            // At 0 the phase is -1.075 / 0.3, about -3.583 turns, whose sine is 0.5, so the curve
            // gives -2^-10 * 0.5 = -2^-11. At 1 the phase is a quarter turn back, whose sine of -1
            // gives exactly 1.
            case Easing::ElasticIn: EXPECT_LE(std::fabs(at0), kElasticMiss); EXPECT_EQ(at1, 1.0f); break;
            case Easing::ElasticOut: EXPECT_EQ(at0, 0.0f); EXPECT_LE(std::fabs(at1 - 1.0f), kElasticMiss); break;
            // Each half is scaled by 0.5, which halves the miss as well.
            case Easing::ElasticInOut:
                EXPECT_LE(std::fabs(at0), kElasticMiss / 2);
                EXPECT_LE(std::fabs(at1 - 1.0f), kElasticMiss / 2);
                break;
            default:
                // EXPECT_FLOAT_EQ allows 4 units in the last place; around 0 that is so little
                // that the start must be practically exact.
                EXPECT_FLOAT_EQ(at0, 0.0f) << e;
                EXPECT_FLOAT_EQ(at1, 1.0f) << e;
        }
    }
    // Unknown numbers are linear; Spring alone clamps its input; the back curves overshoot.
    for (int e : {-1, 23, 1000}) EXPECT_EQ(Ease(static_cast<Easing>(e), 0.3f), 0.3f);
    // 23 is the first number past Spring, the last curve.
    EXPECT_FALSE(IsCurvedEasing(static_cast<Easing>(23)));
    EXPECT_FALSE(IsCurvedEasing(Easing::Linear));
    EXPECT_TRUE(IsCurvedEasing(Easing::Spring));
    EXPECT_EQ(Ease(Easing::Spring, 1.5f), Ease(Easing::Spring, 1.0f));
    // No clamping here: 2 * 2 = 4.
    EXPECT_EQ(Ease(Easing::QuadIn, 2.0f), 4.0f);
    // 0.2 * 0.2 * (2.70158 * 0.2 - 1.70158) is about -0.046; BackOut mirrors it, giving about
    // 1.046 at 0.8.
    EXPECT_LT(Ease(Easing::BackIn, 0.2f), 0.0f);
    EXPECT_GT(Ease(Easing::BackOut, 0.8f), 1.0f);
    // Bounces: the in-curves rise from 0 with their bounces in the first part.
    EXPECT_LT(Ease(Easing::BounceIn, 0.1f), 0.05f);
    // The halves mirror each other around 0.5: about 0.117 at 0.25 and 0.883 at 0.75.
    EXPECT_LT(Ease(Easing::BounceInOut, 0.25f), 0.5f);
    EXPECT_GT(Ease(Easing::BounceInOut, 0.75f), 0.5f);
}

TEST(Easing, NamesOfBothSpellingsRead) {
    // The argument only selects the overload for Easing; its value does not matter.
    auto& info = DescribeEnum(Easing{});
    EXPECT_EQ(*info.NameOf(1), "QuadIn");
    EXPECT_EQ(*info.NameOf(22), "Spring");
    EXPECT_EQ(info.ValueOf("EaseInOutBounce", false), 21);
    // With true as the second argument, the lower-case spelling still finds QuadOut.
    EXPECT_EQ(info.ValueOf("quadout", true), 2);
    // Spring has no in or out form, so the prefixed spelling is unknown even when case is ignored.
    EXPECT_EQ(info.ValueOf("EaseInSpring", true), std::nullopt);
}

}  // namespace
}  // namespace player
