// The shaders every run has: textured, tinted sprites in straight or premultiplied alpha, opaque and
// transparent unlit textures, and the copy that blits use.
#include "platform/graphics/Shader.h"

#include "platform/graphics/Rasterizer.h"
#include "platform/graphics/TexelSpan.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Texture × vertex colour × "_Color"; with the keyword "SATURATION", the colour is then moved toward its
// luma by "_Saturation" (1 full colour, 0 grey) the way tints with saturation are computed elsewhere.
// Premultiplied variants multiply the colour by its alpha last.
class TexturedProgram : public PixelProgram {
public:
    TexturedProgram(const ShaderInputs& in, bool premultiply)
        : sampler_(in.MakeSampler(Shader::PropertyToID("_MainTex"))),
          tint_(in.GetColor(Shader::PropertyToID("_Color"))),
          premultiply_(premultiply) {
        if (in.IsKeywordEnabled("SATURATION")) {
            saturate_ = true;
            saturation_ = in.GetFloat(Shader::PropertyToID("_Saturation"));
        }
    }

    void Shade(const PixelSpan& s, Color* out) const override {
        uint8_t texels[kSpanPixels * 4];
        const bool flatColor = s.ddx.color == Color{0, 0, 0, 0};
        Color tint = s.start.color * tint_;
        constexpr float k255 = 1.0f / 255.0f;
        for (int first = 0; first < s.count; first += kSpanPixels) {
            int n = std::min(kSpanPixels, s.count - first);
            Sample(s, first, n, texels);
            for (int i = 0; i < n; ++i) {
                const uint8_t* b = texels + i * 4;
                if (!flatColor) tint = (s.start.color + s.ddx.color * static_cast<float>(first + i)) * tint_;
                Color c{b[0] * k255 * tint.r, b[1] * k255 * tint.g, b[2] * k255 * tint.b, b[3] * k255 * tint.a};
                if (saturate_) Saturate(c, saturation_);
                if (premultiply_) c.r *= c.a, c.g *= c.a, c.b *= c.a;
                out[first + i] = c;
            }
        }
    }

    // Integer path for the common case: one tint over the run and the usual sprite blends.
    bool ShadeAndBlend(const PixelSpan& s, const ResolvedBlend& blend, uint8_t* dst) const override {
        if (saturate_ || !(s.ddx.color == Color{0, 0, 0, 0})) return false;
        Mode mode = Classify(blend);
        if (mode == Mode::None) return false;
        Color tint = s.start.color * tint_;
        unsigned tr = Fixed(tint.r), tg = Fixed(tint.g), tb = Fixed(tint.b), ta = Fixed(tint.a);
        const bool plainTint = tr == 256 && tg == 256 && tb == 256;
        // Premultiplying rounds the tinted colour a second time, and the shader multiplies by an alpha it
        // has not clamped: only an untinted draw stays within a level of the general path there.
        if ((premultiply_ || mode == Mode::PremultipliedOver) && !(plainTint && ta == 256)) return false;
        uint8_t texels[kSpanPixels * 4];
        for (int first = 0; first < s.count; first += kSpanPixels) {
            int n = std::min(kSpanPixels, s.count - first);
            Sample(s, first, n, texels);
            if (!premultiply_ && mode == Mode::StraightOver) {
                BlendTintedTexelsOver(dst, texels, n, tint);
                dst += n * 4;
                continue;
            }
            if (!premultiply_ && mode == Mode::Additive) {
                BlendTintedTexelsAdd(dst, texels, n, tint);
                dst += n * 4;
                continue;
            }
            int i = 0;
            for (; i < n; ++i, dst += 4) {
                const uint8_t* t = texels + i * 4;
                unsigned a = Mul(t[3], ta);
                // Nothing to add: no coverage, and under a premultiplied blend no colour either.
                if (a == 0 && mode != Mode::Copy && !premultiply_ &&
                    (mode != Mode::PremultipliedOver || (t[0] | t[1] | t[2]) == 0))
                    continue;
                unsigned r = t[0], g = t[1], b = t[2];
                if (!plainTint) r = Mul(r, tr), g = Mul(g, tg), b = Mul(b, tb);
                if (premultiply_) r = Div255(r * a), g = Div255(g * a), b = Div255(b * a);
                unsigned inv = 255 - a;
                switch (mode) {
                    case Mode::Copy: dst[0] = Byte(r), dst[1] = Byte(g), dst[2] = Byte(b), dst[3] = Byte(a); break;
                    case Mode::StraightOver: {
                        // All four channels at once in 16-bit lanes: colour s·a + d·(1 − a), alpha a + d·(1 − a)
                        // (as 255·a + d·(255 − a)); every lane stays below 65536 and ends at most 255.
                        constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
                        uint64_t src = r | static_cast<uint64_t>(g) << 16 | static_cast<uint64_t>(b) << 32 | 255ull << 48;
                        uint64_t x = src * a + SpreadTexel(dst) * inv + 0x0080008000800080ull;
                        x = ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
                        x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
                        uint32_t packed = static_cast<uint32_t>(x | (x >> 16));
                        std::memcpy(dst, &packed, 4);
                        break;
                    }
                    case Mode::PremultipliedOver:
                        dst[0] = Byte(r + Div255(dst[0] * inv));
                        dst[1] = Byte(g + Div255(dst[1] * inv));
                        dst[2] = Byte(b + Div255(dst[2] * inv));
                        dst[3] = Byte(a + Div255(dst[3] * inv));
                        break;
                    case Mode::Additive:
                        dst[0] = Byte(dst[0] + Div255(r * a));
                        dst[1] = Byte(dst[1] + Div255(g * a));
                        dst[2] = Byte(dst[2] + Div255(b * a));
                        dst[3] = Byte(a + Div255(dst[3] * inv));
                        break;
                    case Mode::None: break;
                }
            }
        }
        return true;
    }

private:
    static constexpr int kSpanPixels = 64;
    enum class Mode { None, Copy, StraightOver, PremultipliedOver, Additive };

