#include "platform/spine/SpineShader.h"

#include "platform/graphics/TexelSpan.h"
#include "platform/spine/Atlas.h"

namespace platform::spine {

namespace {

class SpineProgram : public PixelProgram {
public:
    explicit SpineProgram(const ShaderInputs& in)
        : sampler_(in.MakeSampler(Shader::PropertyToID("_MainTex"))),
          straight_(in.GetFloat(Shader::PropertyToID(Atlas::kStraightAlphaProperty)) > 0.5f) {
        Color t = in.GetColor(Shader::PropertyToID("_Color"));
        tint_ = {t.r * t.a, t.g * t.a, t.b * t.a, t.a};  // premultiplied, like everything else here
        if (in.IsKeywordEnabled("SATURATION")) {
            saturate_ = true;
            saturation_ = in.GetFloat(Shader::PropertyToID("_Saturation"));
        }
    }

    void Shade(const PixelSpan& s, Color* out) const override {
        constexpr float k255 = 1.0f / 255.0f;
        ForEachTexel(sampler_, s, [&](int i, const uint8_t* b) {
            float a = b[3] * k255;
            Color c{b[0] * k255, b[1] * k255, b[2] * k255, a};
            if (straight_) c.r *= a, c.g *= a, c.b *= a;
            c = c * (s.start.color + s.ddx.color * static_cast<float>(i)) * tint_;
            if (saturate_) Saturate(c, saturation_);
            out[i] = c;
        });
    }

private:
    Sampler sampler_;
    Color tint_;
    bool straight_;
    bool saturate_ = false;
    float saturation_ = 1.0f;
};

}  // namespace

std::shared_ptr<Shader> RegisterSpineShader() {
    BlendState blend;
    blend.src = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::One));
    blend.dst = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::OneMinusSrcAlpha));
    return Shader::Register({kSpineShaderName,
                             {ShaderProperty::TextureValue("_MainTex", "clear"),
                              ShaderProperty::ColorValue("_Color", Color::White()),
                              ShaderProperty::Float("_Saturation", 1.0f),
                              ShaderProperty::Float(Atlas::kStraightAlphaProperty, 0.0f)},
                             RenderQueue::Transparent, blend,
                             [](const ShaderInputs& in) { return std::make_unique<SpineProgram>(in); }});
}

}  // namespace platform::spine
