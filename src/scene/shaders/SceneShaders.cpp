/*
 * Draws textured spans in software and blends them into an RGBA8 target, for a plain image, one
 * displaced by a height map and one that repeats and slides. The three programs share one
 * pipeline: ShadeAndBlend walks a span in pieces, has the virtual SampleTexels fetch the raw
 * texels, then tints and blends them, so a subclass changes only where texels come from. A program
 * reads its material inputs once, in its constructor, and its drawing methods are const.
 * Registration finds a shader by name before building one, so repeated requests share the
 * registered shader.
 */
#include "scene/shaders/SceneShaders.h"

#include <algorithm>

#include "platform/graphics/Rasterizer.h"
#include "platform/graphics/TexelSpan.h"

namespace player {

namespace {

// Pixels fetched per SampleTexels call, which bounds the stack buffers at 256 bytes. Overrides
// therefore see a span in pieces and must place pixel i at first + i, not at i.
constexpr int kChunk = 64;

using platform::ShaderProperty;

// The names must match those the programs and PropertyBlend look up. The blend defaults are the
// ones the integer "over" path of ShadeAndBlend accepts, so an untouched material can take it.
std::vector<ShaderProperty> ImageProperties() {
    return {ShaderProperty::TextureValue("_MainTex", "white"),
            ShaderProperty::ColorValue("_Color", platform::Color::White()),
            ShaderProperty::Float("_Saturation", 1.0f),
            ShaderProperty::Int("_SrcBlend", static_cast<int>(platform::BlendFactor::SrcAlpha)),
            ShaderProperty::Int("_DstBlend", static_cast<int>(platform::BlendFactor::OneMinusSrcAlpha)),
            ShaderProperty::Int("_BlendOp", static_cast<int>(platform::BlendOp::Add))};
}

// Colour from the blend integers; alpha accumulates coverage, so a transparent target ends up holding
// premultiplied colour with its coverage.
platform::BlendState PropertyBlend() {
    platform::BlendState b;
    b.src = platform::BlendSetting::FromProperty("_SrcBlend");
    b.dst = platform::BlendSetting::FromProperty("_DstBlend");
    b.op = platform::BlendSetting::FromProperty("_BlendOp");
    // Without separate factors alpha would use the colour's: source alpha 0.5 over an empty target
    // would store 0.5 · 0.5 = 0.25 instead of 0.5. The integer paths in ShadeAndBlend also test
    // for exactly these alpha factors.
    b.separateAlpha = true;
    b.srcAlpha = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::One));
    b.dstAlpha = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::OneMinusSrcAlpha));
    return b;
}

// Looks up a displacement per pixel, so neighbouring texels need not lie on a line and each is
// sampled singly.
class BreathProgram : public ImageProgram {
public:
    explicit BreathProgram(const platform::ShaderInputs& in)
        : ImageProgram(in),
          height_(in.MakeSampler(platform::Shader::PropertyToID("_HeightTex"))),
          rg_(in.GetVector(platform::Shader::PropertyToID("_OffsetRG"))),
          ba_(in.GetVector(platform::Shader::PropertyToID("_OffsetBA"))) {}

protected:
    void SampleTexels(const platform::PixelSpan& s, int first, int n, uint8_t* texels) const override {
        const float tw = static_cast<float>(sampler_.width()), th = static_cast<float>(sampler_.height());
        const platform::Vector4 st = sampler_.scaleOffset();
        for (int i = 0; i < n; ++i) {
            float k = static_cast<float>(first + i);
            float u = s.start.u + s.ddx.u * k, v = s.start.v + s.ddx.v * k;
            platform::Color h = height_.Sample(height_.TransformU(u), height_.TransformV(v));
            // The four channels add up, each weighting its own (x, y) pair. With h.r = 0.5, rg_.x
            // = 8 and the other terms zero, dx is 4 texels, which on an image 256 wide moves u by
            // 4 / 256 = 0.015625.
            float dx = h.r * rg_.x + h.g * rg_.z + h.b * ba_.x + h.a * ba_.z;
            float dy = h.r * rg_.y + h.g * rg_.w + h.b * ba_.y + h.a * ba_.w;
            // The shift is added before the texture's scale and offset, so it is scaled along with
            // the picture.
            sampler_.SampleBytes((u + dx / tw) * st.x + st.z, (v + dy / th) * st.y + st.w, 0, texels + i * 4);
        }
    }

private:
    platform::Sampler height_;
    platform::Vector4 rg_, ba_;
};

