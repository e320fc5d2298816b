#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/graphics/Sampler.h"
#include "platform/graphics/Shader.h"

namespace platform {

// The texture walk of the textured pixel programs: the span's texels sampled in chunks at the level of
// detail the span's derivatives choose, each chunk handed to `chunk(first, texels, n)` with the index of its
// first pixel from the span's start and its n texels as four bytes each, RGBA.
template <class Chunk>
void ForEachTexelChunk(const Sampler& sampler, const PixelSpan& s, Chunk&& chunk) {
    constexpr int kChunk = 64;
    uint8_t texels[kChunk * 4];
    const Vector4 st = sampler.scaleOffset();
    const int level = sampler.ChooseLevel(s.ddx.u * st.x, s.ddx.v * st.y, s.ddy.u * st.x, s.ddy.v * st.y);
    for (int first = 0; first < s.count; first += kChunk) {
        const int n = std::min(kChunk, s.count - first);
        const float f = static_cast<float>(first);
        sampler.SampleSpan((s.start.u + s.ddx.u * f) * st.x + st.z, s.ddx.u * st.x,
                           (s.start.v + s.ddx.v * f) * st.y + st.w, s.ddx.v * st.y, n, level, texels);
        chunk(first, static_cast<const uint8_t*>(texels), n);
    }
}

// The same walk a pixel at a time: `shade(index, texel)`.
template <class Shade>
void ForEachTexel(const Sampler& sampler, const PixelSpan& s, Shade&& shade) {
    ForEachTexelChunk(sampler, s, [&](int first, const uint8_t* texels, int n) {
        for (int i = 0; i < n; ++i) shade(first + i, texels + i * 4);
    });
}

// Moves a colour's rgb away from its luma by `saturation` (0 grey, 1 unchanged).
inline void Saturate(Color& c, float saturation) {
    const float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    c.r = luma + (c.r - luma) * saturation;
    c.g = luma + (c.g - luma) * saturation;
    c.b = luma + (c.b - luma) * saturation;
}

}  // namespace platform
