#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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

// The integer fast paths of textured programs: each handles whole runs several pixels to a register, so a
// run must come out exactly as its pixels one at a time do, and each pixel within a level of the float
// blend of the same colours.
TEST(IntegerBlends, RunsMatchTheirPixelsAndTheFloatBlendWithinALevel) {
    using F = BlendFactor;
    struct Case {
        const char* name;
        void (*blend)(uint8_t*, const uint8_t*, int, Color);
        ResolvedBlend reference;
        bool premultipliedTexels;  // the texels are colour × alpha and the tint's alpha scales them all
    };
    const Case cases[] = {
        {"over", BlendTintedTexelsOver, {F::SrcAlpha, F::OneMinusSrcAlpha, BlendOp::Add, F::One, F::OneMinusSrcAlpha, BlendOp::Add}, false},
        {"add", BlendTintedTexelsAdd, {F::SrcAlpha, F::One, BlendOp::Add, F::One, F::OneMinusSrcAlpha, BlendOp::Add}, false},
        {"scaled premultiplied", [](uint8_t* d, const uint8_t* t, int n, Color tint) { BlendScaledPremultipliedOver(d, t, n, tint.a); },
         {F::One, F::OneMinusSrcAlpha, BlendOp::Add, F::One, F::OneMinusSrcAlpha, BlendOp::Add}, true},
    };
    const Color tints[] = {{1, 1, 1, 1}, {0.8f, 0.6f, 1, 0.5f}, {1, 1, 1, 0.003f}, {0.25f, 1, 0.5f, 0.9f}, {1, 1, 1, 0}};
    constexpr int kCount = 77;  // odd, so every path's tail runs too
    std::vector<uint8_t> texels(kCount * 4), targets(kCount * 4);
    uint32_t seed = 12345;
    auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 23); };
    for (int i = 0; i < kCount; ++i) {
        for (int c = 0; c < 4; ++c) texels[i * 4 + c] = next(), targets[i * 4 + c] = next();
        if (i % 5 == 0) texels[i * 4 + 3] = 0;    // no coverage
        if (i % 7 == 0) texels[i * 4 + 3] = 255;  // opaque
    }
    for (const Case& c : cases)
        for (const Color& tint : tints) {
            SCOPED_TRACE(std::string(c.name) + " tint " + std::to_string(tint.r) + " " + std::to_string(tint.a));
            std::vector<uint8_t> run = targets, single = targets;
            c.blend(run.data(), texels.data(), kCount, tint);
            for (int i = 0; i < kCount; ++i) c.blend(single.data() + i * 4, texels.data() + i * 4, 1, tint);
            EXPECT_EQ(run, single);
            for (int i = 0; i < kCount; ++i) {
                const uint8_t* t = texels.data() + i * 4;
                Color src = c.premultipliedTexels
                                ? Color{t[0] / 255.0f * tint.a, t[1] / 255.0f * tint.a, t[2] / 255.0f * tint.a, t[3] / 255.0f * tint.a}
                                : Color{t[0] / 255.0f * tint.r, t[1] / 255.0f * tint.g, t[2] / 255.0f * tint.b, t[3] / 255.0f * tint.a};
                uint8_t want[4];
                std::copy(targets.begin() + i * 4, targets.begin() + i * 4 + 4, want);
                BlendSpan(want, &src, 1, c.reference);
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(run[i * 4 + ch], want[ch], 1) << "pixel " << i << " channel " << ch;
            }
        }
}

}  // namespace
}  // namespace platform
