/*
 * Blends shaded colours into RGBA8 pixels by reading the destination and applying the mode's
 * formula directly. FromKeywords turns a material's keywords into a pass and a mode, and Compose
 * then acts on them: it does nothing, hands the span to the platform's blender, or composes it
 * here. Composing uses ComposeChannel for one channel of one pixel. Where SSE2 is present, the
 * simpler modes first go through Lanes four pixels at a time, and the scalar loop finishes the
 * rest. Both routes must keep the same arithmetic, or pixels of one span would differ.
 */
#include "scene/shaders/ImageBlend.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/Rasterizer.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

namespace player {

namespace {

using Mode = ImageBlendMode;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Blend functions of the separable modes: b the backdrop colour, s the source colour, both straight. Some
// run past 0..1 (the linear ones, vivid light near black); the composed result is limited afterwards, so a
// half-covered pixel takes the mode's full strength.
float Screen(float b, float s) { return b + s - b * s; }
// Multiplies in the dark half of s and screens in the light half; at s = 0.5 both give b. With b =
// 0.5, s = 0.25 gives 0.25 and s = 0.75 gives 0.75.
float HardLight(float b, float s) { return s <= 0.5f ? b * 2 * s : Screen(b, 2 * s - 1); }
float ColorDodge(float b, float s) {
    // Keeps the division below away from zero, and makes a full source give 1 even over black.
    if (s >= 1) return 1;
    return std::min(1.0f, b / (1 - s));
}
float ColorBurn(float b, float s) {
    // The order of the two tests matters: a white backdrop stays white even under a black source,
    // where the next line alone would give 0. Otherwise b = 0.75 with s = 0.5 gives 0.5.
    if (b >= 1) return 1;
    if (s <= 0) return 0;
    return 1 - std::min(1.0f, (1 - b) / s);
}
float SoftLight(float b, float s) {
    if (s <= 0.5f) return b - (1 - 2 * s) * b * (1 - b);
    // The polynomial and the square root meet at b = 0.25, where both give 0.5, so there is no
    // step in the curve.
    float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}
float VividLight(float b, float s) {
    if (s >= 1) return 1;
    if (2 * s <= 1) {
        // The limit of the division below as s nears 0. Minus infinity makes ComposeChannel end at
        // 0 even for a half-covered pixel, where a plain 0 would let the uncovered share of the
        // backdrop show.
        if (s <= 0) return b >= 1 ? 1 : -kInfinity;
        return 1 - (1 - b) / (2 * s);
    }
    return b / (2 * (1 - s));
}

float Blend(Mode mode, float b, float s) {
    switch (mode) {
        case Mode::Normal: return s;
        case Mode::Darken: return std::min(b, s);
        case Mode::Multiply: return b * s;
        case Mode::ColorBurn: return ColorBurn(b, s);
        case Mode::LinearBurn: return b + s - 1;
        case Mode::Lighten: return std::max(b, s);
        case Mode::Screen: return Screen(b, s);
        case Mode::ColorDodge: return ColorDodge(b, s);
        case Mode::LinearDodge: return b + s;
        // Overlay is hard light with the roles swapped: the backdrop chooses between multiplying
        // and screening.
        case Mode::Overlay: return HardLight(s, b);
        case Mode::SoftLight: return SoftLight(b, s);
        case Mode::HardLight: return HardLight(b, s);
        case Mode::VividLight: return VividLight(b, s);
        case Mode::LinearLight: return b + 2 * s - 1;
    }
    // Reached only by a value outside the enum, which then acts as Normal.
    return s;
}

inline float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN → 0

// Factor and operation codes of the rendering platform.
constexpr int32_t kZero = 0, kOne = 1, kDstColor = 2, kSrcAlpha = 5, kOneMinusSrcColor = 6, kOneMinusSrcAlpha = 10;
constexpr int32_t kAdd = 0, kReverseSubtract = 2, kMin = 3, kMax = 4;

// Indexed by the mode's number, so the rows must stay in the enum's order. Only the last five
// modes have a second pass.
const ImageBlend::ModeSettings kModes[] = {
    {{nullptr, kSrcAlpha, kOneMinusSrcAlpha, kAdd}, std::nullopt},                        // Normal
    {{"BLEND_DARKEN", kOne, kOne, kMin}, std::nullopt},                                   // Darken
    {{"BLEND_MULTIPLY", kDstColor, kOneMinusSrcAlpha, kAdd}, std::nullopt},               // Multiply
    {{"BLEND_COLOR_BURN", kOne, kOneMinusSrcColor, kAdd}, std::nullopt},                  // ColorBurn
    {{"BLEND_LINEAR_BURN", kOne, kOne, kAdd}, std::nullopt},                              // LinearBurn
    {{"BLEND_LIGHTEN", kOne, kOne, kMax}, std::nullopt},                                  // Lighten
    {{"BLEND_MULTIPLY", kOne, kOneMinusSrcColor, kAdd}, std::nullopt},                    // Screen
    {{"BLEND_COLOR_DODGE", kDstColor, kZero, kAdd}, std::nullopt},                        // ColorDodge
    {{nullptr, kSrcAlpha, kOne, kAdd}, std::nullopt},                                     // LinearDodge
    {{"BLEND_OVERLAY", kDstColor, kDstColor, kAdd}, {{"BLEND_OVERLAY2", kDstColor, kZero, kAdd}}},
    {{"BLEND_SOFT_LIGHT", kDstColor, kDstColor, kAdd}, {{"BLEND_SOFT_LIGHT2", kDstColor, kZero, kAdd}}},
    {{"BLEND_HARD_LIGHT", kOne, kOne, kAdd}, {{"BLEND_HARD_LIGHT2", kDstColor, kZero, kAdd}}},
    {{"BLEND_VIVID_LIGHT", kDstColor, kZero, kAdd}, {{"BLEND_VIVID_LIGHT2", kOne, kOneMinusSrcColor, kAdd}}},
    {{"BLEND_LINEAR_LIGHT", kOne, kOne, kAdd}, {{"BLEND_LINEAR_LIGHT2", kOne, kOne, kReverseSubtract}}},
};

}  // namespace

const ImageBlend::ModeSettings* ImageBlend::Settings(ImageBlendMode mode) {
    auto index = static_cast<int32_t>(mode);
    if (index < 0 || index >= static_cast<int32_t>(std::size(kModes))) return nullptr;
    return &kModes[index];
}

// Second-pass keywords are searched first, so a material with both keywords on gives Nothing
// rather than composing the mode twice. With no known keyword the defaults remain: Plain and
// Normal.
ImageBlend ImageBlend::FromKeywords(const platform::ShaderInputs& inputs) {
    ImageBlend blend;
    // Screen shares Multiply's keyword and tells itself apart by its blend factors.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kModes)); ++i) {
        const ModeSettings& m = kModes[i];
        if (m.second && inputs.IsKeywordEnabled(m.second->keyword)) {
            blend.pass = Pass::Nothing;
            blend.mode = static_cast<Mode>(i);
            return blend;
        }
    }
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kModes)); ++i) {
        const ModeSettings& m = kModes[i];
        if (!m.first.keyword || !inputs.IsKeywordEnabled(m.first.keyword)) continue;
        Mode mode = static_cast<Mode>(i);
        // The search stops at Multiply's row before it can reach Screen's, so the source factor
        // has to decide here: kDstColor in Multiply's row, kOne in Screen's.
        if (mode == Mode::Multiply && inputs.GetInt(platform::Shader::PropertyToID("_SrcBlend")) == kOne) mode = Mode::Screen;
        blend.pass = Pass::Compose;
        blend.mode = mode;
        return blend;
    }
    return blend;
}

