#include "platform/graphics/Sampler.h"

#include <cstring>

namespace platform {


void Sampler::SampleSpan(float u0, float du, float v0, float dv, int count, int level, uint8_t* out) const {
    if (count <= 0) return;
    if (!valid_) {
        std::memset(out, 255, static_cast<size_t>(count) * 4);
        return;
    }
    const TextureLevelView& lv = view_.levels[level];
    const float w = static_cast<float>(lv.width), h = static_cast<float>(lv.height);
    const float last = static_cast<float>(count - 1);

    if (view_.filter == FilterMode::Point) {
        float x0 = u0 * w, x1 = (u0 + du * last) * w, y0 = v0 * h, y1 = (v0 + dv * last) * h;
        bool inside = std::min(x0, x1) >= 0 && std::max(x0, x1) < w && std::min(y0, y1) >= 0 && std::max(y0, y1) < h;
        for (int k = 0; k < count; ++k, out += 4) {
            float fk = static_cast<float>(k);
            float u = u0 + du * fk, v = v0 + dv * fk;
            int x, y;
            if (inside) {
                x = std::min(static_cast<int>(u * w), lv.width - 1);
                y = std::min(static_cast<int>(v * h), lv.height - 1);
            } else {
                x = WrapTexel(FloorToInt(u * w), lv.width, view_.wrapU);
                y = WrapTexel(FloorToInt(v * h), lv.height, view_.wrapV);
            }
            std::memcpy(out, lv.rgba + (static_cast<size_t>(y) * lv.width + x) * 4, 4);
        }
        return;
    }

    // Fixed-point texel positions (8 fractional bits) at both ends; in between they are monotonic.
    const float sx = w * 256.0f, sy = h * 256.0f;
    float ax = u0 * sx - 127.5f, bx = (u0 + du * last) * sx - 127.5f;
    float ay = v0 * sy - 127.5f, by = (v0 + dv * last) * sy - 127.5f;
    const float maxX = static_cast<float>((lv.width - 1) * 256), maxY = static_cast<float>((lv.height - 1) * 256);
    bool inside = std::min(ax, bx) >= 0 && std::max(ax, bx) < maxX && std::min(ay, by) >= 0 && std::max(ay, by) < maxY;
    if (!inside) {
        for (int k = 0; k < count; ++k, out += 4) {
            float fk = static_cast<float>(k);
            SampleBytes(u0 + du * fk, v0 + dv * fk, level, out);
        }
        return;
    }
    const size_t stride = static_cast<size_t>(lv.width) * 4;
    if (dv == 0.0f) {
        // A run along a texture row (axis-aligned drawing): the rows and their weight are the same for all.
        int fy = static_cast<int>(v0 * sy - 127.5f);
        const uint8_t* row = lv.rgba + static_cast<size_t>(fy >> 8) * stride;
        unsigned wy = static_cast<unsigned>(fy & 255);
        for (int k = 0; k < count; ++k, out += 4) {
            int fx = static_cast<int>((u0 + du * static_cast<float>(k)) * sx - 127.5f);
            const uint8_t* p = row + static_cast<size_t>(fx >> 8) * 4;
            BilinearTexels(p, p + 4, p + stride, p + stride + 4, static_cast<unsigned>(fx & 255), wy, out);
        }
        return;
    }
    for (int k = 0; k < count; ++k, out += 4) {
        float fk = static_cast<float>(k);
        // Non-negative here, so truncation is the floor; the same value SampleBytes computes.
        int fx = static_cast<int>((u0 + du * fk) * sx - 127.5f);
        int fy = static_cast<int>((v0 + dv * fk) * sy - 127.5f);
        const uint8_t* p = lv.rgba + static_cast<size_t>(fy >> 8) * stride + static_cast<size_t>(fx >> 8) * 4;
        BilinearTexels(p, p + 4, p + stride, p + stride + 4, static_cast<unsigned>(fx & 255),
                       static_cast<unsigned>(fy & 255), out);
    }
}

}  // namespace platform
