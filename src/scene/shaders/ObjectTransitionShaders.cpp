/*
 * Draws a premultiplied picture while it appears or disappears, with "_k" running from 0 to 1.
 * ImposterProgram samples the picture and scales it by a factor; the wipe varies that factor with
 * position, and the blur swaps the picture for a softened copy when the program is built. The
 * inputs are read once, in the constructors. Pixels leave either through Shade, as colours for a
 * general blender, or through ShadeAndBlend, straight into the target, so a change to one path has
 * to be matched in the other.
 */
#include "scene/shaders/ObjectTransitionShaders.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/Rasterizer.h"

namespace player {

namespace {

using platform::ShaderProperty;

int Id(const char* name) { return platform::Shader::PropertyToID(name); }

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN → 0

// Premultiplied pictures over what lies behind.
platform::BlendState PremultipliedOver() {
    // Source colour is added in full because it already contains its alpha: 0.5 at alpha 0.5 over
    // 0.4 gives 0.5 + 0.4 · 0.5 = 0.7.
    platform::BlendState b;
    b.src = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::One));
    b.dst = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::OneMinusSrcAlpha));
    return b;
}

// The picture's texel at each pixel, times a factor of the pixel's texture coordinate.
class ImposterProgram : public platform::PixelProgram {
public:
    explicit ImposterProgram(const platform::ShaderInputs& in)
        : sampler_(in.MakeSampler(Id("_MainTex"))), k_(Clamp01(in.GetFloat(Id("_k")))) {}

    void Shade(const platform::PixelSpan& s, platform::Color* out) const override {
        constexpr float k255 = 1.0f / 255.0f;
        for (int i = 0; i < s.count; ++i) {
            float fi = static_cast<float>(i);
            float u = s.start.u + s.ddx.u * fi, v = s.start.v + s.ddx.v * fi;
            float f = Factor(u, v);
            // Skips the texture lookup where nothing shows.
            if (f <= 0.0f) {
                out[i] = platform::Color::Clear();
                continue;
            }
            uint8_t t[4];
            sampler_.SampleBytes(sampler_.TransformU(u), sampler_.TransformV(v), 0, t);
            f *= k255;
            // Alpha is scaled together with the colour, which keeps the result premultiplied: a
            // texel of (200, 100, 0, 200) at factor 0.5 gives about (0.39, 0.20, 0, 0.39).
            out[i] = {t[0] * f, t[1] * f, t[2] * f, t[3] * f};
        }
    }

    // Over what lies behind, in integers (within a level of Shade and the general blend): the run's texels
    // sampled together, then scaled by the factor, one for the whole run unless it varies with position.
    bool ShadeAndBlend(const platform::PixelSpan& s, const platform::ResolvedBlend& blend, uint8_t* target) const override {
        using F = platform::BlendFactor;
        // Only the blend that PremultipliedOver describes is written out here. Any other is
        // refused before the target is touched.
        if (blend.src != F::One || blend.dst != F::OneMinusSrcAlpha || blend.srcAlpha != F::One ||
            blend.dstAlpha != F::OneMinusSrcAlpha || blend.op != platform::BlendOp::Add ||
            blend.opAlpha != platform::BlendOp::Add)
            return false;
        constexpr int kChunk = 64;
        uint8_t texels[kChunk * 4];
        const platform::Vector4 st = sampler_.scaleOffset();
        const bool uniform = UniformFactor();
        // True means the span is dealt with: at k = 0 the target is already right as it stands.
        if (uniform && k_ <= 0.0f) return true;
        for (int first = 0; first < s.count; first += kChunk) {
            const int n = std::min(kChunk, s.count - first);
            const float f = static_cast<float>(first);
            const float u0 = s.start.u + s.ddx.u * f, v0 = s.start.v + s.ddx.v * f;
            // The texture's scale and offset are applied by hand, since SampleSpan takes a start
            // and a step. The step gets the scale only: adding the offset to it would shift the
            // picture further with each pixel.
            sampler_.SampleSpan(u0 * st.x + st.z, s.ddx.u * st.x, v0 * st.y + st.w, s.ddx.v * st.y, n, 0, texels);
            uint8_t* at = target + static_cast<size_t>(first) * 4;
            if (uniform) {
                platform::BlendScaledPremultipliedOver(at, texels, n, k_);
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const float fi = static_cast<float>(i);
                // Factor takes the coordinate before the texture's scale and offset, as Shade
                // passes it, so both paths put a wipe's edge in the same place.
                const float factor = Factor(u0 + s.ddx.u * fi, v0 + s.ddx.v * fi);
                if (factor > 0.0f) platform::BlendScaledPremultipliedOver(at + i * 4, texels + i * 4, 1, factor);
            }
        }
        return true;
    }

protected:
    // A subclass whose factor depends on position must override UniformFactor as well, or
    // ShadeAndBlend would use plain k for the whole run.
    virtual float Factor(float, float) const { return k_; }
    // Whether Factor is k everywhere.
    virtual bool UniformFactor() const { return true; }

