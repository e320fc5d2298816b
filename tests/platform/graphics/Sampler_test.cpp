#include <gtest/gtest.h>

#include "platform/graphics/Sampler.h"
#include "platform/RenderTestHelpers.h"

namespace platform {
namespace {

// A texture with hard steps in every channel, so a sample taken from a neighbouring texel or with another
// weight shows.
std::shared_ptr<Texture2D> Steep(int w, int h) {
    return rendertest::MakeTexture(w, h, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(y * 53 + (x & 3) * 60),
                       static_cast<uint8_t>((x * y * 29) ^ 0x5A), static_cast<uint8_t>(255 - x * 13 - y * 7)};
    });
}

// Runs along a line take the whole-run shortcuts (rows shared by every pixel, several pixels at once);
// each pixel must still be exactly the texel blend a single sample gives.
TEST(Sampler, SpansGiveExactlyTheSamplesOfSinglePixels) {
    auto tex = Steep(37, 23);
    struct Case {
        float u0, du, v0, dv;
        int count;
    } cases[] = {
        {0.02f, 0.011f, 0.3f, 0.0f, 1},     {0.02f, 0.011f, 0.3f, 0.0f, 3},   {0.02f, 0.011f, 0.3f, 0.0f, 4},
        {0.03f, 0.0093f, 0.61f, 0.0f, 7},   {0.05f, 0.0031f, 0.5f, 0.0f, 64}, {0.1f, 0.0007f, 0.9f, 0.0f, 255},
        {0.9f, -0.004f, 0.25f, 0.0f, 150},  // right to left
        {0.04f, 0.02f, 0.1f, 0.0f, 45},     // minified: several texels per pixel
        {0.1f, 0.003f, 0.2f, 0.002f, 61},   // slanted runs: rows change along them
        {0.8f, -0.002f, 0.9f, -0.003f, 77}, {0.3f, 0.001f, 0.1f, 0.0071f, 33},
        {-0.05f, 0.004f, 0.5f, 0.003f, 100},  // slanted, starting outside
        {-0.3f, 0.013f, 0.4f, 0.0f, 90},    // leaves the texture: wrapping per pixel
        {0.5f, 0.0f, 0.5f, 0.0f, 9},        // one texel position for all
    };
    for (FilterMode filter : {FilterMode::Bilinear, FilterMode::Point}) {
        tex->SetFilterMode(filter);
        TextureView view;
        ASSERT_TRUE(tex->GetView(view));
        Sampler sampler(view);
        for (const auto& c : cases) {
            std::vector<uint8_t> span(static_cast<size_t>(c.count) * 4);
            sampler.SampleSpan(c.u0, c.du, c.v0, c.dv, c.count, 0, span.data());
            for (int k = 0; k < c.count; ++k) {
                uint8_t one[4];
                float fk = static_cast<float>(k);
                sampler.SampleBytes(c.u0 + c.du * fk, c.v0 + c.dv * fk, 0, one);
                ASSERT_EQ(0, std::memcmp(one, span.data() + k * 4, 4))
                    << "filter " << static_cast<int>(filter) << " u0 " << c.u0 << " count " << c.count << " pixel " << k;
            }
        }
    }
}

}  // namespace
}  // namespace platform