class ScrollProgram : public ImageProgram {
public:
    explicit ScrollProgram(const platform::ShaderInputs& in)
        : ImageProgram(in),
          perspective_(in.GetVector(platform::Shader::PropertyToID("_Perspective"))),
          scale_(in.GetVector(platform::Shader::PropertyToID("_Scale"))),
          offset_(in.GetVector(platform::Shader::PropertyToID("_Offset"))) {
        // The picture repeats whatever the texture's own wrap mode, which other images share.
        if (sampler_.valid()) {
            // The wrap mode is changed on a local view and a new sampler is built from it, keeping
            // the old scale and offset. The base constructor has already filled sampler_ by now.
            platform::TextureView view = sampler_.view();
            view.wrapU = view.wrapV = platform::TextureWrapMode::Repeat;
            sampler_ = platform::Sampler(view, sampler_.scaleOffset());
        }
    }

protected:
    void SampleTexels(const platform::PixelSpan& s, int first, int n, uint8_t* texels) const override {
        const platform::Vector4 st = sampler_.scaleOffset();
        const platform::Vector4& p = perspective_;
        // Where neither magnification changes along the run (no perspective, or the run along the side that
        // keeps it), the texels lie on a line: sampled together.
        if ((s.ddx.v == 0.0f || p.x == p.z) && (s.ddx.u == 0.0f || p.y == p.w)) {
            // h depends only on v and g only on u, so under this condition both are constant over
            // the run and can be taken from its first pixel.
            const float f = static_cast<float>(first);
            const float u = s.start.u + s.ddx.u * f, v = s.start.v + s.ddx.v * f;
            // The floor keeps the divisions below from meeting zero or a negative magnification.
            // With h = 2, u from 0 to 1 maps to 0.25 to 0.75, the middle half of the picture at
            // double size.
            const float h = std::max(p.x + (p.z - p.x) * v, 0.001f), g = std::max(p.y + (p.w - p.y) * u, 0.001f);
            const float tu = ((0.5f + (u - 0.5f) / h) * scale_.x + offset_.x) * st.x + st.z;
            const float tv = ((0.5f + (v - 0.5f) / g) * scale_.y + offset_.y) * st.y + st.w;
            // The steps are the derivatives of tu and tv with h and g held fixed; any new term in
            // the mapping above must be reflected here and in the per-pixel loop below.
            SampleRepeating(tu, s.ddx.u / h * scale_.x * st.x, tv, s.ddx.v / g * scale_.y * st.y, n, texels);
            return;
        }
        // Here a magnification changes from pixel to pixel, so the mapping is worked out afresh
        // for each one.
        for (int i = 0; i < n; ++i) {
            float k = static_cast<float>(first + i);
            float u = s.start.u + s.ddx.u * k, v = s.start.v + s.ddx.v * k;
            float h = std::max(p.x + (p.z - p.x) * v, 0.001f), g = std::max(p.y + (p.w - p.y) * u, 0.001f);
            float tu = (0.5f + (u - 0.5f) / h) * scale_.x + offset_.x;
            float tv = (0.5f + (v - 0.5f) / g) * scale_.y + offset_.y;
            sampler_.SampleBytes(tu * st.x + st.z, tv * st.y + st.w, 0, texels + i * 4);
        }
    }

private:
    // Samples along a line of texture coordinates that may cross the picture's edges any number of times: in
    // stretches inside one repeat of the picture, each moved into it, so the sampler's fast path takes them.
    void SampleRepeating(float u0, float du, float v0, float dv, int n, uint8_t* out) const {
        using platform::Sampler;
        // With u0 = 0.9, du = 0.04, n = 8 and v constant, pixels 0 to 2 (0.9, 0.94, 0.98) form one
        // stretch; the next starts at pixel 3, where 1.02 less its repeat 1 gives 0.02. The nearer
        // of the u and v crossings ends a stretch.
        for (int k = 0; k < n;) {
            const float fk = static_cast<float>(k);
            const int pu = Sampler::FloorToInt(u0 + du * fk), pv = Sampler::FloorToInt(v0 + dv * fk);
            const int end = std::min(StretchEnd(u0, du, pu, k, n), StretchEnd(v0, dv, pv, k, n));
            sampler_.SampleSpan(u0 + du * fk - static_cast<float>(pu), du, v0 + dv * fk - static_cast<float>(pv), dv,
                                end - k, 0, out + static_cast<size_t>(k) * 4);
            // StretchEnd returns at least k + 1, so the loop advances even when a step skips whole
            // repeats.
            k = end;
        }
    }

