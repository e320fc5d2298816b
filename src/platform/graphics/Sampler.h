#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/math/GraphicsMath.h"
#include "platform/graphics/Texture.h"

namespace platform {

// Texel coordinate under a wrap mode, for a level n texels wide.
inline int WrapTexel(int i, int n, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp: return i < 0 ? 0 : (i >= n ? n - 1 : i);
        case TextureWrapMode::Repeat: {
            int r = i % n;
            return r < 0 ? r + n : r;
        }
        case TextureWrapMode::Mirror: {
            int period = 2 * n;
            int r = i % period;
            if (r < 0) r += period;
            return r < n ? r : period - 1 - r;
        }
        case TextureWrapMode::MirrorOnce: {
            int r = i < 0 ? -1 - i : i;
            return r < n ? r : n - 1;
        }
    }
    return 0;
}

// Bilinear blend of four RGBA8 texels with 8-bit weights (wx toward the right texel, wy toward the upper
// one), all four channels at once in 16-bit lanes of one 64-bit word. The horizontal step truncates, the
// vertical one rounds: the same arithmetic for every caller, so every path samples alike.
inline uint64_t SpreadTexel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    uint64_t x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}
inline void BilinearTexels(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, unsigned wx,
                           unsigned wy, uint8_t* out) {
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    uint64_t top = ((SpreadTexel(p00) * (256 - wx) + SpreadTexel(p10) * wx) >> 8) & kLanes;
    uint64_t bottom = ((SpreadTexel(p01) * (256 - wx) + SpreadTexel(p11) * wx) >> 8) & kLanes;
    uint64_t r = ((top * (256 - wy) + bottom * wy + 0x0080008000800080ull) >> 8) & kLanes;
    r = (r | (r >> 8)) & 0x0000FFFF0000FFFFull;
    uint32_t packed = static_cast<uint32_t>(r | (r >> 16));
    std::memcpy(out, &packed, 4);
}

// Samples one texture for a pixel program: GPU conventions (texel centres at (i + 0.5) / size, v = 0 at the
// bottom row), bilinear weights with 8 bits of sub-texel precision (BilinearTexels), or point sampling when the texture's
// filter mode says so. A sampler without a texture answers opaque white. Copyable and read-only, so one
// sampler serves every render thread.
class Sampler {
public:
    Sampler() = default;
    explicit Sampler(const TextureView& view, Vector4 scaleOffset = {1, 1, 0, 0}) : view_(view), st_(scaleOffset) {
        valid_ = view_.levelCount > 0;
    }

    bool valid() const { return valid_; }
    const TextureView& view() const { return view_; }
    int width(int level = 0) const { return valid_ ? view_.levels[level].width : 1; }
    int height(int level = 0) const { return valid_ ? view_.levels[level].height : 1; }
    int levelCount() const { return valid_ ? view_.levelCount : 1; }
    // The texture's scale and offset ("<name>_ST": x, y scale; z, w offset), applied by TransformUV.
    Vector4 scaleOffset() const { return st_; }
    float TransformU(float u) const { return u * st_.x + st_.z; }
    float TransformV(float v) const { return v * st_.y + st_.w; }

    // The mip level for a footprint given by the change of (u, v) per pixel in x and y (nearest level).
    int ChooseLevel(float dudx, float dvdx, float dudy, float dvdy) const {
        if (!valid_ || view_.levelCount <= 1 || view_.filter == FilterMode::Point) return 0;
        float w = static_cast<float>(view_.levels[0].width), h = static_cast<float>(view_.levels[0].height);
        float ax = std::hypot(dudx * w, dvdx * h), ay = std::hypot(dudy * w, dvdy * h);
        float rho = ax > ay ? ax : ay;
        if (!(rho > 1.0f)) return 0;
        int level = static_cast<int>(std::floor(std::log2(rho) + 0.5f));
        return level < view_.levelCount - 1 ? level : view_.levelCount - 1;
    }

    // RGBA8 of the texture at (u, v), before the scale and offset (callers apply TransformU/V first).
    void SampleBytes(float u, float v, int level, uint8_t out[4]) const {
        if (!valid_) {
            out[0] = out[1] = out[2] = out[3] = 255;
            return;
        }
        const TextureLevelView& lv = view_.levels[level];
        if (view_.filter == FilterMode::Point) {
            int x = WrapTexel(FloorToInt(u * static_cast<float>(lv.width)), lv.width, view_.wrapU);
            int y = WrapTexel(FloorToInt(v * static_cast<float>(lv.height)), lv.height, view_.wrapV);
            const uint8_t* p = lv.rgba + (static_cast<size_t>(y) * lv.width + x) * 4;
            out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
            return;
        }
        // Fixed point with 8 fractional bits: which texels and how much of each.
        int fx = FloorToInt(u * (static_cast<float>(lv.width) * 256.0f) - 127.5f);
        int fy = FloorToInt(v * (static_cast<float>(lv.height) * 256.0f) - 127.5f);
        int x0 = fx >> 8, y0 = fy >> 8;
        unsigned wx = static_cast<unsigned>(fx & 255), wy = static_cast<unsigned>(fy & 255);
        int xa = WrapTexel(x0, lv.width, view_.wrapU), xb = WrapTexel(x0 + 1, lv.width, view_.wrapU);
        int ya = WrapTexel(y0, lv.height, view_.wrapV), yb = WrapTexel(y0 + 1, lv.height, view_.wrapV);
        const uint8_t* r0 = lv.rgba + static_cast<size_t>(ya) * lv.width * 4;
        const uint8_t* r1 = lv.rgba + static_cast<size_t>(yb) * lv.width * 4;
        BilinearTexels(r0 + xa * 4, r0 + xb * 4, r1 + xa * 4, r1 + xb * 4, wx, wy, out);
    }

    // The same as colour channels 0..1.
    Color Sample(float u, float v, int level = 0) const {
        uint8_t b[4];
        SampleBytes(u, v, level, b);
        return ToColor(Color32{b[0], b[1], b[2], b[3]});
    }

    // RGBA8 samples of `count` pixels along a line: pixel k samples (u0 + du * k, v0 + dv * k), with the
    // scale and offset already applied. The same texels and weights as SampleBytes, faster where the
    // whole run lies inside the texture.
    void SampleSpan(float u0, float du, float v0, float dv, int count, int level, uint8_t* out) const;

    static int FloorToInt(float f) {
        // Saturating floor: coordinates far outside the texture still wrap sensibly and never overflow.
        if (!(f > -1.0e9f)) return -1000000000;
        if (f > 1.0e9f) return 1000000000;
        int i = static_cast<int>(f);
        return (static_cast<float>(i) > f) ? i - 1 : i;
    }

private:
    TextureView view_;
    Vector4 st_{1, 1, 0, 0};
    bool valid_ = false;
};

}  // namespace platform
