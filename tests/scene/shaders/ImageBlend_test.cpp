// The blend modes' composition works on four pixels at once for the modes that are a few arithmetic steps;
// a run must give exactly what its pixels give one at a time (the float steps are the same), whatever the
// colours: out of range, without coverage, over transparent and opaque targets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/shaders/ImageBlend.h"

namespace player {
namespace {

TEST(ImageBlend, RunsComposeExactlyAsSinglePixels) {
    std::vector<platform::Color> source;
    for (float a : {0.0f, 0.004f, 0.3f, 0.5f, 0.97f, 1.0f})
        for (float c : {0.0f, 0.2f, 0.5f, 0.51f, 0.8f, 1.0f}) source.push_back({c, 1 - c, c * 0.6f + 0.1f, a});
    source.push_back({1.4f, -0.2f, 3.0f, 0.6f});       // out of range
    source.push_back({std::nanf(""), 0.3f, 0.2f, 0.5f});  // NaN colour
    source.push_back({0.3f, 0.2f, 0.1f, -1.0f});        // no coverage
    source.push_back({0.6f, 0.2f, 0.9f, 2.0f});         // alpha above 1
    const int count = static_cast<int>(source.size());
    std::vector<uint8_t> targets(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        uint8_t a = static_cast<uint8_t>((i * 53) % 4 == 0 ? 255 : (i * 97) % 256);  // opaque, partly, clear
        uint8_t* t = targets.data() + i * 4;
        t[3] = a;
        for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>(((i * 31 + c * 71) % 256) * a / 255);  // premultiplied
    }
    for (int m = 1; m <= 13; ++m) {
        ImageBlend blend;
        blend.pass = ImageBlend::Pass::Compose;
        blend.mode = static_cast<ImageBlendMode>(m);
        SCOPED_TRACE("mode " + std::to_string(m));
        std::vector<uint8_t> run = targets, single = targets;
        blend.Compose(source.data(), count, run.data(), {});
        for (int i = 0; i < count; ++i) blend.Compose(&source[static_cast<size_t>(i)], 1, single.data() + i * 4, {});
        for (int i = 0; i < count * 4; ++i) ASSERT_EQ(run[static_cast<size_t>(i)], single[static_cast<size_t>(i)]) << "byte " << i;
    }
}

}  // namespace
}  // namespace player
