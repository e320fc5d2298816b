/*
 * Rounds a UI image's corners by drawing it with a material whose pixel program scales alpha by
 * the coverage of a rounded rectangle. Refresh makes that material when there is none and writes
 * the radius and size into it; Awake runs it once, and Update runs it again when a remembered
 * value differs. RegisterShader has to come before a component that names no shader of its own,
 * since Refresh looks the shader up by name.
 */
#include "ui/RoundedCorners.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "util/Numbers.h"

namespace player {

namespace {

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN → 0

// Reads the material's values once, on construction, and shades spans from those copies.
class RoundedProgram : public platform::PixelProgram {
public:
    explicit RoundedProgram(const platform::ShaderInputs& in)
        : sampler_(in.MakeSampler(platform::Shader::PropertyToID("_MainTex"))),
          tint_(in.GetColor(platform::Shader::PropertyToID("_Color"))),
          width_(std::max(in.GetFloat(platform::Shader::PropertyToID("_Width")), 0.0f)),
          height_(std::max(in.GetFloat(platform::Shader::PropertyToID("_Height")), 0.0f)) {
        // Relies on width_ and height_ being initialised and not negative, as std::clamp needs its
        // upper bound no lower than 0. A 100×40 element asking for radius 30 gets 20, which makes
        // its short ends half circles.
        radius_ = std::clamp(in.GetFloat(platform::Shader::PropertyToID("_Radius")), 0.0f, std::min(width_, height_) / 2);
    }

    void Shade(const platform::PixelSpan& s, platform::Color* out) const override {
        // Element units per screen pixel: the edge is smoothed over one pixel at any scale.
        float step = std::max(std::hypot(s.ddx.u * width_, s.ddx.v * height_), std::hypot(s.ddy.u * width_, s.ddy.v * height_));
        // Keeps the division by `step` defined when the element has no size or the coordinates do
        // not change between pixels.
        step = std::max(step, 1e-6f);
        for (int i = 0; i < s.count; ++i) {
            float fi = static_cast<float>(i);
            // Computed from the span's start for each pixel rather than summed up, so rounding
            // errors do not grow along the span.
            float u = s.start.u + s.ddx.u * fi, v = s.start.v + s.ddx.v * fi;
            platform::Color vertex = s.start.color + s.ddx.color * fi;
            platform::Color c = sampler_.Sample(sampler_.TransformU(u), sampler_.TransformV(v)) * vertex * tint_;
            // How far the pixel lies beyond the inner rectangle that joins the corner centres;
            // negative inside it. With width 100 and radius 20, x = 95 gives 45 − 30 = 15.
            float qx = std::abs(u * width_ - width_ / 2) - (width_ / 2 - radius_);
            float qy = std::abs(v * height_ - height_ / 2) - (height_ / 2 - radius_);
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            // In a 100×100 element with radius 20, the point (95, 95) has q = (15, 15), so d ≈
            // 21.2 − 20 = 1.2, outside the corner; (95, 50) has q = (15, −30), so d = 15 − 20 =
            // −5, inside.
            float d = outside + std::min(std::max(qx, qy), 0.0f) - radius_;
            // A pixel centred on the outline (d = 0) gets half coverage. Colour is left alone
            // because the blend multiplies it by alpha.
            c.a *= Clamp01(0.5f - d / step);
            out[i] = c;
        }
    }

private:
    platform::Sampler sampler_;
    platform::Color tint_;
    float width_, height_, radius_ = 0;
};

}  // namespace

std::shared_ptr<platform::Shader> RoundedCorners::RegisterShader() {
    // Repeated calls get the shader that is already registered.
    if (auto shader = platform::Shader::Find(kShaderName)) return shader;
    using platform::ShaderProperty;
    // Straight alpha over what lies behind; alpha accumulates coverage, as the UI's own material does.
    platform::BlendState blend;
    blend.src = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::SrcAlpha));
    blend.dst = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::OneMinusSrcAlpha));
    blend.separateAlpha = true;
    blend.srcAlpha = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::One));
    blend.dstAlpha = platform::BlendSetting::Fixed(static_cast<int32_t>(platform::BlendFactor::OneMinusSrcAlpha));
    // These property names have to match the ones the program's constructor reads and Awake looks
    // up.
    return platform::Shader::Register(
        {kShaderName,
         {ShaderProperty::TextureValue("_MainTex", "white"), ShaderProperty::ColorValue("_Color", platform::Color::White()),
          ShaderProperty::Float("_Width", 100), ShaderProperty::Float("_Height", 100), ShaderProperty::Float("_Radius", 0)},
         platform::RenderQueue::Transparent, blend,
         [](const platform::ShaderInputs& in) { return std::make_unique<RoundedProgram>(in); }});
}

void RoundedCorners::Awake() {
    // The ids come before Refresh, which writes to the material through them.
    widthId_ = platform::Shader::PropertyToID("_Width");
    heightId_ = platform::Shader::PropertyToID("_Height");
    radiusId_ = platform::Shader::PropertyToID("_Radius");
    Refresh();
    lastShader_ = _shader;
    lastRadius_ = _radius;
    if (auto* rect = rect_.get()) {
        // Sizes are remembered as integers, so a change that gives the same integers causes no
        // Refresh; the material itself receives the float size.
        lastWidth_ = ToInt32Saturated(rect->rect().width);
        lastHeight_ = ToInt32Saturated(rect->rect().height);
    }
}

void RoundedCorners::Update() {
    if (!rect_) rect_ = platform::Ref<platform::ui::RectTransform>(object()->GetComponent<platform::ui::RectTransform>());
    // Without a rectangle the last size stands in, so the size does not count as changed.
    int width = lastWidth_, height = lastHeight_;
    if (auto* rect = rect_.get()) {
        width = ToInt32Saturated(rect->rect().width);
        height = ToInt32Saturated(rect->rect().height);
    }
    const bool shaderChanged = _shader != lastShader_;
    if (!shaderChanged && _radius == lastRadius_ && width == lastWidth_ && height == lastHeight_) return;
    // Refresh keeps an existing material, so without this reset a new shader would have no effect.
    if (shaderChanged) material_.reset();  // made again with the new shader
    Refresh();
    lastShader_ = _shader;
    lastRadius_ = _radius;
    lastWidth_ = width;
    lastHeight_ = height;
}

void RoundedCorners::Refresh() {
    if (!material_) {
        if (auto* image = object()->GetComponent<platform::ui::Image>()) {
            auto shader = _shader ? _shader : platform::Shader::Find(kShaderName);
            if (!shader) return;  // the image keeps its own material
            material_ = platform::Material::Create(std::move(shader));
            std::shared_ptr<platform::Texture> texture;
            if (image->sprite()) texture = image->sprite()->texture();
            // An image without a sprite texture samples white, which leaves its colour as the
            // fill.
            material_->SetMainTexture(texture ? texture : platform::Texture2D::whiteTexture());
            image->SetMaterial(material_);
        }
    }
    if (!rect_) rect_ = platform::Ref<platform::ui::RectTransform>(object()->GetComponent<platform::ui::RectTransform>());
    platform::ui::RectTransform* rect = rect_.get();
    // There is no material when the object has no image, and no size to write without a rectangle.
    if (!material_ || !rect) return;
    material_->SetFloat(radiusId_, _radius);
    material_->SetFloat(widthId_, rect->rect().width);
    material_->SetFloat(heightId_, rect->rect().height);
}

}  // namespace player