    platform::Sampler sampler_;
    float k_;
};

class BlurProgram : public ImposterProgram {
public:
    explicit BlurProgram(const platform::ShaderInputs& in) : ImposterProgram(in) {
        // The blur shrinks as k grows: a size of 6 gives sigma 3 at k = 0.5 and none at k = 1,
        // where the original texture is kept. The negated test below also turns away NaN.
        float sigma = in.GetFloat(Id("_BlurSize")) * (1.0f - k_);
        if (!(sigma >= 0.01f) || !sampler_.valid()) return;
        const platform::TextureLevelView& level = sampler_.view().levels[0];
        // The cap limits the kernel to a radius of 768 texels, however large the property is.
        Blur(level, std::min(sigma, 256.0f));
        platform::TextureView view = sampler_.view();
        view.levelCount = 1;
        // The view only points into blurred_, so that buffer must live as long as the sampler and
        // must not be resized afterwards. A copied program would still point at the first one's
        // buffer.
        view.levels[0] = {blurred_.data(), level.width, level.height};
        view.wrapU = view.wrapV = platform::TextureWrapMode::Clamp;
        sampler_ = platform::Sampler(view, sampler_.scaleOffset());
    }

private:
    // Rows, then columns, in floats; outside the picture is transparent.
    void Blur(const platform::TextureLevelView& level, float sigma) {
        const int w = level.width, h = level.height;
        // Three sigmas hold nearly all of a Gaussian's weight; sigma 3 gives a radius of 9 and 19
        // weights.
        const int r = static_cast<int>(std::ceil(3.0f * sigma));
        std::vector<float> weights(static_cast<size_t>(2 * r + 1));
        float total = 0;
        for (int i = -r; i <= r; ++i) total += weights[static_cast<size_t>(i + r)] = std::exp(-0.5f * i * i / (sigma * sigma));
        // Makes the weights sum to 1, so the inside of an evenly coloured area keeps its level.
        for (float& x : weights) x /= total;

        std::vector<float> rows(static_cast<size_t>(w) * h * 4, 0.0f);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = level.rgba + static_cast<size_t>(y) * w * 4;
            float* dst = rows.data() + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; ++x) {
                float acc[4] = {0, 0, 0, 0};
                // Limits the kernel to texels inside the row: at x = 0 it runs from 0 to r. The
                // lost weights are not shared out again, which is what makes the borders fade.
                int from = std::max(-r, -x), to = std::min(r, w - 1 - x);
                for (int i = from; i <= to; ++i) {
                    const uint8_t* p = src + static_cast<size_t>(x + i) * 4;
                    float wt = weights[static_cast<size_t>(i + r)];
                    acc[0] += wt * p[0], acc[1] += wt * p[1], acc[2] += wt * p[2], acc[3] += wt * p[3];
                }
                std::copy(acc, acc + 4, dst + static_cast<size_t>(x) * 4);
            }
        }
        blurred_.assign(static_cast<size_t>(w) * h * 4, 0);
        const size_t stride = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            int from = std::max(-r, -y), to = std::min(r, h - 1 - y);
            uint8_t* dst = blurred_.data() + static_cast<size_t>(y) * stride;
            // Walks bytes rather than pixels, since the four channels are treated alike; one
            // stride further down is the same channel in the next row.
            for (size_t c = 0; c < stride; ++c) {
                float acc = 0;
                const float* col = rows.data() + c;
                for (int i = from; i <= to; ++i) acc += weights[static_cast<size_t>(i + r)] * col[static_cast<size_t>(y + i) * stride];
                dst[c] = static_cast<uint8_t>(std::clamp(acc + 0.5f, 0.0f, 255.0f));
            }
        }
    }

    std::vector<uint8_t> blurred_;
};

