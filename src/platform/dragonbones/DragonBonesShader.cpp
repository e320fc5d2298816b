#include "platform/dragonbones/DragonBonesShader.h"

#include <algorithm>

#include "platform/graphics/Sampler.h"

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
        constexpr int kChunk = 64;
        constexpr float k255 = 1.0f / 255.0f;
        uint8_t texels[kChunk * 4];
        const Vector4 st = sampler_.scaleOffset();
        const int level = sampler_.ChooseLevel(s.ddx.u * st.x, s.ddx.v * st.y, s.ddy.u * st.x, s.ddy.v * st.y);
        for (int first = 0; first < s.count; first += kChunk) {
            const int n = std::min(kChunk, s.count - first);
            const float f = static_cast<float>(first);
            sampler_.SampleSpan((s.start.u + s.ddx.u * f) * st.x + st.z, s.ddx.u * st.x,
                                (s.start.v + s.ddx.v * f) * st.y + st.w, s.ddx.v * st.y, n, level, texels);
            for (int i = 0; i < n; ++i) {
                const uint8_t* t = texels + i * 4;
                const Color vertex = s.start.color + s.ddx.color * static_cast<float>(first + i);
                Color c = Color{t[0] * k255, t[1] * k255, t[2] * k255, t[3] * k255} * vertex * tint_;
                if (saturate_) {
                    const float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
                    c.r = luma + (c.r - luma) * saturation_;
                    c.g = luma + (c.g - luma) * saturation_;
                    c.b = luma + (c.b - luma) * saturation_;
                }
                out[first + i] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a * alphaKept_};
            }
        }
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
