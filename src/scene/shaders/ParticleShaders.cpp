#include "scene/shaders/ParticleShaders.h"
#include "platform/graphics/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/graphics/Sampler.h"
#include "platform/graphics/TexelSpan.h"

namespace player {

using namespace platform;

namespace {

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN gives 0

// Texel × vertex colour × "_Color", saturated, premultiplied, alpha times the blend flag in extra.x. The
// vertex stages put the texture coordinate in texture space and the particle's colour in the vertex colour.
class ParticleProgram : public PixelProgram {
public:
    explicit ParticleProgram(const ShaderInputs& in)
        : sampler_(in.MakeSampler(Shader::PropertyToID("_MainTex"))), tint_(in.GetColor(Shader::PropertyToID("_Color"))) {
        if (in.IsKeywordEnabled("SATURATION")) {
            saturate_ = true;
            saturation_ = in.GetFloat(Shader::PropertyToID("_Saturation"));
        }
        width_ = static_cast<float>(sampler_.width());
        height_ = static_cast<float>(sampler_.height());
    }

    void Shade(const PixelSpan& s, Color* out) const override {
        constexpr float k255 = 1.0f / 255.0f;
        const bool flat = s.ddx.color == Color{0, 0, 0, 0} && s.ddx.extra.x == 0;
        Color tint = s.start.color * tint_;
        float flag = s.start.extra.x;
        ForEachTexel(sampler_, s, [&](int i, const uint8_t* b) {
            if (!flat) {
                const float k = static_cast<float>(i);
                tint = (s.start.color + s.ddx.color * k) * tint_;
                flag = s.start.extra.x + s.ddx.extra.x * k;
            }
            Color c{b[0] * k255 * tint.r, b[1] * k255 * tint.g, b[2] * k255 * tint.b, b[3] * k255 * tint.a};
            if (saturate_) Saturate(c, saturation_);
            const float a = Clamp01(c.a);
            out[i] = {c.r * a, c.g * a, c.b * a, a * flag};
        });
    }

protected:
    // A point of the atlas, in pixels from its top-left corner, as texture coordinates (v up).
    void AtlasToTexture(float px, float py, Varyings& v) const {
        v.u = px / width_;
        v.v = 1.0f - py / height_;
    }

public:
    // The common case in integers: one colour over the run (a particle's quad), no tint above 1, no
    // saturation, the blend flag 1. Texel × colour premultiplied and blended over is then the texel
    // straight over what lies behind: within a level of Shade and the general blend.
    bool ShadeAndBlend(const PixelSpan& s, const ResolvedBlend& blend, uint8_t* target) const override {
        using F = BlendFactor;
        if (saturate_ || !(s.ddx.color == Color{0, 0, 0, 0}) || s.ddx.extra.x != 0.0f || s.start.extra.x != 1.0f)
            return false;
        if (blend.src != F::One || blend.dst != F::OneMinusSrcAlpha || blend.srcAlpha != F::One ||
            blend.dstAlpha != F::OneMinusSrcAlpha || blend.op != BlendOp::Add || blend.opAlpha != BlendOp::Add)
            return false;
        const Color tint = s.start.color * tint_;
        if (!(tint.r <= 1.0f && tint.g <= 1.0f && tint.b <= 1.0f && tint.a <= 1.0f)) return false;
        ForEachTexelChunk(sampler_, s, [&](int first, const uint8_t* texels, int n) {
            BlendTintedTexelsOver(target + static_cast<size_t>(first) * 4, texels, n, tint);
        });
        return true;
    }

private:
    Sampler sampler_;
    Color tint_;
    bool saturate_ = false;
    float saturation_ = 1.0f;
    float width_ = 1, height_ = 1;
};

// The colour of a packed 0..255 RGB number.
Color Unpacked(float packed, float alpha) {
    // Whole numbers up to 2^24 are exact in a float; anything else is rounded into that range.
    const float whole = packed > 0 ? std::min(std::nearbyint(packed), 16777215.0f) : 0.0f;
    const auto p = static_cast<uint32_t>(whole);
    constexpr float k255 = 1.0f / 255.0f;
    return {static_cast<float>(p & 255) * k255, static_cast<float>((p >> 8) & 255) * k255,
            static_cast<float>((p >> 16) & 255) * k255, Clamp01(alpha)};
}

class UniformProgram : public ParticleProgram {
public:
    explicit UniformProgram(const ShaderInputs& in)
        : ParticleProgram(in),
          a_(in.GetVectorArray(Shader::PropertyToID("_BufferA"))),
          b_(in.GetVectorArray(Shader::PropertyToID("_BufferB"))),
          c_(in.GetVectorArray(Shader::PropertyToID("_BufferC"))) {}

    // The buffers are read only here, while the draw that holds them is being recorded.
    void Vertex(const VertexInput& in, VertexOutput& out) const override {
        const float z = in.position.z;
        const size_t count = std::min({a_.size(), b_.size(), c_.size()});
        if (!(z >= 0 && z < static_cast<float>(count))) {
            out.position = {};  // no entry: the quad collapses to a point and draws nothing
            return;
        }
        const auto k = static_cast<size_t>(z + 0.5f);
        const Vector4 a = a_[k], b = b_[k], c = c_[k];
        const float x = in.position.x * a.x, y = in.position.y * a.y;
        const float cs = std::cos(c.x), sn = std::sin(c.x);
        out.position = {a.z + x * cs - y * sn, a.w + x * sn + y * cs, 0};
        AtlasToTexture(b.z + in.uv.x * b.x, b.w + (1.0f - in.uv.y) * b.y, out.varyings);
        out.varyings.color = Unpacked(c.z, c.w);
        out.varyings.extra = {c.y, 0, 0, 0};
    }

private:
    std::span<const Vector4> a_, b_, c_;
};

class MeshProgram : public ParticleProgram {
public:
    using ParticleProgram::ParticleProgram;

    void Vertex(const VertexInput& in, VertexOutput& out) const override {
        out.position = {in.position.x, in.position.y, 0};
        AtlasToTexture(in.uv.x, in.uv.y, out.varyings);
        out.varyings.color = in.color;
        out.varyings.extra = {in.position.z, 0, 0, 0};
    }
};

template <class Program>
std::shared_ptr<Shader> FindOrRegister(const char* name) {
    if (auto shader = Shader::Find(name)) return shader;
    BlendState blend;
    blend.src = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::One));
    blend.dst = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::OneMinusSrcAlpha));
    return Shader::Register({name,
                             {ShaderProperty::TextureValue("_MainTex", "white"),
                              ShaderProperty::ColorValue("_Color", Color::White()),
                              ShaderProperty::Float("_Saturation", 1.0f)},
                             RenderQueue::Transparent, blend,
                             [](const ShaderInputs& in) { return std::make_unique<Program>(in); }});
}

}  // namespace

std::shared_ptr<Shader> ParticleShaders::Uniform() { return FindOrRegister<UniformProgram>(kUniform); }

std::shared_ptr<Shader> ParticleShaders::Mesh() { return FindOrRegister<MeshProgram>(kMesh); }

}  // namespace player
