#include "platform/audio/OutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using platform::OutputLimiter;

constexpr int kRate = 48000;
constexpr int kDelay = OutputLimiter::kLookAheadFrames;

// Stereo frames of a sine of this amplitude, in phase on both sides.
std::vector<float> Sine(float amplitude, float hz, int frames, int from = 0) {
    std::vector<float> out;
    for (int i = from; i < from + frames; ++i) {
        float v = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / kRate));
        out.push_back(v);
        out.push_back(v);
    }
    return out;
}

// Through the limiter in device-sized blocks, as a sound device asks for them.
std::vector<float> Limited(OutputLimiter& limiter, std::vector<float> samples, int block = 1024) {
    for (size_t at = 0; at < samples.size(); at += 2 * static_cast<size_t>(block)) {
        size_t frames = std::min<size_t>(block, (samples.size() - at) / 2);
        limiter.Process(samples.data() + at, static_cast<int64_t>(frames));
    }
    return samples;
}

TEST(OutputLimiter, BelowItsCeilingTheMixGoesThroughUnchangedOnlyLater) {
    OutputLimiter limiter;
    auto in = Sine(0.9f, 440, 4800);
    auto out = Limited(limiter, in, 333);
    for (int i = 0; i < kDelay * 2; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    for (size_t i = 2 * kDelay; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 2 * kDelay]) << i;
    EXPECT_EQ(limiter.gain(), 1.0f);
}

// Music, a bell and the sea summing to 1.16: nothing at the device passes full scale, the gain never jumps
// (it moves less in a frame than the look-ahead's share), and once the loud part is over it comes back.
TEST(OutputLimiter, AMixAboveFullScaleComesOutAtOrBelowItWithoutAStepAndRecovers) {
    OutputLimiter limiter;
    auto quiet = Sine(0.5f, 220, 9600);
    auto loud = Sine(0.6f, 440, 9600, 9600);
    auto bell = Sine(0.56f, 440, 9600, 9600);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] += bell[i];
    auto after = Sine(0.5f, 220, 48000, 19200);
    std::vector<float> in = quiet;
    in.insert(in.end(), loud.begin(), loud.end());
    in.insert(in.end(), after.begin(), after.end());
    float loudest = 0;
    for (float v : in) loudest = std::max(loudest, std::abs(v));
    ASSERT_GT(loudest, 1.15f);

    std::vector<float> gains;
    std::vector<float> out = in;
    for (size_t f = 0; f < out.size() / 2; ++f) {
        limiter.Process(out.data() + 2 * f, 1);
        gains.push_back(limiter.gain());
    }
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, OutputLimiter::kCeiling + 1e-6f);
    EXPECT_GT(peak, 0.9f) << "limited, not silenced";
    for (size_t f = 1; f < gains.size(); ++f)
        ASSERT_LE(std::abs(gains[f] - gains[f - 1]), 1.0f / kDelay) << f;
    // Each sample out is the one in, scaled by the gain of its moment.
    for (size_t f = kDelay; f < gains.size(); ++f)
        ASSERT_NEAR(out[2 * f], in[2 * (f - kDelay)] * gains[f], 1e-6f) << f;
    // Half a second after the loud part the mix is back to itself.
    EXPECT_GT(gains.back(), 0.999f);
    EXPECT_EQ(gains[9600 - 1], 1.0f) << "the gain came down ahead of the peak, not before it was near";
}

TEST(OutputLimiter, ASampleThatIsNotANumberIsSilence) {
    OutputLimiter limiter;
    std::vector<float> in(2 * 4 * kDelay, 0.25f);
    in[10] = std::numeric_limits<float>::quiet_NaN();
    in[11] = std::numeric_limits<float>::infinity();
    auto out = Limited(limiter, in);
    EXPECT_EQ(out[10 + 2 * kDelay], 0.0f);
    EXPECT_EQ(out[11 + 2 * kDelay], 0.0f);
    EXPECT_EQ(out[12 + 2 * kDelay], 0.25f);
    EXPECT_EQ(limiter.gain(), 1.0f);
}

}  // namespace
