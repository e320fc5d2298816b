#include "scene/shaders/ImageBlend.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/Rasterizer.h"

namespace player {

namespace {

using Mode = ImageBlendMode;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Blend functions of the separable modes: b the backdrop colour, s the source colour, both straight. Some
// run past 0..1 (the linear ones, vivid light near black); the composed result is limited afterwards, so a
// half-covered pixel takes the mode's full strength.
float Screen(float b, float s) { return b + s - b * s; }
float HardLight(float b, float s) { return s <= 0.5f ? b * 2 * s : Screen(b, 2 * s - 1); }
float ColorDodge(float b, float s) {
    if (s >= 1) return 1;
    return std::min(1.0f, b / (1 - s));
}
float ColorBurn(float b, float s) {
    if (b >= 1) return 1;
    if (s <= 0) return 0;
    return 1 - std::min(1.0f, (1 - b) / s);
}
float SoftLight(float b, float s) {
    if (s <= 0.5f) return b - (1 - 2 * s) * b * (1 - b);
    float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}
float VividLight(float b, float s) {
    if (s >= 1) return 1;
    if (2 * s <= 1) {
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
        case Mode::Overlay: return HardLight(s, b);
        case Mode::SoftLight: return SoftLight(b, s);
        case Mode::HardLight: return HardLight(b, s);
        case Mode::VividLight: return VividLight(b, s);
        case Mode::LinearLight: return b + 2 * s - 1;
    }
    return s;
}

inline float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN → 0

// Factor and operation codes of the rendering platform.
constexpr int32_t kZero = 0, kOne = 1, kDstColor = 2, kSrcAlpha = 5, kOneMinusSrcColor = 6, kOneMinusSrcAlpha = 10;
constexpr int32_t kAdd = 0, kReverseSubtract = 2, kMin = 3, kMax = 4;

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
        if (mode == Mode::Multiply && inputs.GetInt(platform::Shader::PropertyToID("_SrcBlend")) == kOne) mode = Mode::Screen;
        blend.pass = Pass::Compose;
        blend.mode = mode;
        return blend;
    }
    return blend;
}

float ImageBlend::ComposeChannel(ImageBlendMode mode, float sc, float sa, float dca, float da) {
    float dc = da > 0 ? dca / da : 0;
    float co = sc * sa * (1 - da) + dca * (1 - sa);
    float both = sa * da;
    if (both > 0) co += both * Blend(mode, dc, sc);
    float ao = sa + da - both;
    return std::clamp(co, 0.0f, ao);
}

void ImageBlend::Compose(const platform::Color* source, int count, uint8_t* target,
                         const platform::ResolvedBlend& blend) const {
    if (pass == Pass::Nothing) return;
    if (pass == Pass::Plain) {
        platform::BlendSpan(target, source, count, blend);
        return;
    }
    constexpr float k = 1.0f / 255.0f;
    for (int i = 0; i < count; ++i, target += 4) {
        const platform::Color& s = source[i];
        float sa = Clamp01(s.a);
        if (sa <= 0.0f) continue;
        float da = target[3] * k;
        float sc[3] = {Clamp01(s.r), Clamp01(s.g), Clamp01(s.b)};
        for (int c = 0; c < 3; ++c) target[c] = platform::ToByte(ComposeChannel(mode, sc[c], sa, target[c] * k, da));
        target[3] = platform::ToByte(sa + da - sa * da);
    }
}

}  // namespace player
