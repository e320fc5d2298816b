#pragma once

#include <memory>

#include "platform/graphics/Shader.h"

namespace player {

// The shaders of scene transitions, drawn on the full-screen overlay and registered by name with the
// renderer on first use. Each shows the captured old scene at progress 0 and the live scene at progress 1.
//
// Notation: (u, v) the overlay's texture coordinate (0..1 across the screen, v up); A(uv) the old scene
// ("_MainTex"), B(uv) the new one; r = "ratio" (width / height of the capture); P = (u · r, v) a point in
// units of the screen height, so distances are the same across and up; mix(x, y, t) = x + (y − x) · t;
// clamp to [0, 1] unless said otherwise. Textures are sampled bilinearly, clamped at the edges.
//
// Blended over the live scene (straight alpha, SrcAlpha / OneMinusSrcAlpha), progress k = "_k":
// - "Transitions/Fade", through the colour C = "_Color": for k < ½ colour mix(A, C, 2k) with alpha 1; from
//   ½ on colour C with alpha 2 − 2k, so the live scene comes up through it.
// - "Transitions/Blend": colour A with alpha 1 − k.
// - "Transitions/Mask": colour A with alpha clamp((g + s − k · (1 + s)) / s), g the grey (0.299 R + 0.587 G
//   + 0.114 B) of the mask "_MaskTex" at uv and s = max("_Soft", 0.001): the darkest parts of the mask
//   give way first, each over a band of s in grey.
//
// Opaque, drawing both scenes themselves (B = "_ToTexture"), progress k = "progress":
// - "GL-Transitions/InvertedPageCurl": the old scene is a page lifted from its lower-right corner and rolled
//   over a cylinder of radius R = 0.1 whose axis runs across the screen, perpendicular to n =
//   normalize(1, −0.4), and sweeps against n from c = m₁ to m₀ − R · (π/2 + 0.1) as k goes from 0 to 1 (m₀
//   and m₁ the smallest and largest of P · n over the screen's corners). For a pixel at P, x = P · n − c
//   is its distance from the axis, and the page point that lands there is P + (d − x) · n for a distance
//   d along the page from the axis. Nearest first, the first of these that lies on the page (0 ≤ P.x ≤ r,
//   0 ≤ P.y ≤ 1) is drawn:
//     1. x < 0, d = πR − x: the part rolled past the top of the cylinder, lying flat on it, back side up;
//     2. 0 ≤ x ≤ R, d = R · (π − asin(x / R)): the upper half of the cylinder, back side out;
//     3. 0 ≤ x ≤ R, d = R · asin(x / R): the lower half, front side, shaded by 1 − 0.3 · (1 − cos(d / R));
//     4. x < 0, d = x: the page still flat, A(P) unchanged;
//     5. otherwise the new scene, B(uv).
//   The back side shows the page's picture washed out like paper, (0.4 · A + 0.6) · b, shaded by b = 0.6 −
//   0.4 · cos(d / R) on the cylinder (0.6 at its side, 1 at its top) and b = 1 on the flat part.
// - "GL-Transitions/WaterDrop": a ripple spreads from the centre: with D = P − (r/2, ½) and δ = |D|, the
//   old scene is displaced inside the front δ ≤ k by s = D/δ · 0.02 · sin(δ · a − k · w) (none at δ <
//   1e-6), a = "amplitude" (30) and w = "speed" (30); colour mix(A(uv + (s.x / r, s.y)), B(uv), k).
// - "GL-Transitions/SimpleZoom": the old scene grows about the centre while the new one blends in: colour
//   mix(A(½ + (uv − ½) · (1 − q · k)), B(uv), k), q = "zoom_quickness" (0.8) limited to [0, 1].
class TransitionShaders {
public:
    static constexpr const char* kFade = "Transitions/Fade";
    static constexpr const char* kMask = "Transitions/Mask";
    static constexpr const char* kBlend = "Transitions/Blend";
    static constexpr const char* kPageCurl = "GL-Transitions/InvertedPageCurl";
    static constexpr const char* kWaterDrop = "GL-Transitions/WaterDrop";
    static constexpr const char* kSimpleZoom = "GL-Transitions/SimpleZoom";

    static std::shared_ptr<platform::Shader> Fade();
    static std::shared_ptr<platform::Shader> Mask();
    static std::shared_ptr<platform::Shader> Blend();
    static std::shared_ptr<platform::Shader> PageCurl();
    static std::shared_ptr<platform::Shader> WaterDrop();
    static std::shared_ptr<platform::Shader> SimpleZoom();
    // Every one of them, so content finds the library ones by name.
    static void RegisterAll();
};

}  // namespace player
