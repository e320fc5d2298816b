/*
 * Registers a premultiplied-alpha shader and supplies the program that shades its spans. The
 * registered lambda builds a program from the shader inputs; its constructor reads the properties
 * and the keyword once, so Shade works on fixed values for the whole span.
 */
#include "platform/dragonbones/DragonBonesShader.h"

#include "platform/graphics/Sampler.h"
#include "platform/graphics/TexelSpan.h"

namespace platform::dragonbones {

namespace {

class DragonBonesProgram : public PixelProgram {
public:
    explicit DragonBonesProgram(const ShaderInputs& in)
        : sampler_(in.MakeSampler(Shader::PropertyToID("_MainTex"))),
          tint_(in.GetColor(Shader::PropertyToID("_Color"))),
          saturate_(in.IsKeywordEnabled("SATURATION")),
          saturation_(in.GetFloat(Shader::PropertyToID("_Saturation"))),
          alphaKept_(1.0f - in.GetFloat(Shader::PropertyToID("_AddBlend"))) {}

    void Shade(const PixelSpan& s, Color* out) const override {
        constexpr float k255 = 1.0f / 255.0f;
        ForEachTexel(sampler_, s, [&](int i, const uint8_t* t) {
            // Computed from the span's start instead of accumulated, so pixel i does not depend on
            // the ones before it.
            const Color vertex = s.start.color + s.ddx.color * static_cast<float>(i);
            Color c = Color{t[0] * k255, t[1] * k255, t[2] * k255, t[3] * k255} * vertex * tint_;
            // Works on the straight colour, before alpha is multiplied in.
            if (saturate_) Saturate(c, saturation_);
            // Red 0.8 at alpha 0.5 is written as 0.4. With "_AddBlend" 1 the written alpha is 0,
            // so OneMinusSrcAlpha becomes 1 and the background stays whole under the added colour.
            out[i] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a * alphaKept_};
        });
    }

private:
    Sampler sampler_;
    Color tint_;
    bool saturate_;
    float saturation_;
    float alphaKept_;
};

}  // namespace

std::shared_ptr<Shader> DragonBonesShader() {
    // Looking the name up first keeps repeated calls from registering it again.
    if (auto shader = Shader::Find(kDragonBonesShaderName)) return shader;
    BlendState blend;
    blend.src = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::One));
    blend.dst = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::OneMinusSrcAlpha));
    return Shader::Register({kDragonBonesShaderName,
                             {ShaderProperty::TextureValue("_MainTex", "white"),
                              ShaderProperty::ColorValue("_Color", Color::White()), ShaderProperty::Float("_Saturation", 1.0f),
                              ShaderProperty::Float("_AddBlend", 0.0f)},
                             RenderQueue::Transparent,
                             blend,
                             [](const ShaderInputs& in) { return std::make_unique<DragonBonesProgram>(in); }});
}

}  // namespace platform::dragonbones
