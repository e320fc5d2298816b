/*
 * Checks how random 32-bit words become numbers in a range, and how generators are seeded or
 * replaced. The bounds are tested with sources that return one fixed word, so the result is exact,
 * and evenness is tested with a fixed seed, so the outcome repeats. The default seed and the
 * global generator are shared state, which the fixture resets after each test.
 */
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

using platform::Random;

class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { Random::Reset(); }
};

// Each draw gets the same word, so 0 and UINT32_MAX show the two ends of a range without any luck.
Random Constant(uint32_t word) {
    return Random(Random::Source([word] { return word; }));
}

struct FloatRange {
    float min, max;
};

TEST_F(RandomTest, FloatDrawsReachBothEnds) {
    const float big = std::numeric_limits<float>::max();
    // The width of -big to big overflows a float, so computing max - min directly would give
    // infinity. The last two ranges are a single point and a reversed one.
    const std::vector<FloatRange> ranges = {
        {0.0f, 1.0f}, {-1.0f, 1.0f}, {-5.5f, -2.25f}, {0.1f, 0.3f}, {1e-7f, 2e-7f}, {-big, big}, {3.5f, 3.5f},
        {2.0f, -2.0f}};
    for (auto r : ranges) {
        SCOPED_TRACE(testing::Message() << r.min << " .. " << r.max);
        EXPECT_EQ(Constant(0).RangeFloat(r.min, r.max), r.min);
        EXPECT_EQ(Constant(UINT32_MAX).RangeFloat(r.min, r.max), r.max);
        float lo = std::fmin(r.min, r.max), hi = std::fmax(r.min, r.max);
        for (uint32_t word : {1u, 0x7FFFFFFFu, 0x80000000u, UINT32_MAX - 1}) {
            float v = Constant(word).RangeFloat(r.min, r.max);
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
        }
    }
    EXPECT_NEAR(Constant(0x80000000u).RangeFloat(-1.0f, 1.0f), 0.0f, 1e-6f);
}

TEST_F(RandomTest, IntDrawsExcludeTheUpperBound) {
    struct Case {
        int32_t min, max;
    };
    // INT32_MIN to INT32_MAX is wider than an int32_t can hold. The highest word must still give
    // max - 1, so 0 to 36 ends at 35.
    const std::vector<Case> cases = {{0, 1}, {0, 2}, {0, 36}, {-3, 3}, {10, 11}, {INT32_MIN, INT32_MAX}, {-1, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        EXPECT_EQ(Constant(0).RangeInt(c.min, c.max), c.min);
        EXPECT_EQ(Constant(UINT32_MAX).RangeInt(c.min, c.max), c.max - 1);
    }
    // The word is exactly half of 2^32, and half of the width 2 is 1.
    EXPECT_EQ(Constant(0x80000000u).RangeInt(0, 2), 1);
}

TEST_F(RandomTest, IntDrawWithAnEmptyRangeGivesTheLowerBound) {
    for (uint32_t word : {0u, 12345u, UINT32_MAX}) {
        EXPECT_EQ(Constant(word).RangeInt(5, 5), 5);
        // A reversed range counts as empty; its negative width must not be taken as a huge
        // unsigned one.
        EXPECT_EQ(Constant(word).RangeInt(5, 2), 5);
        EXPECT_EQ(Constant(word).RangeInt(INT32_MAX, INT32_MIN), INT32_MAX);
    }
}

TEST_F(RandomTest, DrawsCoverTheRangeEvenly) {
    Random r(2024);
    std::vector<int> counts(36, 0);
    const int draws = 36000;
    for (int i = 0; i < draws; ++i) {
        int32_t v = r.RangeInt(0, 36);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 36);
        ++counts[static_cast<size_t>(v)];
    }
    for (int n : counts) {  // expected 1000 each; 5 standard deviations is about 160
        EXPECT_GT(n, 840);
        EXPECT_LT(n, 1160);
    }
    double sum = 0;
    for (int i = 0; i < draws; ++i) {
        float f = r.RangeFloat(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        sum += f;
    }
    // The mean of 36000 even draws from -1 to 1 has a standard deviation of about 0.003, so 0.02
    // is more than six of them.
    EXPECT_NEAR(sum / draws, 0.0, 0.02);
}

TEST_F(RandomTest, ASeedGivesTheStandardTwisterSequence) {
    // The first outputs of std::mt19937 for its default seed, as the C++ standard fixes them.
    Random r(5489u);
    EXPECT_EQ(r.NextUInt32(), 3499211612u);
    EXPECT_EQ(r.NextUInt32(), 581869302u);

    Random a(99), b(99), c(100);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 10; ++i) {
        sa.push_back(a.NextUInt32());
        sb.push_back(b.NextUInt32());
        sc.push_back(c.NextUInt32());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
}

TEST_F(RandomTest, DefaultSeedsDifferUnlessATestFixesThem) {
    std::set<uint32_t> seeds;
    for (int i = 0; i < 100; ++i) seeds.insert(Random::DefaultSeed());
    // Leaves room for a few chance repeats among the 100 seeds.
    EXPECT_GT(seeds.size(), 95u);

    Random::SetDefaultSeed(42u);
    Random a, b;
    EXPECT_EQ(a.NextUInt32(), b.NextUInt32());
    EXPECT_EQ(Random().NextUInt32(), Random(42u).NextUInt32());
}

TEST_F(RandomTest, TheGlobalGeneratorCanBeSeededAndInjected) {
    Random::SeedGlobal(7);
    float first = Random::Global().RangeFloat(0.0f, 10.0f);
    Random::SeedGlobal(7);
    EXPECT_EQ(Random::Global().RangeFloat(0.0f, 10.0f), first);

    // Replaces the seeded generator. The highest word gives the upper end for floats, 4, and one
    // below it for integers, 9.
    Random::SetGlobalSource([] { return UINT32_MAX; });
    EXPECT_EQ(Random::Global().RangeFloat(-4.0f, 4.0f), 4.0f);
    EXPECT_EQ(Random::Global().RangeInt(0, 10), 9);
}

}  // namespace
