/*
 * Draws skeleton pages by sampling the page texture, bringing each texel to premultiplied alpha
 * and multiplying it by vertex colour and material tint, with an optional second, dark colour. The
 * constructor takes the material's inputs; Vertex then passes a vertex's dark colour on in the
 * extra varying, and Shade steps both colours along a span of pixels. Registration ties the
 * properties, the blend factors and the factory for these programs to one shader name.
 */
#include "platform/spine/SpineShader.h"

#include "platform/graphics/TexelSpan.h"
#include "platform/spine/Atlas.h"

namespace platform::spine {

namespace {

class SpineProgram : public PixelProgram {
public:
    explicit SpineProgram(const ShaderInputs& in)
        : sampler_(in.MakeSampler(Shader::PropertyToID("_MainTex"))),
          straight_(in.GetFloat(Shader::PropertyToID(Atlas::kStraightAlphaProperty)) > 0.5f),
          dark_(in.GetVectorArray(Shader::PropertyToID(kDarkColorsProperty))) {
        Color t = in.GetColor(Shader::PropertyToID("_Color"));
        tint_ = {t.r * t.a, t.g * t.a, t.b * t.a, t.a};  // premultiplied, like everything else here
        if (in.IsKeywordEnabled("SATURATION")) {
            saturate_ = true;
            saturation_ = in.GetFloat(Shader::PropertyToID("_Saturation"));
        }
    }

    // The array is read only here, while the draw that holds it is being recorded.
    void Vertex(const VertexInput& in, VertexOutput& out) const override {
        PixelProgram::Vertex(in, out);
        // A vertex beyond the end of the array keeps the extra that the base class left in place.
        if (in.index >= 0 && static_cast<size_t>(in.index) < dark_.size()) out.varyings.extra = dark_[static_cast<size_t>(in.index)];
    }

    void Shade(const PixelSpan& s, Color* out) const override {
        constexpr float k255 = 1.0f / 255.0f;
        // Asks only for the length of the array; the dark colours themselves arrive interpolated
        // in extra.
        const bool twoColour = !dark_.empty();
        ForEachTexel(sampler_, s, [&](int i, const uint8_t* b) {
            const float a = b[3] * k255;
            Color c{b[0] * k255, b[1] * k255, b[2] * k255, a};
            // White at half coverage, (1, 1, 1, 0.5), becomes (0.5, 0.5, 0.5, 0.5). Both formulas
            // below count on r, g and b being no larger than a.
            if (straight_) c.r *= a, c.g *= a, c.b *= a;
            const float f = static_cast<float>(i);
            const Color light = s.start.color + s.ddx.color * f;
            if (twoColour) {
                // The texel's white part takes the light colour, its black part the dark one (which comes
                // premultiplied by the light's alpha), both within the texel's coverage.
                const Vector4 d{s.start.extra.x + s.ddx.extra.x * f, s.start.extra.y + s.ddx.extra.y * f,
                                s.start.extra.z + s.ddx.extra.z * f, 0};
                // At coverage 1 a white texel gives exactly the light colour and a black one
                // exactly d. At coverage 0.5 a white texel has c = a = 0.5, so the dark term is 0
                // and half the light colour remains.
                c = {c.r * light.r + (a - c.r) * d.x, c.g * light.g + (a - c.g) * d.y, c.b * light.b + (a - c.b) * d.z,
                     a * light.a};
                c = c * tint_;
            } else {
                c = c * light * tint_;
            }
            if (saturate_) Saturate(c, saturation_);
            out[i] = c;
        });
    }

private:
    Sampler sampler_;
    Color tint_;
    bool straight_;
    std::span<const Vector4> dark_;
    bool saturate_ = false;
    float saturation_ = 1.0f;
};

}  // namespace

std::shared_ptr<Shader> RegisterSpineShader() {
    // The factors are looked up by property name, so materials can blend differently with the same
    // shader.
    BlendState blend;
    blend.src = BlendSetting::FromProperty("_SrcBlend");
    blend.dst = BlendSetting::FromProperty("_DstBlend");
    return Shader::Register({kSpineShaderName,
                             {ShaderProperty::TextureValue("_MainTex", "clear"),
                              ShaderProperty::ColorValue("_Color", Color::White()),
                              ShaderProperty::Float("_Saturation", 1.0f),
                              ShaderProperty::Float(Atlas::kStraightAlphaProperty, 0.0f),
                              ShaderProperty::Int("_SrcBlend", static_cast<int>(BlendFactor::One)),
                              ShaderProperty::Int("_DstBlend", static_cast<int>(BlendFactor::OneMinusSrcAlpha))},
                             RenderQueue::Transparent, blend,
                             [](const ShaderInputs& in) { return std::make_unique<SpineProgram>(in); }});
}

}  // namespace platform::spine