    // The first pixel after `from` (at most n) whose coordinate p0 + dp·k lies outside repeat `period`: a
    // guess from the crossing, then put right pixel by pixel (the coordinates run one way, so it is exact).
    static int StretchEnd(float p0, float dp, int period, int from, int n) {
        using platform::Sampler;
        // A constant coordinate never leaves its repeat, and the division below needs a nonzero
        // step.
        if (dp == 0.0f) return n;
        auto inside = [&](int k) { return Sampler::FloorToInt(p0 + dp * static_cast<float>(k)) == period; };
        // A rising coordinate leaves through the upper edge of its repeat, a falling one through
        // the lower.
        const float edge = static_cast<float>(dp > 0.0f ? period + 1 : period);
        const float crossing = (edge - p0) / dp;
        // The comparisons come before the cast, so a crossing too large for an int, or NaN, is
        // never converted: the guess becomes n or from + 1.
        int k = crossing >= static_cast<float>(n) || !(crossing > static_cast<float>(from))
                    ? (crossing > static_cast<float>(from) ? n : from + 1)
                    : static_cast<int>(crossing);
        // Needs from < n, which the caller's loop condition ensures; otherwise the clamp's bounds
        // would be reversed. The two loops then correct rounding in the division with the same
        // floor test the caller uses to pick the repeat.
        k = std::clamp(k, from + 1, n);
        while (k > from + 1 && !inside(k - 1)) --k;
        while (k < n && inside(k)) ++k;
        return k;
    }

    platform::Vector4 perspective_, scale_, offset_;
};

// On a hit the passed properties and factory are dropped, so a changed definition under the same
// name has no effect while the earlier one stays registered.
std::shared_ptr<platform::Shader> Registered(const char* name, std::vector<ShaderProperty> properties,
                                             platform::ProgramFactory program) {
    // Registered again after a reset of the registry (tests).
    if (auto shader = platform::Shader::Find(name)) return shader;
    return platform::Shader::Register(
        {name, std::move(properties), platform::RenderQueue::Transparent, PropertyBlend(), std::move(program)});
}

}  // namespace

std::shared_ptr<platform::Shader> SceneShaders::Image() {
    return Registered(kImage, ImageProperties(),
                      [](const platform::ShaderInputs& in) { return std::make_unique<ImageProgram>(in); });
}

std::shared_ptr<platform::Shader> SceneShaders::Breath() {
    auto properties = ImageProperties();
    properties.push_back(ShaderProperty::TextureValue("_HeightTex", "black"));
    // Both offsets default to zero, which gives no displacement whatever the height map holds.
    properties.push_back(ShaderProperty::VectorValue("_OffsetRG", {}));
    properties.push_back(ShaderProperty::VectorValue("_OffsetBA", {}));
    return Registered(kBreath, std::move(properties),
                      [](const platform::ShaderInputs& in) { return std::make_unique<BreathProgram>(in); });
}

std::shared_ptr<platform::Shader> SceneShaders::ImageScroll() {
    auto properties = ImageProperties();
    // These defaults make h = g = 1 and leave (u, v) where it was, so the picture starts unmoved
    // and at its own size.
    properties.push_back(ShaderProperty::VectorValue("_Perspective", {1, 1, 1, 1}));
    properties.push_back(ShaderProperty::VectorValue("_Scale", {1, 1, 0, 0}));
    properties.push_back(ShaderProperty::VectorValue("_Offset", {}));
    return Registered(kImageScroll, std::move(properties),
                      [](const platform::ShaderInputs& in) { return std::make_unique<ScrollProgram>(in); });
}

ImageProgram::ImageProgram(const platform::ShaderInputs& in)
    : sampler_(in.MakeSampler(platform::Shader::PropertyToID("_MainTex"))),
      color_(in.GetColor(platform::Shader::PropertyToID("_Color"))),
      blend_(ImageBlend::FromKeywords(in)) {
    // The amount is read only with the keyword on; otherwise saturate_ stays false and the value
    // is never used.
    if (in.IsKeywordEnabled("SATURATION")) {
        saturate_ = true;
        saturation_ = in.GetFloat(platform::Shader::PropertyToID("_Saturation"));
    }
}

