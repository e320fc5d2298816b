#pragma once

#include <memory>

#include "platform/graphics/Shader.h"

namespace player {

// The shaders of object transitions, registered by name with the renderer on first use. They draw an
// imposter's picture: a capture of the object on a transparent background, so its texels hold premultiplied
// colour with coverage, and they blend it as such (One, OneMinusSrcAlpha), so at progress 1 the object looks
// as drawn directly. `k` is the progress "_k" in [0, 1]; T(uv) the texel of "_MainTex" (premultiplied).
//
// - "ObjectTransition/Fade" (the scene's `_objectFadeShader`): out = T(uv) · k.
// - "ObjectTransition/Blur": out = G_σ(T)(uv) · k, where G_σ is a Gaussian blur over the picture's texels
//   with σ = "_BlurSize" · (1 − k) texels (default 6), applied as two separable passes (rows, then columns)
//   with the weights exp(−i² / 2σ²) for |i| ≤ ⌈3σ⌉, normalised; texels outside the picture count as
//   transparent. Below σ = 0.01 there is no blur.
// - "ObjectTransition/Wipe": out = T(uv) · clamp((k · (1 + w) − s) / w, 0, 1), with s = (uv − ½) · d + ½ the
//   position along the direction d = "_direction".xy (s = u for (1, 0), 1 − u for (−1, 0), v for (0, 1)) and w
//   = "_Soft" the width of the soft edge (default 0.1; at most 1e-4 counts as 1e-4). At k = 0 nothing shows,
//   at k = 1 everything: the edge enters at s = 0 and leaves past s = 1.
class ObjectTransitionShaders {
public:
    static constexpr const char* kFade = "ObjectTransition/Fade";
    static constexpr const char* kBlur = "ObjectTransition/Blur";
    static constexpr const char* kWipe = "ObjectTransition/Wipe";

    static std::shared_ptr<platform::Shader> Fade();
    static std::shared_ptr<platform::Shader> Blur();
    static std::shared_ptr<platform::Shader> Wipe();
    // All three, so content can find them by name.
    static void RegisterAll();
};

}  // namespace player
