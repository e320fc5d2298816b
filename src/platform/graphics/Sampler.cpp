#include "platform/graphics/Sampler.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Bilinear samples along one texture row pair (row0 and the one above it, row1, vertical weight wy) for
// pixels first..end-1, pixel k at texel position trunc((u0 + du * k) * sx - 127.5) in 8-bit fixed point and
// written to out[k - first]; every position lies inside the level, with a texel to its right. The
// arithmetic is BilinearTexels', lane for lane.
void BilinearRow(const uint8_t* row0, const uint8_t* row1, float u0, float du, float sx, unsigned wy, int first,
                 int end, uint8_t* out) {
    int k = first;
#if defined(__SSE2__)
    const __m128 vu0 = _mm_set1_ps(u0), vdu = _mm_set1_ps(du), vsx = _mm_set1_ps(sx), vhalf = _mm_set1_ps(127.5f);
    const __m128i zero = _mm_setzero_si128(), low8 = _mm_set1_epi32(255), c256 = _mm_set1_epi16(256);
    const __m128i vwy = _mm_set1_epi16(static_cast<short>(wy)), vwyi = _mm_set1_epi16(static_cast<short>(256 - wy));
    const __m128i round = _mm_set1_epi16(128);
    // Two pixels in 16-bit lanes: the four texels of each, blended across then up.
    auto pair = [&](int ia, int ib, __m128i wx) {
        __m128i wxi = _mm_sub_epi16(c256, wx);
        auto across = [&](const uint8_t* row) {
            __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + static_cast<ptrdiff_t>(ia) * 4));
            __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + static_cast<ptrdiff_t>(ib) * 4));
            __m128i t = _mm_unpacklo_epi32(a, b);  // left of a, left of b, right of a, right of b
            __m128i left = _mm_unpacklo_epi8(t, zero), right = _mm_unpackhi_epi8(t, zero);
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, wxi), _mm_mullo_epi16(right, wx)), 8);
        };
        __m128i top = across(row0), bottom = across(row1);
        __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, vwyi), _mm_mullo_epi16(bottom, vwy)), round);
        return _mm_srli_epi16(v, 8);
    };
    for (; k + 4 <= end; k += 4, out += 16) {
        __m128 fk = _mm_cvtepi32_ps(_mm_setr_epi32(k, k + 1, k + 2, k + 3));
        __m128i fx = _mm_cvttps_epi32(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(vu0, _mm_mul_ps(vdu, fk)), vsx), vhalf));
        alignas(16) int32_t idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_srai_epi32(fx, 8));
        __m128i w = _mm_and_si128(fx, low8);
        w = _mm_packs_epi32(w, w);
        w = _mm_unpacklo_epi16(w, w);  // each weight twice
        __m128i ab = pair(idx[0], idx[1], _mm_unpacklo_epi32(w, w));
        __m128i cd = pair(idx[2], idx[3], _mm_unpackhi_epi32(w, w));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(ab, cd));
    }
#endif
    for (; k < end; ++k, out += 4) {
        int fx = static_cast<int>((u0 + du * static_cast<float>(k)) * sx - 127.5f);
        const size_t at = static_cast<size_t>(fx >> 8) * 4;
        BilinearTexels(row0 + at, row0 + at + 4, row1 + at, row1 + at + 4, static_cast<unsigned>(fx & 255), wy, out);
    }
}

