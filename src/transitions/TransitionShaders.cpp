/*
 * Draws the transitions as per-pixel programs. A registered shader carries a factory that builds
 * its program from the shader inputs; the constructor reads and limits the properties once, then
 * Shade walks a span of pixels and asks Pixel for each colour. Fade, blend and mask sample only
 * the old scene and leave the live one to show through their alpha. The programs under
 * LibraryProgram sample both scenes and write alpha 1, so nothing beneath them shows.
 */
#include "transitions/TransitionShaders.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace player {

namespace {

using platform::Color;
using platform::ShaderProperty;

int Id(const char* name) { return platform::Shader::PropertyToID(name); }
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN → 0
// Alpha is mixed along with the colour, so callers set the alpha they need afterwards.
Color Mix(Color a, Color b, float t) { return a + (b + a * -1.0f) * t; }

platform::BlendState FixedBlend(platform::BlendFactor src, platform::BlendFactor dst) {
    platform::BlendState b;
    b.src = platform::BlendSetting::Fixed(static_cast<int32_t>(src));
    b.dst = platform::BlendSetting::Fixed(static_cast<int32_t>(dst));
    return b;
}

// A sampler of a texture property that clamps at the edges whatever the texture's own wrap mode.
platform::Sampler ClampedSampler(const platform::ShaderInputs& in, int id) {
    platform::Sampler s = in.MakeSampler(id);
    // An invalid sampler goes back as it is, before its view is used.
    if (!s.valid()) return s;
    platform::TextureView view = s.view();
    // Displaced coordinates can leave 0..1: the water ripple may ask for u = -0.01 at the left
    // edge, and a repeating texture would answer with the right edge of the picture.
    view.wrapU = view.wrapV = platform::TextureWrapMode::Clamp;
    return platform::Sampler(view, s.scaleOffset());
}

Color SampleAt(const platform::Sampler& s, float u, float v) { return s.Sample(s.TransformU(u), s.TransformV(v)); }

// The programs see each pixel's texture coordinate and write one colour for it.
class OverlayProgram : public platform::PixelProgram {
public:
    // The property name is a parameter because the two families call their progress differently,
    // "_k" and "progress".
    OverlayProgram(const platform::ShaderInputs& in, const char* progress)
        : from_(ClampedSampler(in, Id("_MainTex"))), k_(Clamp01(in.GetFloat(Id(progress)))) {
        float ratio = in.GetFloat(Id("ratio"));
        // Subclasses divide by the ratio, so zero, negative, infinite or NaN values become 1.
        ratio_ = std::isfinite(ratio) && ratio > 0 ? ratio : 1.0f;
    }

    void Shade(const platform::PixelSpan& s, Color* out) const override {
        for (int i = 0; i < s.count; ++i) {
            float fi = static_cast<float>(i);
            // Each coordinate is computed from the span's start rather than added up, so rounding
            // errors do not grow along the span.
            out[i] = Pixel(s.start.u + s.ddx.u * fi, s.start.v + s.ddx.v * fi);
        }
    }

protected:
    virtual Color Pixel(float u, float v) const = 0;

    platform::Sampler from_;
    float k_;
    float ratio_;
};

class FadeProgram : public OverlayProgram {
public:
    explicit FadeProgram(const platform::ShaderInputs& in) : OverlayProgram(in, "_k"), color_(in.GetColor(Id("_Color"))) {
        color_.a = 1;
    }

protected:
    Color Pixel(float u, float v) const override {
        // Both halves meet at k = 0.5 in the plain colour at alpha 1, so there is no jump. At k =
        // 0.25 the picture is half way to the colour; at k = 0.75 the colour has alpha 0.5.
        if (k_ < 0.5f) {
            Color c = Mix(SampleAt(from_, u, v), color_, 2 * k_);
            c.a = 1;
            return c;
        }
        return {color_.r, color_.g, color_.b, 2 - 2 * k_};
    }

private:
    Color color_;
};

class BlendProgram : public OverlayProgram {
public:
    explicit BlendProgram(const platform::ShaderInputs& in) : OverlayProgram(in, "_k") {}

protected:
    Color Pixel(float u, float v) const override {
        Color c = SampleAt(from_, u, v);
        c.a = 1 - k_;
        return c;
    }
};

class MaskProgram : public OverlayProgram {
public:
    // The lower limit on the softness keeps the division in Pixel away from zero.
    explicit MaskProgram(const platform::ShaderInputs& in)
        : OverlayProgram(in, "_k"), mask_(ClampedSampler(in, Id("_MaskTex"))), soft_(std::max(in.GetFloat(Id("_Soft")), 0.001f)) {}

protected:
    Color Pixel(float u, float v) const override {
        Color m = SampleAt(mask_, u, v);
        float grey = 0.299f * m.r + 0.587f * m.g + 0.114f * m.b;
        Color c = SampleAt(from_, u, v);
        // Scaling k by 1 + soft_ makes both ends complete for any grey in 0..1: at k = 0 the
        // quotient is at least 1, at k = 1 at most 0. With grey 0.5, softness 0.2 and k = 0.5 it
        // is (0.7 - 0.6) / 0.2, so alpha is 0.5.
        c.a = Clamp01((grey + soft_ - k_ * (1 + soft_)) / soft_);
        return c;
    }

private:
    platform::Sampler mask_;
    float soft_;
};

// Both scenes, opaque.
class LibraryProgram : public OverlayProgram {
public:
    explicit LibraryProgram(const platform::ShaderInputs& in)
        : OverlayProgram(in, "progress"), to_(ClampedSampler(in, Id("_ToTexture"))) {}

protected:
    Color From(float u, float v) const { return SampleAt(from_, u, v); }
    Color To(float u, float v) const { return SampleAt(to_, u, v); }

