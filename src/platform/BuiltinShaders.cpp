// The shaders every run has: textured, tinted sprites in straight or premultiplied alpha, opaque and
// transparent unlit textures, and the copy that blits use.
#include "platform/Shader.h"

namespace platform {

namespace {

// Texture × vertex colour × "_Color"; with the keyword "SATURATION", the colour is then moved toward its
// luma by "_Saturation" (1 full colour, 0 grey) the way tints with saturation are computed elsewhere.
// Premultiplied variants multiply the colour by its alpha last.
class TexturedProgram : public PixelProgram {
public:
    // Reads every material input once, so Shade works from copies and does no property lookups per
    // pixel. Without the keyword "_Saturation" is not read and the saturation step is skipped.
    TexturedProgram(const ShaderInputs& in, bool premultiply)
        : sampler_(in.MakeSampler(Shader::PropertyToID("_MainTex"))),
          tint_(in.GetColor(Shader::PropertyToID("_Color"))),
          premultiply_(premultiply) {
        if (in.IsKeywordEnabled("SATURATION")) {
            saturate_ = true;
            saturation_ = in.GetFloat(Shader::PropertyToID("_Saturation"));
        }
    }

    // Fills out[0] to out[count - 1] for one horizontal run of pixels, so `out` needs room for
    // s.count colours. Each pixel's values are computed from the start plus i steps rather than by
    // adding up, which keeps rounding errors from growing along the run.
    void Shade(const PixelSpan& s, Color* out) const override {
        const Vector4 st = sampler_.scaleOffset();
        // One mip level serves the whole span. The derivatives are scaled by the texture's tiling
        // (x, y), since tiling changes how fast the texture is crossed; the offset (z, w) does
        // not, so it is left out.
        int level = sampler_.ChooseLevel(s.ddx.u * st.x, s.ddx.v * st.y, s.ddy.u * st.x, s.ddy.v * st.y);
        constexpr float k255 = 1.0f / 255.0f;
        // When the vertex colour does not change along x, the tint computed once below holds for
        // the whole span, and the loop skips recomputing it.
        const bool flatColor = s.ddx.color == Color{0, 0, 0, 0};
        Color tint = s.start.color * tint_;
        for (int i = 0; i < s.count; ++i) {
            float fi = static_cast<float>(i);
            float u = s.start.u + s.ddx.u * fi, v = s.start.v + s.ddx.v * fi;
            uint8_t b[4];
            sampler_.SampleBytes(u * st.x + st.z, v * st.y + st.w, level, b);
            if (!flatColor) tint = (s.start.color + s.ddx.color * fi) * tint_;
            Color c{b[0] * k255 * tint.r, b[1] * k255 * tint.g, b[2] * k255 * tint.b, b[3] * k255 * tint.a};
            if (saturate_) {
                // Works on the already tinted colour. Pure red (1, 0, 0) has luma 0.299; at
                // saturation 0.5 it becomes about (0.65, 0.15, 0.15), and at 0 all three channels
                // equal the luma. Alpha is untouched.
                float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
                c.r = luma + (c.r - luma) * saturation_;
                c.g = luma + (c.g - luma) * saturation_;
                c.b = luma + (c.b - luma) * saturation_;
            }
            // Only the colour is scaled: red 0.8 at alpha 0.5 is written as 0.4 with alpha still
            // 0.5. The blend state must then use One as its source factor, or alpha would be
            // applied twice.
            if (premultiply_) c.r *= c.a, c.g *= c.a, c.b *= c.a;
            out[i] = c;
        }
    }

private:
    Sampler sampler_;
    Color tint_;
    bool premultiply_;
    bool saturate_ = false;
    float saturation_ = 1.0f;
};

// Defaults for the sprite shaders. The blend property names must match those PropertyBlend reads,
// and src and dst are BlendFactor values passed as ints. The default saturation of 1 leaves
// colours unchanged even when the keyword is on.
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
    // Alpha needs its own factors because SrcAlpha would square the source's alpha. Drawing alpha
    // 0.5 over coverage 0.5 gives 0.5 + 0.5 * 0.5 = 0.75; with SrcAlpha as the source factor it
    // would be 0.5.
    b.separateAlpha = true;
    b.srcAlpha = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::One));
    b.dstAlpha = BlendSetting::Fixed(static_cast<int32_t>(BlendFactor::OneMinusSrcAlpha));
    return b;
}

// Factors that no material property can change. Alpha settings keep the BlendState defaults, so a
// caller that wants different alpha factors sets them itself, as the transparent unlit shader does
// below.
BlendState FixedBlend(BlendFactor src, BlendFactor dst) {
    BlendState b;
    b.src = BlendSetting::Fixed(static_cast<int32_t>(src));
    b.dst = BlendSetting::Fixed(static_cast<int32_t>(dst));
    return b;
}

}  // namespace

// Registers five shaders that share TexturedProgram and differ in blending, queue, properties and
// the premultiply flag. Each factory builds a new program from the inputs it is given.
void RegisterBuiltinShaders() {
    constexpr int kSrcAlpha = static_cast<int>(BlendFactor::SrcAlpha);
    constexpr int kOneMinusSrcAlpha = static_cast<int>(BlendFactor::OneMinusSrcAlpha);
    constexpr int kOne = static_cast<int>(BlendFactor::One);

    Shader::Register({Shader::kSpritesDefault, SpriteProperties(kSrcAlpha, kOneMinusSrcAlpha), RenderQueue::Transparent,
                      PropertyBlend(),
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});

    BlendState premultiplied = PropertyBlend();
    premultiplied.separateAlpha = false;  // premultiplied colour and coverage blend alike
    // The flag passed to the program and the One source factor belong together: the program has
    // already multiplied colour by alpha, so the blend only adds it to what remains of the
    // destination.
    Shader::Register({Shader::kPremultiplied, SpriteProperties(kOne, kOneMinusSrcAlpha), RenderQueue::Transparent,
                      premultiplied,
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, true); }});

    // One and Zero replace the destination entirely, so the texture's alpha is written but does
    // not let the background through.
    Shader::Register({Shader::kUnlitTexture,
                      {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", Color::White())},
                      RenderQueue::Geometry, FixedBlend(BlendFactor::One, BlendFactor::Zero),
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});

    BlendState transparent = FixedBlend(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    transparent.separateAlpha = true;
    // The same coverage rule as PropertyBlend, with fixed factors.
    transparent.srcAlpha = BlendSetting::Fixed(kOne);
    transparent.dstAlpha = BlendSetting::Fixed(kOneMinusSrcAlpha);
    Shader::Register({Shader::kUnlitTransparent,
                      {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", Color::White())},
                      RenderQueue::Transparent, transparent,
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});

    // Overwrites the target like the opaque unlit shader, but in the Overlay queue. The source
    // passes through unchanged only while "_Color" and the vertex colour are white, since the
    // program still multiplies by both.
    Shader::Register({Shader::kBlitCopy,
                      {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", Color::White())},
                      RenderQueue::Overlay, FixedBlend(BlendFactor::One, BlendFactor::Zero),
                      [](const ShaderInputs& in) { return std::make_unique<TexturedProgram>(in, false); }});
}

}  // namespace platform
