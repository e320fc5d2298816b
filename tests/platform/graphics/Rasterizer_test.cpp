#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/Rasterizer.h"

namespace platform {
namespace {

// The span blends of the common modes work on whole pixels at once; each pixel must stay what the float
// reference blend gives, within the one level of rounding, and pixels without coverage must not change.
TEST(BlendSpan, CommonModesFollowTheReferenceBlend) {
    using F = BlendFactor;
    const ResolvedBlend blends[] = {
        {F::One, F::Zero, BlendOp::Add, F::One, F::Zero, BlendOp::Add},                           // copy
        {F::SrcAlpha, F::OneMinusSrcAlpha, BlendOp::Add, F::One, F::OneMinusSrcAlpha, BlendOp::Add},  // straight
        {F::One, F::OneMinusSrcAlpha, BlendOp::Add, F::One, F::OneMinusSrcAlpha, BlendOp::Add},       // premultiplied
    };
    const float nan = std::nanf("");
    std::vector<Color> src;
    for (float a : {0.0f, 0.002f, 0.25f, 0.5f, 0.999f, 1.0f})
        for (float c : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f}) src.push_back({c, 1 - c, c * 0.5f, a});
    src.push_back({1.5f, -0.3f, 2.0f, 0.6f});  // out of range: clamped
    src.push_back({nan, 0.4f, nan, 0.7f});     // NaN reads as 0
    src.push_back({0.3f, 0.2f, 0.1f, nan});    // no coverage
    src.push_back({0.3f, 0.2f, 0.1f, -1.0f});  // no coverage
    const uint8_t targets[][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {12, 200, 99, 128}, {250, 3, 77, 1}};
    for (const ResolvedBlend& b : blends)
        for (const auto& t : targets) {
            std::vector<uint8_t> pixels;
            for (size_t i = 0; i < src.size(); ++i) pixels.insert(pixels.end(), t, t + 4);
            BlendSpan(pixels.data(), src.data(), static_cast<int>(src.size()), b);
            for (size_t i = 0; i < src.size(); ++i) {
                Color d{t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f};
                Color want = BlendPixel(src[i], d, b);
                const float w[4] = {want.r, want.g, want.b, want.a};
                for (int c = 0; c < 4; ++c) {
                    float wantByte = std::isnan(w[c]) ? 0.0f : std::clamp(w[c], 0.0f, 1.0f) * 255.0f;
                    EXPECT_NEAR(pixels[i * 4 + c], wantByte, 1.0f)
                        << "blend " << static_cast<int>(b.src) << "/" << static_cast<int>(b.dst) << " pixel " << i
                        << " channel " << c;
                }
            }
        }
}

}  // namespace
}  // namespace platform