    platform::Sampler to_;
};

class PageCurlProgram : public LibraryProgram {
public:
    explicit PageCurlProgram(const platform::ShaderInputs& in) : LibraryProgram(in) {
        float length = std::hypot(1.0f, -0.4f);
        nx_ = 1.0f / length, ny_ = -0.4f / length;
        // The corners bound the axis travel for any ratio. For ratio 1 the normal is about (0.928,
        // -0.371), which gives m0 = -0.371 and m1 = 0.928.
        const float corners[4][2] = {{0, 0}, {ratio_, 0}, {0, 1}, {ratio_, 1}};
        float m0 = corners[0][0] * nx_ + corners[0][1] * ny_, m1 = m0;
        for (auto& c : corners) {
            float m = c[0] * nx_ + c[1] * ny_;
            m0 = std::min(m0, m), m1 = std::max(m1, m);
        }
        // The axis runs past m0 so that the whole roll leaves the screen. For ratio 1 it ends near
        // -0.538; the nearest corner is then 0.167 away, more than the radius, and only the new
        // scene is drawn.
        axis_ = m1 + k_ * (m0 - kRadius * (std::numbers::pi_v<float> / 2 + 0.1f) - m1);
    }

protected:
    Color Pixel(float u, float v) const override {
        const float px = u * ratio_, py = v;
        const float x = px * nx_ + py * ny_ - axis_;
        constexpr float pi = std::numbers::pi_v<float>;
        // The page point at distance d from the axis, when it lies on the page.
        auto onPage = [&](float d, float& su, float& sv) {
            // Moves from the pixel along the normal by the difference between the distance on the
            // page and the distance on the screen. su and sv are written only on success, with su
            // turned back from screen heights to a texture coordinate.
            float qx = px + (d - x) * nx_, qy = py + (d - x) * ny_;
            if (qx < 0 || qx > ratio_ || qy < 0 || qy > 1) return false;
            su = qx / ratio_, sv = qy;
            return true;
        };
        auto back = [&](float su, float sv, float b) {
            Color a = From(su, sv);
            return Color{(0.4f * a.r + 0.6f) * b, (0.4f * a.g + 0.6f) * b, (0.4f * a.b + 0.6f) * b, 1};
        };
        float su = 0, sv = 0;
        if (x < 0) {
            // The folded part lies above the flat page, so it is tried first. At k = 0 this point
            // falls beyond the page for every pixel, which leaves the old scene untouched.
            if (onPage(pi * kRadius - x, su, sv)) return back(su, sv, 1);
            Color a = From(u, v);
            a.a = 1;
            return a;
        }
        if (x <= kRadius) {
            float theta = std::asin(std::min(x / kRadius, 1.0f));
            float upper = pi - theta;
            // The upper half hides the lower one and must be tested first. At x = 0 upper is pi
            // and the brightness 1, the same as on the folded flat part, so no seam shows.
            if (onPage(kRadius * upper, su, sv)) return back(su, sv, 0.6f - 0.4f * std::cos(upper));
            if (onPage(kRadius * theta, su, sv)) {
                // Brightness is 1 where the page leaves the flat part and falls to 0.7 at the side
                // of the cylinder.
                Color a = From(su, sv) * (1 - 0.3f * (1 - std::cos(theta)));
                a.a = 1;
                return a;
            }
        }
        // Reached beyond the cylinder, and also on it where neither half has page left.
        Color b = To(u, v);
        b.a = 1;
        return b;
    }

private:
    static constexpr float kRadius = 0.1f;
    float nx_, ny_, axis_;
};

class WaterDropProgram : public LibraryProgram {
public:
    explicit WaterDropProgram(const platform::ShaderInputs& in)
        : LibraryProgram(in), amplitude_(in.GetFloat(Id("amplitude"))), speed_(in.GetFloat(Id("speed"))) {}

protected:
    Color Pixel(float u, float v) const override {
        float dx = u * ratio_ - ratio_ / 2, dy = v - 0.5f;
        float dist = std::sqrt(dx * dx + dy * dy);
        float su = u, sv = v;
        // The lower bound avoids dividing by zero at the centre. Because s already contains 1 /
        // dist, the displacement is at most 0.02 screen heights at any distance.
        if (dist <= k_ && dist >= 1e-6f) {
            float s = 0.02f * std::sin(dist * amplitude_ - k_ * speed_) / dist;
            su += dx * s / ratio_, sv += dy * s;
        }
        Color c = Mix(From(su, sv), To(u, v), k_);
        c.a = 1;
        return c;
    }

private:
    float amplitude_, speed_;
};

class SimpleZoomProgram : public LibraryProgram {
public:
    // k_ is set by the base constructor, which runs first. With quickness 0.8 and k = 0.5 the
    // scale is 0.6, so the middle 60 percent of the old scene fills the screen.
    explicit SimpleZoomProgram(const platform::ShaderInputs& in)
        : LibraryProgram(in), scale_(1 - Clamp01(in.GetFloat(Id("zoom_quickness"))) * k_) {}

protected:
    Color Pixel(float u, float v) const override {
        Color c = Mix(From(0.5f + (u - 0.5f) * scale_, 0.5f + (v - 0.5f) * scale_), To(u, v), k_);
        c.a = 1;
        return c;
    }

private:
    float scale_;
};

template <class Program>
std::shared_ptr<platform::Shader> Registered(const char* name, std::vector<ShaderProperty> properties, bool opaque) {
    // Registered again after a reset of the registry (tests).
    if (auto shader = platform::Shader::Find(name)) return shader;
    using F = platform::BlendFactor;
    // One and Zero replace the pixel underneath; the other pair lets the alpha returned by Pixel
    // decide how much of it remains.
    return platform::Shader::Register(
        {name, std::move(properties), platform::RenderQueue::Overlay,
         opaque ? FixedBlend(F::One, F::Zero) : FixedBlend(F::SrcAlpha, F::OneMinusSrcAlpha),
         [](const platform::ShaderInputs& in) { return std::make_unique<Program>(in); }});
}

// The names here and in LibraryProperties must match the ones the program constructors read.
std::vector<ShaderProperty> EditorProperties(std::vector<ShaderProperty> more) {
    std::vector<ShaderProperty> p = {ShaderProperty::TextureValue("_MainTex", "black"), ShaderProperty::Float("_k", 0),
                                     ShaderProperty::Float("ratio", 1)};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

std::vector<ShaderProperty> LibraryProperties(std::vector<ShaderProperty> more) {
    std::vector<ShaderProperty> p = {ShaderProperty::TextureValue("_MainTex", "black"),
                                     ShaderProperty::TextureValue("_ToTexture", "black"), ShaderProperty::Float("progress", 0),
                                     ShaderProperty::Float("ratio", 1)};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

}  // namespace

std::shared_ptr<platform::Shader> TransitionShaders::Fade() {
    return Registered<FadeProgram>(kFade, EditorProperties({ShaderProperty::VectorValue("_Color", {0, 0, 0, 1})}), false);
}

std::shared_ptr<platform::Shader> TransitionShaders::Mask() {
    // The default softness of 0 is raised to 0.001 by the program, which gives an almost hard
    // edge.
    return Registered<MaskProgram>(
        kMask, EditorProperties({ShaderProperty::TextureValue("_MaskTex", "black"), ShaderProperty::Float("_Soft", 0)}), false);
}

std::shared_ptr<platform::Shader> TransitionShaders::Blend() { return Registered<BlendProgram>(kBlend, EditorProperties({}), false); }

std::shared_ptr<platform::Shader> TransitionShaders::PageCurl() {
    return Registered<PageCurlProgram>(kPageCurl, LibraryProperties({}), true);
}

std::shared_ptr<platform::Shader> TransitionShaders::WaterDrop() {
    return Registered<WaterDropProgram>(
        kWaterDrop, LibraryProperties({ShaderProperty::Float("amplitude", 30), ShaderProperty::Float("speed", 30)}), true);
}

std::shared_ptr<platform::Shader> TransitionShaders::SimpleZoom() {
    return Registered<SimpleZoomProgram>(kSimpleZoom, LibraryProperties({ShaderProperty::Float("zoom_quickness", 0.8f)}), true);
}

// A repeated call finds the names already registered and adds nothing.
void TransitionShaders::RegisterAll() {
    Fade();
    Mask();
    Blend();
    PageCurl();
    WaterDrop();
    SimpleZoom();
}

}  // namespace player
