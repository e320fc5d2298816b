#include "scene/shaders/VideoShader.h"

#include "scene/shaders/SceneShaders.h"

#include <algorithm>
#include <utility>

namespace player {

namespace {

using platform::ShaderProperty;

class VideoProgram : public ImageProgram {
public:
    explicit VideoProgram(const platform::ShaderInputs& in)
        : ImageProgram(in),
          separate_(in.IsKeywordEnabled("SEPARATE_ALPHA")),
          offset_(in.GetVector(platform::Shader::PropertyToID("_AlphaOffset"))),
          saturation_(in.GetFloat(platform::Shader::PropertyToID("_Saturation"))) {}

protected:
    void SampleTexels(const platform::PixelSpan& s, int first, int n, uint8_t* texels) const override {
        if (!separate_) {
            ImageProgram::SampleTexels(s, first, n, texels);
        } else {
            // The colour and the mask each lie on a line of the frame: sampled a run at a time.
            const platform::Vector4 st = sampler_.scaleOffset();
            const float k = static_cast<float>(first);
            const float x = s.start.u + s.ddx.u * k, down = 1.0f - (s.start.v + s.ddx.v * k);
            const float cu = x * offset_.x, cv = 1.0f - down * offset_.y;
            const float mu = cu + offset_.z, mv = cv - offset_.w;
            const float du = s.ddx.u * offset_.x * st.x, dv = s.ddx.v * offset_.y * st.y;
            uint8_t mask[kMaskChunk * 4];
            sampler_.SampleSpan(cu * st.x + st.z, du, cv * st.y + st.w, dv, n, 0, texels);
            // The mask's own part of the frame, half a texel in from its edges: filtering across the seam
            // would take the colour's last texels for mask, a line of colour along the quad's edge where it
            // is drawn at another size than the frame's.
            const MaskArea area = Area(st);
            const float mu0 = mu * st.x + st.z, mv0 = mv * st.y + st.w;
            for (int done = 0; done < n; done += kMaskChunk) {
                const int m = std::min(kMaskChunk, n - done);
                const float d = static_cast<float>(done);
                sampler_.SampleSpan(mu0 + du * d, du, mv0 + dv * d, dv, m, 0, mask);
                for (int i = 0; i < m; ++i) {
                    const float f = d + static_cast<float>(i);
                    const float u = mu0 + du * f, v = mv0 + dv * f;
                    if (u < area.u0 || u > area.u1 || v < area.v0 || v > area.v1)
                        sampler_.SampleSpan(std::clamp(u, area.u0, area.u1), 0, std::clamp(v, area.v0, area.v1), 0, 1, 0,
                                            mask + i * 4);
                    texels[(done + i) * 4 + 3] = mask[i * 4];
                }
            }
        }
        if (saturation_ != 1.0f) {
            for (int i = 0; i < n; ++i) {
                uint8_t* t = texels + i * 4;
                float luma = 0.299f * t[0] + 0.587f * t[1] + 0.114f * t[2];
                for (int c = 0; c < 3; ++c) {
                    float v = luma + (static_cast<float>(t[c]) - luma) * saturation_;
                    t[c] = static_cast<uint8_t>(v <= 0.0f ? 0.0f : (v >= 255.0f ? 255.0f : v + 0.5f));
                }
            }
        }
    }

private:
    struct MaskArea {
        float u0, u1, v0, v1;
    };
    // Where the mask lies in texture coordinates, inset by half a texel (an empty range keeps its middle).
    MaskArea Area(const platform::Vector4& st) const {
        auto inset = [](float a, float b, float half) {
            if (a > b) std::swap(a, b);
            return b - a > 2 * half ? std::pair{a + half, b - half} : std::pair{(a + b) / 2, (a + b) / 2};
        };
        const float halfU = 0.5f / static_cast<float>(sampler_.width()), halfV = 0.5f / static_cast<float>(sampler_.height());
        auto [u0, u1] = inset(offset_.z * st.x + st.z, (offset_.z + offset_.x) * st.x + st.z, halfU);
        auto [v0, v1] = inset((1.0f - offset_.y - offset_.w) * st.y + st.w, (1.0f - offset_.w) * st.y + st.w, halfV);
        return {u0, u1, v0, v1};
    }

    static constexpr int kMaskChunk = 64;
    bool separate_;
    platform::Vector4 offset_;
    float saturation_;
};

// Colour from the blend integers; alpha accumulates coverage (One, OneMinusSrcAlpha), as the image
// shader's does, so a transparent target ends up with the coverage.
platform::BlendState PropertyBlend() {
    platform::BlendState b;
    b.src = platform::BlendSetting::FromProperty("_SrcBlend");
    b.dst = platform::BlendSetting::FromProperty("_DstBlend");
    b.op = platform::BlendSetting::FromProperty("_BlendOp");
    b.separateAlpha = true;
    b.srcAlpha = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::One));
    b.dstAlpha = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::OneMinusSrcAlpha));
    return b;
}

}  // namespace

std::shared_ptr<platform::Shader> VideoShader::Get() {
    // Registered again after a reset of the registry (tests).
    if (auto shader = platform::Shader::Find(kName)) return shader;
    return platform::Shader::Register(
        {kName,
         {ShaderProperty::TextureValue("_MainTex", "black"), ShaderProperty::ColorValue("_Color", platform::Color::White()),
          ShaderProperty::Float("_Saturation", 1.0f),
          ShaderProperty::Int("_SrcBlend", static_cast<int>(platform::BlendFactor::SrcAlpha)),
          ShaderProperty::Int("_DstBlend", static_cast<int>(platform::BlendFactor::OneMinusSrcAlpha)),
          ShaderProperty::Int("_BlendOp", static_cast<int>(platform::BlendOp::Add)),
          ShaderProperty::VectorValue("_AlphaOffset", {1, 1, 0, 0})},
         platform::RenderQueue::Transparent, PropertyBlend(),
         [](const platform::ShaderInputs& in) { return std::make_unique<VideoProgram>(in); }});
}

}  // namespace player