// Adds three shares: source where the backdrop is absent, backdrop where the source is absent, and
// the blend function where both cover. Multiply with sc = 0.5, sa = 0.5, dca = 0.4, da = 0.8 has
// dc = 0.5, so co = 0.05 + 0.2 + 0.4 · 0.25 = 0.35 under an alpha of 0.9.
float ImageBlend::ComposeChannel(ImageBlendMode mode, float sc, float sa, float dca, float da) {
    float dc = da > 0 ? dca / da : 0;
    float co = sc * sa * (1 - da) + dca * (1 - sa);
    float both = sa * da;
    // Without overlap the blend is not evaluated, which also keeps 0 times the minus infinity of
    // VividLight, a NaN, out of the sum.
    if (both > 0) co += both * Blend(mode, dc, sc);
    float ao = sa + da - both;
    // Premultiplied colour may not exceed its coverage, so the upper limit is ao and not 1.
    return std::clamp(co, 0.0f, ao);
}

#if defined(__SSE2__)
namespace {

// The modes whose blend function is a few arithmetic steps, four pixels of one channel a register, each
// step the scalar code's in its order: the same result to the bit.
struct Lanes {
    // The operand order matters: the SSE maximum returns its second operand when one is NaN, so
    // NaN becomes 0 as in the scalar Clamp01.
    static __m128 Clamp01(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)); }
    static __m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
    static __m128 Screen(__m128 b, __m128 s) { return _mm_sub_ps(_mm_add_ps(b, s), _mm_mul_ps(b, s)); }
    static __m128 HardLight(__m128 b, __m128 s) {
        const __m128 two = _mm_set1_ps(2.0f);
        __m128 low = _mm_mul_ps(_mm_mul_ps(b, two), s);
        __m128 high = Screen(b, _mm_sub_ps(_mm_mul_ps(two, s), _mm_set1_ps(1.0f)));
        return Select(_mm_cmple_ps(s, _mm_set1_ps(0.5f)), low, high);
    }
    // Must name only modes that Blend below handles: one added here alone would fall to its
    // default and be drawn as Normal. The modes left out go through the scalar loop.
    static bool Has(Mode mode) {
        switch (mode) {
            case Mode::Normal: case Mode::Darken: case Mode::Multiply: case Mode::LinearBurn: case Mode::Lighten:
            case Mode::Screen: case Mode::LinearDodge: case Mode::Overlay: case Mode::HardLight: case Mode::LinearLight:
                return true;
            default: return false;
        }
    }
    static __m128 Blend(Mode mode, __m128 b, __m128 s) {
        const __m128 one = _mm_set1_ps(1.0f);
        switch (mode) {
            // With s first, equal values and NaN give b, just as std::min(b, s) does; Lighten
            // below follows std::max the same way.
            case Mode::Darken: return _mm_min_ps(s, b);
            case Mode::Multiply: return _mm_mul_ps(b, s);
            case Mode::LinearBurn: return _mm_sub_ps(_mm_add_ps(b, s), one);
            case Mode::Lighten: return _mm_max_ps(s, b);
            case Mode::Screen: return Screen(b, s);
            case Mode::LinearDodge: return _mm_add_ps(b, s);
            case Mode::Overlay: return HardLight(s, b);
            case Mode::HardLight: return HardLight(b, s);
            case Mode::LinearLight: return _mm_sub_ps(_mm_add_ps(b, _mm_mul_ps(_mm_set1_ps(2.0f), s)), one);
            default: return s;
        }
    }
    // ComposeChannel, lane by lane.
    static __m128 Channel(Mode mode, __m128 sc, __m128 sa, __m128 dca, __m128 da) {
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
        // Lanes cannot branch, so the division also runs where da is 0, and the mask replaces its
        // result with 0.
        __m128 dc = Select(_mm_cmpgt_ps(da, zero), _mm_div_ps(dca, da), zero);
        __m128 co = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(sc, sa), _mm_sub_ps(one, da)), _mm_mul_ps(dca, _mm_sub_ps(one, sa)));
        __m128 both = _mm_mul_ps(sa, da);
        co = Select(_mm_cmpgt_ps(both, zero), _mm_add_ps(co, _mm_mul_ps(both, Blend(mode, dc, sc))), co);
        __m128 ao = _mm_sub_ps(_mm_add_ps(sa, da), both);
        // std::clamp(co, 0, ao), as min(max(co, 0), ao): NaN stays.
        __m128 x = Select(_mm_cmplt_ps(co, zero), zero, co);
        return Select(_mm_cmplt_ps(ao, x), ao, x);
    }
    // ToByte of each lane, as 32-bit integers.
    static __m128i Bytes(__m128 v) {
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(Clamp01(v), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    }
};