// Bilinear samples along a slanted line (rows change along it): pixel k at texel position
// (trunc((u0 + du * k) * sx - 127.5), trunc((v0 + dv * k) * sy - 127.5)) for pixels first..end-1, written to
// out[k - first]; every position lies inside the level with texels to its right and above. The
// arithmetic is BilinearTexels', lane for lane.
void BilinearLine(const uint8_t* rgba, size_t stride, float u0, float du, float v0, float dv, float sx, float sy,
                  int first, int end, uint8_t* out) {
    int k = first;
#if defined(__SSE2__)
    const __m128 vu0 = _mm_set1_ps(u0), vdu = _mm_set1_ps(du), vsx = _mm_set1_ps(sx);
    const __m128 vv0 = _mm_set1_ps(v0), vdv = _mm_set1_ps(dv), vsy = _mm_set1_ps(sy), vhalf = _mm_set1_ps(127.5f);
    const __m128i zero = _mm_setzero_si128(), low8 = _mm_set1_epi32(255), c256 = _mm_set1_epi16(256);
    const __m128i round = _mm_set1_epi16(128);
    auto spread = [](__m128i w, bool high) {  // weights of pixels 0, 1 (or 2, 3), each four times
        w = _mm_packs_epi32(w, w);
        w = _mm_unpacklo_epi16(w, w);
        return high ? _mm_unpackhi_epi32(w, w) : _mm_unpacklo_epi32(w, w);
    };
    auto across = [&](const uint8_t* a, const uint8_t* b, __m128i wx, __m128i wxi) {
        __m128i t = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
        __m128i left = _mm_unpacklo_epi8(t, zero), right = _mm_unpackhi_epi8(t, zero);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, wxi), _mm_mullo_epi16(right, wx)), 8);
    };
    for (; k + 4 <= end; k += 4, out += 16) {
        __m128 fk = _mm_cvtepi32_ps(_mm_setr_epi32(k, k + 1, k + 2, k + 3));
        __m128i fx = _mm_cvttps_epi32(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(vu0, _mm_mul_ps(vdu, fk)), vsx), vhalf));
        __m128i fy = _mm_cvttps_epi32(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(vv0, _mm_mul_ps(vdv, fk)), vsy), vhalf));
        alignas(16) int32_t xs[4], ys[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), _mm_srai_epi32(fx, 8));
        _mm_store_si128(reinterpret_cast<__m128i*>(ys), _mm_srai_epi32(fy, 8));
        const uint8_t* p[4];
        for (int j = 0; j < 4; ++j)
            p[j] = rgba + static_cast<size_t>(ys[j]) * stride + static_cast<size_t>(xs[j]) * 4;
        __m128i wxAll = _mm_and_si128(fx, low8), wyAll = _mm_and_si128(fy, low8);
        __m128i result[2];
        for (int h = 0; h < 2; ++h) {
            const uint8_t* a = p[2 * h];
            const uint8_t* b = p[2 * h + 1];
            __m128i wx = spread(wxAll, h == 1), wy = spread(wyAll, h == 1);
            __m128i wxi = _mm_sub_epi16(c256, wx);
            __m128i top = across(a, b, wx, wxi), bottom = across(a + stride, b + stride, wx, wxi);
            __m128i v = _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(c256, wy)), _mm_mullo_epi16(bottom, wy)), round);
            result[h] = _mm_srli_epi16(v, 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(result[0], result[1]));
    }
#endif
    for (; k < end; ++k, out += 4) {
        float fk = static_cast<float>(k);
        int fx = static_cast<int>((u0 + du * fk) * sx - 127.5f);
        int fy = static_cast<int>((v0 + dv * fk) * sy - 127.5f);
        const uint8_t* p = rgba + static_cast<size_t>(fy >> 8) * stride + static_cast<size_t>(fx >> 8) * 4;
        BilinearTexels(p, p + 4, p + stride, p + stride + 4, static_cast<unsigned>(fx & 255),
                       static_cast<unsigned>(fy & 255), out);
    }
}

}  // namespace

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

    // Fixed-point texel positions (8 fractional bits). Each step of the position's arithmetic rounds
    // monotonically, so along a run the positions never turn back: the pixels whose texels all lie inside
    // the level form one stretch, taken fast, and only the pixels before and after it wrap one by one.
    const float sx = w * 256.0f, sy = h * 256.0f;
    const float maxX = static_cast<float>((lv.width - 1) * 256), maxY = static_cast<float>((lv.height - 1) * 256);
    const size_t stride = static_cast<size_t>(lv.width) * 4;
    auto xAt = [&](int k) { return (u0 + du * static_cast<float>(k)) * sx - 127.5f; };
    auto yAt = [&](int k) { return (v0 + dv * static_cast<float>(k)) * sy - 127.5f; };
    auto insideX = [&](int k) {
        float x = xAt(k);
        return x >= 0 && x < maxX;
    };
    auto slow = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            float fk = static_cast<float>(k);
            SampleBytes(u0 + du * fk, v0 + dv * fk, level, out + static_cast<size_t>(k) * 4);
        }
    };
    if (dv == 0.0f) {
        // A run along a texture row (axis-aligned drawing): the rows and their weight are the same for all,
        // wrapped as SampleBytes wraps them.
        int fy = FloorToInt(v0 * sy - 127.5f);
        int ya = WrapTexel(fy >> 8, lv.height, view_.wrapV), yb = WrapTexel((fy >> 8) + 1, lv.height, view_.wrapV);
        int first = 0, end = count;
        while (first < end && !insideX(first)) ++first;
        while (end > first && !insideX(end - 1)) --end;
        slow(0, first);
        if (end > first)
            BilinearRow(lv.rgba + static_cast<size_t>(ya) * stride, lv.rgba + static_cast<size_t>(yb) * stride, u0,
                        du, sx, static_cast<unsigned>(fy & 255), first, end, out + static_cast<size_t>(first) * 4);
        slow(end, count);
        return;
    }
    auto inside = [&](int k) {
        float y = yAt(k);
        return insideX(k) && y >= 0 && y < maxY;
    };
    int first = 0, end = count;
    while (first < end && !inside(first)) ++first;
    while (end > first && !inside(end - 1)) --end;
    slow(0, first);
    if (end > first)
        BilinearLine(lv.rgba, stride, u0, du, v0, dv, sx, sy, first, end, out + static_cast<size_t>(first) * 4);
    slow(end, count);
}

}  // namespace platform