void ImageProgram::SampleTexels(const platform::PixelSpan& s, int first, int n, uint8_t* texels) const {
    const platform::Vector4 st = sampler_.scaleOffset();
    // The level comes from the whole span's derivatives, in scaled texture coordinates, and not
    // from `first`, so all pieces of a span use the same one and no seam shows between them.
    int level = sampler_.ChooseLevel(s.ddx.u * st.x, s.ddx.v * st.y, s.ddy.u * st.x, s.ddy.v * st.y);
    float f = static_cast<float>(first);
    float u0 = (s.start.u + s.ddx.u * f) * st.x + st.z, v0 = (s.start.v + s.ddx.v * f) * st.y + st.w;
    sampler_.SampleSpan(u0, s.ddx.u * st.x, v0, s.ddx.v * st.y, n, level, texels);
}

// Gives straight, not premultiplied, colour; the blend applies alpha later.
void ImageProgram::Shade(const platform::PixelSpan& s, platform::Color* out) const {
    constexpr float k255 = 1.0f / 255.0f;
    uint8_t texels[kChunk * 4];
    for (int first = 0; first < s.count; first += kChunk) {
        int n = std::min(kChunk, s.count - first);
        SampleTexels(s, first, n, texels);
        for (int i = 0; i < n; ++i) {
            const uint8_t* t = texels + i * 4;
            float vertexAlpha = s.start.color.a + s.ddx.color.a * static_cast<float>(first + i);
            platform::Color c{t[0] * k255, t[1] * k255, t[2] * k255, t[3] * k255 * vertexAlpha * color_.a};
            // Saturation acts on the texel before the tint, so a grey picture still takes on the
            // full colour of "_Color".
            if (saturate_) platform::Saturate(c, saturation_);
            c.r *= color_.r, c.g *= color_.g, c.b *= color_.b;
            out[first + i] = c;
        }
    }
}

bool ImageProgram::ShadeAndBlend(const platform::PixelSpan& span, const platform::ResolvedBlend& blend,
                                 uint8_t* target) const {
    // Returning true with the target untouched reports the span as finished.
    if (blend_.pass == ImageBlend::Pass::Nothing) return true;
    // The common case in integers: a plain straight-alpha blend, one alpha over the run, no saturation
    // (within a level of the float path, as the sprite shaders' fast path).
    // Likewise the additive one (linear dodge).
    using F = platform::BlendFactor;
    const bool coverage = blend.op == platform::BlendOp::Add && blend.opAlpha == platform::BlendOp::Add &&
                          blend.src == F::SrcAlpha && blend.srcAlpha == F::One && blend.dstAlpha == F::OneMinusSrcAlpha;
    const bool over = coverage && blend.dst == F::OneMinusSrcAlpha, add = coverage && blend.dst == F::One;
    if (blend_.pass == ImageBlend::Pass::Plain && !saturate_ && span.ddx.color.a == 0.0f && (over || add)) {
        // One tint serves the run because the condition requires a constant vertex alpha: 0.5
        // there and 0.5 in "_Color" give 0.25 for every pixel.
        const platform::Color tint{color_.r, color_.g, color_.b, span.start.color.a * color_.a};
        uint8_t texels[kChunk * 4];
        for (int first = 0; first < span.count; first += kChunk) {
            int n = std::min(kChunk, span.count - first);
            SampleTexels(span, first, n, texels);
            uint8_t* at = target + static_cast<size_t>(first) * 4;
            if (over)
                platform::BlendTintedTexelsOver(at, texels, n, tint);
            else
                platform::BlendTintedTexelsAdd(at, texels, n, tint);
        }
        return true;
    }
    // The general path: saturation, varying alpha, other passes and other blend factors are shaded
    // to float colours, then composed with what the target holds.
    platform::Color colors[256];
    for (int first = 0; first < span.count; first += 256) {
        // Each part is a span of its own whose start is moved along, since Shade counts from 0
        // again: the second part starts at u + 256 · ddx.u. The derivatives stay as they are, and
        // with them the mip level.
        platform::PixelSpan part = span;
        int n = std::min(256, span.count - first);
        float f = static_cast<float>(first);
        part.count = n;
        part.x = span.x + first;
        part.start.u = span.start.u + span.ddx.u * f;
        part.start.v = span.start.v + span.ddx.v * f;
        part.start.color = span.start.color + span.ddx.color * f;
        Shade(part, colors);
        blend_.Compose(colors, n, target + static_cast<size_t>(first) * 4, blend);
    }
    return true;
}

}  // namespace player