class WipeProgram : public ImposterProgram {
public:
    // The lower limit on softness keeps the division in Factor away from zero and still leaves an
    // almost hard edge.
    explicit WipeProgram(const platform::ShaderInputs& in)
        : ImposterProgram(in), direction_(in.GetVector(Id("_direction"))), soft_(std::max(in.GetFloat(Id("_Soft")), 1e-4f)) {}

protected:
    float Factor(float u, float v) const override {
        // s is the position along the direction, 0 to 1 from left to right for (1, 0). Stretching
        // k by the soft width hides everything at k = 0 and shows everything at k = 1, as long as
        // s stays within 0 to 1. With k = 0.5 and softness 0.1, s = 0.45 gives 1, 0.5 gives 0.5
        // and 0.55 gives 0.
        float s = (u - 0.5f) * direction_.x + (v - 0.5f) * direction_.y + 0.5f;
        return Clamp01((k_ * (1.0f + soft_) - s) / soft_);
    }
    bool UniformFactor() const override { return false; }

private:
    platform::Vector4 direction_;
    float soft_;
};

std::vector<ShaderProperty> Properties(std::vector<ShaderProperty> more) {
    std::vector<ShaderProperty> p = {ShaderProperty::TextureValue("_MainTex", "clear"), ShaderProperty::Float("_k", 1.0f)};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// The name decides: while a shader is registered under it, that one is returned and the properties
// and program passed in are dropped.
std::shared_ptr<platform::Shader> Registered(const char* name, std::vector<ShaderProperty> properties,
                                             platform::ProgramFactory program) {
    // Registered again after a reset of the registry (tests).
    if (auto shader = platform::Shader::Find(name)) return shader;
    return platform::Shader::Register(
        {name, std::move(properties), platform::RenderQueue::Transparent, PremultipliedOver(), std::move(program)});
}

}  // namespace

std::shared_ptr<platform::Shader> ObjectTransitionShaders::Fade() {
    return Registered(kFade, Properties({}),
                      [](const platform::ShaderInputs& in) { return std::make_unique<ImposterProgram>(in); });
}

std::shared_ptr<platform::Shader> ObjectTransitionShaders::Blur() {
    return Registered(kBlur, Properties({ShaderProperty::Float("_BlurSize", 6.0f)}),
                      [](const platform::ShaderInputs& in) { return std::make_unique<BlurProgram>(in); });
}

std::shared_ptr<platform::Shader> ObjectTransitionShaders::Wipe() {
    return Registered(kWipe,
                      Properties({ShaderProperty::VectorValue("_direction", {1, 0, 0, 0}), ShaderProperty::Float("_Soft", 0.1f)}),
                      [](const platform::ShaderInputs& in) { return std::make_unique<WipeProgram>(in); });
}

// Calling this again is harmless, since names already registered are found and not added twice.
void ObjectTransitionShaders::RegisterAll() {
    Fade();
    Blur();
    Wipe();
}

}  // namespace player
