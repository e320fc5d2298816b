#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/graphics/Shader.h"

namespace platform {

// A vertex after the vertex stage and the camera: target pixel coordinates (x right, y up, (0, 0) the
// lower-left corner of the target) and its varyings.
struct ScreenVertex {
    float x = 0, y = 0;
    Varyings varyings;
};

// Pixels a list of draws is written into: RGBA8, bottom row first, rows packed.
struct RasterTarget {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The CPU rasterizer. Draws are recorded in order and then executed together: the target is cut into
// bands of rows that render threads take in turn, each band running every draw in order, so the result
// is the same pixel for pixel whatever the number of threads.
//
// Triangles are sampled at pixel centres; vertex positions snap to 1/256 pixel and edges follow a fill
// rule under which two triangles sharing an edge never both cover a pixel (a quad's diagonal is drawn
// once). Both windings draw. Varyings are interpolated linearly (the cameras are orthographic).
class DrawList {
public:
    DrawList();
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // Triangles of `vertices` by `indices` (three per triangle; indices out of range skip the triangle),
    // clipped to `clip`. The program is shared by the draws that name it and must outlive Execute.
    void AddTriangles(std::shared_ptr<const PixelProgram> program, const ResolvedBlend& blend, RectInt clip,
                      std::span<const ScreenVertex> vertices, std::span<const uint32_t> indices);
    // One pixel per vertex: the pixel that contains its position.
    void AddPoints(std::shared_ptr<const PixelProgram> program, const ResolvedBlend& blend, RectInt clip,
                   std::span<const ScreenVertex> vertices, std::span<const uint32_t> indices);

    // Fills a rectangle with one colour, in order with the draws.
    void AddClear(RectInt rect, Color32 color);

    bool empty() const;
    size_t drawCount() const;
    void Clear();

    // Runs every recorded draw into the target, then clears the list.
    void Execute(const RasterTarget& target);

    // Render threads (the caller included). 0 restores the default: the STORYPLAYER_RENDER_THREADS
    // environment variable, else the number of cores, at most 16.
    static void SetThreadCount(int count);
    static int ThreadCount();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Blends `count` shader outputs into RGBA8 pixels. Exposed for tests and for callers that shade spans
// themselves.
void BlendSpan(uint8_t* dst, const Color* src, int count, const ResolvedBlend& blend);

// The blend of one pixel in floats (0..1 per channel), the reference BlendSpan follows.
Color BlendPixel(Color src, Color dst, const ResolvedBlend& blend);

// Straight alpha over RGBA8 target pixels for RGBA8 texels times a tint, in integers: the tint in 8.8 fixed
// point, a = texel alpha × tint alpha, colour texel × tint × a + target × (1 − a), alpha a + target × (1 − a).
// The fast path of textured programs; within a level of BlendSpan over the same colours in floats.
void BlendTintedTexelsOver(uint8_t* dst, const uint8_t* texels, int count, Color tint);

// Additive colour over RGBA8 target pixels for RGBA8 texels times a tint, in integers, with alpha
// accumulating coverage (SrcAlpha, One; One, OneMinusSrcAlpha): a = texel alpha × tint alpha, colour target
// + texel × tint × a (saturating), alpha a + target × (1 − a). Pixels without coverage stay. Within a
// level of BlendSpan over the same colours in floats.
void BlendTintedTexelsAdd(uint8_t* dst, const uint8_t* texels, int count, Color tint);

// Premultiplied RGBA8 texels times a factor in [0, 1] over RGBA8 target pixels (One, OneMinusSrcAlpha), in
// integers: every channel texel × factor + target × (1 − texel alpha × factor). Pixels with nothing to
// add stay. Within a level of BlendSpan over the same colours in floats.
void BlendScaledPremultipliedOver(uint8_t* dst, const uint8_t* texels, int count, float factor);

}  // namespace platform