// Four pixels of straight colour over four target pixels; pixels without coverage stay.
void ComposeFour(Mode mode, const platform::Color* source, uint8_t* target) {
    const __m128 k = _mm_set1_ps(1.0f / 255.0f), zero = _mm_setzero_ps();
    // Loads four floats from each pixel's r onward, so Color must stay four packed floats in the
    // order r, g, b, a.
    __m128 r = _mm_loadu_ps(&source[0].r), g = _mm_loadu_ps(&source[1].r), b = _mm_loadu_ps(&source[2].r),
           a = _mm_loadu_ps(&source[3].r);
    _MM_TRANSPOSE4_PS(r, g, b, a);  // now one channel of the four pixels each
    __m128 sa = Lanes::Clamp01(a);
    __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
    const __m128i low8 = _mm_set1_epi32(255);
    // On this little-endian platform red is the lowest byte of a pixel and alpha the highest,
    // hence the shift by 8 · c.
    auto channel = [&](int c) { return _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(packed, 8 * c), low8)), k); };
    __m128 da = channel(3);
    __m128i out = _mm_slli_epi32(Lanes::Bytes(_mm_sub_ps(_mm_add_ps(sa, da), _mm_mul_ps(sa, da))), 24);
    const __m128 sc[3] = {Lanes::Clamp01(r), Lanes::Clamp01(g), Lanes::Clamp01(b)};
    for (int c = 0; c < 3; ++c)
        out = _mm_or_si128(out, _mm_slli_epi32(Lanes::Bytes(Lanes::Channel(mode, sc[c], sa, channel(c), da)), 8 * c));
    // The scalar loop skips such pixels; here they are computed and then replaced by their old
    // bytes, which also avoids rounding them again.
    __m128i keep = _mm_castps_si128(_mm_cmple_ps(sa, zero));  // no coverage: as it was
    out = _mm_or_si128(_mm_and_si128(keep, packed), _mm_andnot_si128(keep, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), out);
}

}  // namespace
#endif

void ImageBlend::Compose(const platform::Color* source, int count, uint8_t* target,
                         const platform::ResolvedBlend& blend) const {
    if (pass == Pass::Nothing) return;
    if (pass == Pass::Plain) {
        platform::BlendSpan(target, source, count, blend);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    // A span of 10 pixels takes two rounds here and leaves i at 8, so the scalar loop does the
    // last two. For modes without lanes, i stays 0 and that loop does them all.
    if (Lanes::Has(mode))
        for (; i + 4 <= count; i += 4, source += 4, target += 16) ComposeFour(mode, source, target);
#endif
    constexpr float k = 1.0f / 255.0f;
    for (; i < count; ++i, ++source, target += 4) {
        const platform::Color& s = *source;
        float sa = Clamp01(s.a);
        if (sa <= 0.0f) continue;
        float da = target[3] * k;
        float sc[3] = {Clamp01(s.r), Clamp01(s.g), Clamp01(s.b)};
        for (int c = 0; c < 3; ++c) target[c] = platform::ToByte(ComposeChannel(mode, sc[c], sa, target[c] * k, da));
        target[3] = platform::ToByte(sa + da - sa * da);
    }
}

}  // namespace player
