#pragma once

#include <memory>

#include "platform/graphics/Shader.h"
#include "scene/shaders/ImageBlend.h"

namespace player {

// The scene's shader assets, registered by name with the renderer on first use:
// - "Scene/Image": the image node's shader. Colour = the texel, moved toward its luma by "_Saturation"
//   when "SATURATION" is on, times "_Color"; alpha = texel × vertex colour × "_Color" alpha. (The vertex
//   colour gives only its alpha: the image node writes its description's colour into "_Color" with every
//   tint.) The blend-mode keywords and "_SrcBlend", "_DstBlend", "_BlendOp" as ImageBlend describes.
// - "Scene/Breath": the same, with the picture displaced by a height map "_HeightTex": each of its four
//   channels moves the texture coordinates by its share of "_OffsetRG" (R: x, y; G: z, w) and "_OffsetBA"
//   (B: x, y; A: z, w), in texels of the image.
// - "Scene/ImageScroll": the same, with the picture repeating and sliding inside the image. For the image's
//   own coordinate (u, v) in [0, 1]², with "_Perspective" = (a, b, c, d), "_Scale" = (sx, sy) and "_Offset"
//   = (ox, oy): the horizontal magnification runs from a at the bottom to c at the top, h = a + (c − a) v,
//   and the vertical one from b at the left to d at the right, g = b + (d − b) u (each at least 0.001);
//   the texel sampled, wrapping in both directions, is ((½ + (u − ½) / h) · sx + ox, (½ + (v − ½) / g) ·
//   sy + oy). So (1, 1, 1, 1) is no perspective, and a larger offset moves the picture left or down.
class SceneShaders {
public:
    static constexpr const char* kImage = "Scene/Image";
    static constexpr const char* kBreath = "Scene/Breath";
    static constexpr const char* kImageScroll = "Scene/ImageScroll";

    static std::shared_ptr<platform::Shader> Image();
    static std::shared_ptr<platform::Shader> Breath();
    static std::shared_ptr<platform::Shader> ImageScroll();
};

// The program of an image shader, for shaders of other node kinds that draw images their own way: it
// shades texels into the image colour and composes them by the material's blend mode. Subclasses change how
// a span's texels are sampled.
class ImageProgram : public platform::PixelProgram {
public:
    explicit ImageProgram(const platform::ShaderInputs& inputs);

    void Shade(const platform::PixelSpan& span, platform::Color* out) const override;
    bool ShadeAndBlend(const platform::PixelSpan& span, const platform::ResolvedBlend& blend, uint8_t* target) const override;

protected:
    // RGBA8 texels of pixels [first, first + n) of the span.
    virtual void SampleTexels(const platform::PixelSpan& span, int first, int n, uint8_t* texels) const;

    platform::Sampler sampler_;

private:
    platform::Color color_;
    bool saturate_ = false;
    float saturation_ = 1.0f;
    ImageBlend blend_;
};

}  // namespace player