    static Mode Classify(const ResolvedBlend& b) {
        using F = BlendFactor;
        if (b.op != BlendOp::Add || b.opAlpha != BlendOp::Add) return Mode::None;
        if (b.src == F::One && b.dst == F::Zero && b.srcAlpha == F::One && b.dstAlpha == F::Zero) return Mode::Copy;
        bool coverage = b.srcAlpha == F::One && b.dstAlpha == F::OneMinusSrcAlpha;
        if (!coverage) return Mode::None;
        if (b.src == F::SrcAlpha && b.dst == F::OneMinusSrcAlpha) return Mode::StraightOver;
        if (b.src == F::One && b.dst == F::OneMinusSrcAlpha) return Mode::PremultipliedOver;
        if (b.src == F::SrcAlpha && b.dst == F::One) return Mode::Additive;
        return Mode::None;
    }
    // Tints as 8.8 fixed point; a channel times a tint, rounded and limited to a byte.
    static unsigned Fixed(float f) {
        if (!(f > 0.0f)) return 0;
        return f >= 255.0f ? 65280u : static_cast<unsigned>(f * 256.0f + 0.5f);
    }
    static unsigned Mul(unsigned channel, unsigned fixed) { return std::min(255u, (channel * fixed + 128) >> 8); }
    static unsigned Div255(unsigned x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }  // rounded x / 255
    static uint8_t Byte(unsigned v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

    void Sample(const PixelSpan& s, int first, int n, uint8_t* texels) const {
        const Vector4 st = sampler_.scaleOffset();
        int level = sampler_.ChooseLevel(s.ddx.u * st.x, s.ddx.v * st.y, s.ddy.u * st.x, s.ddy.v * st.y);
        float f = static_cast<float>(first);
        float u0 = (s.start.u + s.ddx.u * f) * st.x + st.z, v0 = (s.start.v + s.ddx.v * f) * st.y + st.w;
        sampler_.SampleSpan(u0, s.ddx.u * st.x, v0, s.ddx.v * st.y, n, level, texels);
    }

    Sampler sampler_;
    Color tint_;
    bool premultiply_;
    bool saturate_ = false;
    float saturation_ = 1.0f;
};

std::vector<ShaderProperty> SpriteProperties(int src, int dst) {
    return {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", Color::White()),
            ShaderProperty::Float("_Saturation", 1.0f),        ShaderProperty::Int("_SrcBlend", src),
            ShaderProperty::Int("_DstBlend", dst),             ShaderProperty::Int("_BlendOp", 0)};
}

// Colour from the blend properties; alpha accumulates coverage (One, OneMinusSrcAlpha), so what a
// straight-alpha draw leaves in a transparent render texture is premultiplied colour with its coverage.
BlendState PropertyBlend() {
    BlendState b;
    b.src = BlendSetting::FromProperty("_SrcBlend");
    b.dst = BlendSetting::FromProperty("_DstBlend");
    b.op = BlendSetting::FromProperty("_BlendOp");
    b.separateAlpha = true;
    b.srcAlpha = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::One));
    b.dstAlpha = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::OneMinusSrcAlpha));
    return b;
}

BlendState FixedBlend(BlendFactor src, BlendFactor dst) {
    BlendState b;
    b.src = BlendSetting::Fixed(static_cast<int32_t>(src));
    b.dst = BlendSetting::Fixed(static_cast<int32_t>(dst));
    return b;
}

}  // namespace

void RegisterBuiltinShaders() {
    constexpr int kSrcAlpha = static_cast<int>(BlendFactor::SrcAlpha);
    constexpr int kOneMinusSrcAlpha = static_cast<int>(BlendFactor::OneMinusSrcAlpha);
    constexpr int kOne = static_cast<int>(BlendFactor::One);

    Shader::Register({Shader::kSpritesDefault, SpriteProperties(kSrcAlpha, kOneMinusSrcAlpha), RenderQueue::Transparent,
                      PropertyBlend(),
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});

    BlendState premultiplied = PropertyBlend();
    premultiplied.separateAlpha = false;  // premultiplied colour and coverage blend alike
    Shader::Register({Shader::kPremultiplied, SpriteProperties(kOne, kOneMinusSrcAlpha), RenderQueue::Transparent,
                      premultiplied,
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, true); }});

    Shader::Register({Shader::kUnlitTexture,
                      {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", Color::White())},
                      RenderQueue::Geometry, FixedBlend(BlendFactor::One, BlendFactor::Zero),
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});

    BlendState transparent = FixedBlend(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    transparent.separateAlpha = true;
    transparent.srcAlpha = BlendSetting::Fixed(kOne);
    transparent.dstAlpha = BlendSetting::Fixed(kOneMinusSrcAlpha);
    Shader::Register({Shader::kUnlitTransparent,
                      {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", Color::White())},
                      RenderQueue::Transparent, transparent,
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});

    Shader::Register({Shader::kBlitCopy,
                      {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", Color::White())},
                      RenderQueue::Overlay, FixedBlend(BlendFactor::One, BlendFactor::Zero),
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});
}

}  // namespace platform
