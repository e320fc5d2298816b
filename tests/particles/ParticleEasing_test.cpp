// The particle easing curves against a single-precision model of their formulas in Debian's Python, bit
// for bit, at the quarters of the duration and beyond it; and the lookup by name.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "particles/ParticleEasing.h"
#include "support/TestSupport.h"

namespace {

using player::EasingCurve;
using player::ParticleEasing;

// ByName answers an unknown name with Linear, so a misspelt entry would run the linear curve and
// not fail at the lookup.
const std::vector<std::string> kNames = {
    "linear",        "easeInQuad",     "easeOutQuad",      "easeInOutQuad",  "easeInCubic",   "easeOutCubic",
    "easeInOutCubic", "easeInQuart",   "easeOutQuart",     "easeInOutQuart", "easeInQuint",   "easeOutQuint",
    "easeInOutQuint", "easeInSine",    "easeOutSine",      "easeInOutSine",  "easeInExpo",    "easeOutExpo",
    "easeInOutExpo",  "easeInCirc",    "easeOutCirc",      "easeInOutCirc",  "easeInElastic", "easeOutElastic",
    "easeInOutElastic", "easeInBack",  "easeOutBack",      "easeInOutBack",  "easeOutBounce", "easeInBounce",
    "easeInOutBounce"};

// Gives the bit pattern as eight hex digits, so 1.0f is 3f800000. Unlike ==, comparing these texts
// tells 0.0f (00000000) from -0.0f (80000000).
std::string Hex(float f) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<uint32_t>(f));
    return text;
}

struct Case {
    std::string name;
    float t, b, c, d;
};

TEST(ParticleEasing, EveryCurveEqualsTheSinglePrecisionModelBitForBit) {
    // Progress and value forms, an uneven duration, times at the quarters and outside 0..d.
    const struct {
        float b, c, d;
    } ranges[] = {{0, 1, 1}, {0.25f, 7.5f, 2.5f}, {-3, -2, 0.7f}};
    std::vector<Case> cases;
    // For d = 2.5 the times are 0, 0.625, 1.25, 1.875, 2.5, -0.625, 3.125 and 5.
    for (const auto& name : kNames)
        for (const auto& r : ranges)
            for (float t : {0.0f, r.d / 4, r.d / 2, r.d * 3 / 4, r.d, -r.d / 4, r.d * 1.25f, r.d * 2})
                cases.push_back({name, t, r.b, r.c, r.d});
    std::string input;
    // Sending bits avoids any rounding through decimal text. The first line reads "linear 00000000
    // 00000000 3f800000 3f800000".
    for (const Case& c : cases) input += c.name + " " + Hex(c.t) + " " + Hex(c.b) + " " + Hex(c.c) + " " + Hex(c.d) + "\n";
    // One run of the model serves the whole batch; its answers are matched to the cases purely by
    // position, so both sides must keep the same order.
    auto model = testsupport::Run({testsupport::kPython, (testsupport::SourceDir() / "tests/particles/easing_model.py").string()},
                                  input);
    ASSERT_EQ(model.exitCode, 0);
    std::istringstream lines(model.out);
    int compared = 0;
    for (const Case& c : cases) {
        std::string expected;
        ASSERT_TRUE(lines >> expected) << "the model answered " << compared << " of " << cases.size();
        float got = ParticleEasing::ByName(c.name)(c.t, c.b, c.c, c.d);
        float want = std::bit_cast<float>(static_cast<uint32_t>(std::stoul(expected, nullptr, 16)));
        // NaN has many bit patterns, so when the model gives one, any NaN is accepted in place of
        // an exact match.
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << c.name << " at t=" << c.t;
        else EXPECT_EQ(Hex(got), expected) << c.name << "(" << c.t << ", " << c.b << ", " << c.c << ", " << c.d << ") = " << got
                                           << ", the model " << want;
        ++compared;
    }
    // 31 names, 3 ranges and 8 times make 744 comparisons. Adding a range or a time means changing
    // these factors.
    EXPECT_EQ(compared, static_cast<int>(kNames.size() * 3 * 8));
}

TEST(ParticleEasing, EveryCurveStartsAtBAndEndsAtBPlusC) {
    for (const auto& name : kNames) {
        EasingCurve curve = ParticleEasing::ByName(name);
        EXPECT_FLOAT_EQ(curve(0, 2, 3, 1.5f), 2) << name;
        // With b = 2 and c = 3 the end value is 5. The tolerance of 1e-5 is wider than the four
        // units in the last place that EXPECT_FLOAT_EQ allows at the start, about 2e-6 at this
        // size.
        EXPECT_NEAR(curve(1.5f, 2, 3, 1.5f), 5, 1e-5f) << name;
    }
}

TEST(ParticleEasing, UnknownNamesFallBackToLinear) {
    // Matching is exact, so a different case or a trailing space counts as unknown. Comparing
    // function pointers shows that Linear itself is returned, not a curve with equal values.
    for (const char* name : {"linear", "", "EaseInQuad", "easeinquad", "easeInQuad ", "bounce"})
        EXPECT_EQ(ParticleEasing::ByName(name), &ParticleEasing::Linear) << '"' << name << '"';
    // Without this, a ByName that returned Linear for everything would pass the loop above.
    EXPECT_NE(ParticleEasing::ByName("easeInQuad"), &ParticleEasing::Linear);
}

TEST(ParticleEasing, OvershootsAndFlatElastics) {
    auto outBack = ParticleEasing::ByName("easeOutBack"), inBack = ParticleEasing::ByName("easeInBack");
    // The back curves must leave the range from b to b + c, here 0 to 1: the out form passes the
    // end before settling, the in form dips below the start first.
    EXPECT_GT(outBack(0.7f, 0, 1, 1), 1.0f);
    EXPECT_LT(inBack(0.3f, 0, 1, 1), 0.0f);
    // With c = 0 there is no distance to swing over, so the elastic curves must stay at b = 4. A
    // NaN, such as 0 / 0 would produce, fails this comparison too.
    for (const char* name : {"easeInElastic", "easeOutElastic", "easeInOutElastic"})
        for (float t : {0.1f, 0.33f, 0.5f, 0.9f}) EXPECT_FLOAT_EQ(ParticleEasing::ByName(name)(t, 4, 0, 1), 4) << name;
}

}  // namespace
