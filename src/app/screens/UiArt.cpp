/*
 * Paints the interface's small pictures texel by texel from distance formulas. Each public
 * function works out its geometry, captures it by value in a lambda and gives that to Paint, which
 * calls it for every texel and makes a sprite of the result. Inside the lambdas shapes are
 * distances in texels, negative inside: the smaller of two joins them, the larger cuts one by the
 * other. Cover turns a distance into coverage, WithAlpha applies it to a colour, and Over stacks
 * layers from back to front. Every call paints a new texture; nothing is kept between calls.
 */
#include "app/screens/UiArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/graphics/Texture.h"

namespace player::app::art {

namespace {

using platform::Color;

// Paints coverage × colour at every texel centre (x right, y up from the lower-left corner).
using Shader = std::function<Color(float x, float y)>;

// The shader is asked at texel centres, so the first point is (0.5, 0.5), and its result is
// clamped before rounding: 0.5 becomes 128 and 1.2 becomes 255. The border is the margin in
// texels, the same on all four sides, that slicing keeps unstretched.
std::shared_ptr<platform::Sprite> Paint(int width, int height, const Shader& shader, float border = 0) {
    auto texture = platform::Texture2D::Create(width, height);
    std::vector<platform::Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color c = shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = {byte(c.r), byte(c.g),
                                                                                                     byte(c.b), byte(c.a)};
        }
    texture->SetPixels32(pixels);
    texture->SetWrapMode(platform::TextureWrapMode::Clamp);
    texture->Apply(false);
    return platform::Sprite::Create(texture, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                                    100.0f, 0, platform::SpriteMeshType::FullRect, {border, border, border, border});
}

// Signed distance to a rounded rectangle centred at (cx, cy) with half sizes (hx, hy): negative inside.
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    // Measures to the box shrunk by r and then takes r off again, which rounds the corners. With
    // half sizes 50 and 20 and r = 10, a point 60 right of the centre gives qx = 20 and qy = -10,
    // so 20 - 10 = 10 outside; the centre itself gives -10 - 10 = -20. The radius must not be
    // larger than the smaller half size.
    float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the segment from a to b.
float Segment(float x, float y, float ax, float ay, float bx, float by) {
    // t is the nearest point's place along the segment, held to its ends, so a stroke made by
    // subtracting half a thickness has round ends. For (0, 0) to (10, 0), the point (13, 4) has t
    // cut from 1.3 to 1 and a distance of 5. The two ends must differ, or this divides by zero.
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

// Signed distance to a triangle (a convex polygon): the largest of its edges' signed distances.
float Triangle(float x, float y, const float (&p)[3][2]) {
    // The corners have to be given counter-clockwise; the other way round every normal points
    // inward and the signs are wrong.
    float d = -1e9f;
    for (int i = 0; i < 3; ++i) {
        const float* a = p[i];
        const float* b = p[(i + 1) % 3];
        float ex = b[0] - a[0], ey = b[1] - a[1];
        float len = std::sqrt(ex * ex + ey * ey);
        // Outward normal of a counter-clockwise polygon.
        d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / len);
    }
    return d;
}

// A soft edge one texel wide: -0.5 or less is fully covered, 0 is half covered, 0.5 or more is
// empty.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Blends with plain, not premultiplied, alpha, hence the division by the combined alpha: a
// half-covered edge over nothing keeps its full colour at alpha 0.5. Two empty inputs return
// early, as they would divide by zero.
Color Over(Color top, Color bottom) {
    float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

Color WithAlpha(Color c, float coverage) { return {c.r, c.g, c.b, c.a * coverage}; }

}  // namespace

std::shared_ptr<platform::Sprite> Panel(int width, int height, float radius, Color top, Color bottom, Color border,
                                        float borderWidth) {
    const float hx = static_cast<float>(width) * 0.5f, hy = static_cast<float>(height) * 0.5f;
    // The slice border given at the end of this call covers the corner, its ring and 2 texels
    // more: radius 36 and ring 3 give 41 on a side of 96, leaving 14 to stretch. On small panels
    // the half size less 1 limits it, so at least 2 texels remain in the middle.
    return Paint(width, height, [=](float x, float y) {
        float d = RoundedBox(x, y, hx, hy, hx, hy, radius);
        float t = y / static_cast<float>(height);
        Color fill{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t, bottom.b + (top.b - bottom.b) * t,
                   bottom.a + (top.a - bottom.a) * t};
        Color c = WithAlpha(fill, Cover(d));
        if (borderWidth > 0) {
            // With a width of 3, d = -1 gives max(-1, -2) = -1, within the ring, and d = -5 gives
            // max(-5, 2) = 2, outside it.
            float ring = std::max(d, -(d + borderWidth));  // inside the edge, at most borderWidth deep
            c = Over(WithAlpha(border, Cover(ring)), c);
        }
        return c;
    }, std::min({std::ceil(radius + borderWidth + 2), hx - 1, hy - 1}));
}

std::shared_ptr<platform::Sprite> DownMarker(int width, int height, Color color) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The 1.5 margin leaves room for the soft edge, and the order tip, right, left is
    // counter-clockwise, as Triangle needs.
    const float p[3][2] = {{w * 0.5f, 1.5f}, {w - 1.5f, h - 1.5f}, {1.5f, h - 1.5f}};
    return Paint(width, height, [=](float x, float y) { return WithAlpha(color, Cover(Triangle(x, y, p))); });
}

std::shared_ptr<platform::Sprite> Cross(int size, float thickness, Color color) {
    const float s = static_cast<float>(size), m = thickness;
    return Paint(size, size, [=](float x, float y) {
        // The ends lie one thickness in from the edges and their round caps reach half of that
        // further out, so nothing is cut off.
        float d = std::min(Segment(x, y, m, m, s - m, s - m), Segment(x, y, m, s - m, s - m, m)) - thickness * 0.5f;
        return WithAlpha(color, Cover(d));
    });
}

std::shared_ptr<platform::Sprite> FastForward(int width, int height, Color color) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float a[3][2] = {{1.5f, 1.5f}, {w * 0.5f, h * 0.5f}, {1.5f, h - 1.5f}};
    const float b[3][2] = {{w * 0.5f, 1.5f}, {w - 1.5f, h * 0.5f}, {w * 0.5f, h - 1.5f}};
    return Paint(width, height, [=](float x, float y) {
        return WithAlpha(color, Cover(std::min(Triangle(x, y, a), Triangle(x, y, b))));
    });
}

std::shared_ptr<platform::Sprite> Lines(int width, int height, float thickness, Color color) {
    const float w = static_cast<float>(width), h = static_cast<float>(height), r = thickness * 0.5f;
    return Paint(width, height, [=](float x, float y) {
        float d = 1e9f;
        for (float row : {r + 1, h * 0.5f, h - r - 1}) d = std::min(d, Segment(x, y, r + 1, row, w - r - 1, row) - r);
        return WithAlpha(color, Cover(d));
    });
}

std::shared_ptr<platform::Sprite> Backlog(int width, int height, float thickness, Color color) {
    const float w = static_cast<float>(width), h = static_cast<float>(height), r = thickness * 0.5f;
    // The bubble fills the top three quarters; its tail reaches down from the left of its foot.
    const float top = h - r - 1, foot = h * 0.3f, cx = w * 0.5f, cy = (top + foot) * 0.5f;
    const float hx = w * 0.5f - r - 1, hy = (top - foot) * 0.5f;
    const float tipX = w * 0.16f, tipY = r + 1;
    return Paint(width, height, [=](float x, float y) {
        // Taking the absolute distance turns the filled bubble into an outline of the given
        // thickness, centred on its edge.
        float d = std::fabs(RoundedBox(x, y, cx, cy, hx, hy, std::min(hx, hy) * 0.6f)) - r;
        d = std::min({d, Segment(x, y, w * 0.24f, foot, tipX, tipY) - r, Segment(x, y, tipX, tipY, w * 0.46f, foot) - r});
        // Two lines of text inside, the second one shorter.
        const float left = cx - hx * 0.55f;
        d = std::min({d, Segment(x, y, left, cy + hy * 0.3f, cx + hx * 0.55f, cy + hy * 0.3f) - r * 0.8f,
                      Segment(x, y, left, cy - hy * 0.3f, cx + hx * 0.2f, cy - hy * 0.3f) - r * 0.8f});
        return WithAlpha(color, Cover(d));
    });
}

namespace {

// Signed distance to a convex or star-shaped polygon given counter-clockwise: the even-odd inside test
// with the distance to the nearest edge.
float Polygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        auto [xi, yi] = p[i];
        auto [xj, yj] = p[j];
        d = std::min(d, Segment(x, y, xi, yi, xj, yj));
        // Counts the edges crossed by a ray going right from the point; each one flips inside. A
        // level edge fails the first test, so yj - yi is never zero when it divides.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -d : d;
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

std::shared_ptr<platform::Sprite> Gem(int size, Color color) {
    const float s = static_cast<float>(size);
    // Crown (a flat top with slanted shoulders) over a pointed pavilion.
    std::vector<std::pair<float, float>> outline{{s * 0.5f, s * 0.06f}, {s * 0.96f, s * 0.60f}, {s * 0.76f, s * 0.88f},
                                                 {s * 0.24f, s * 0.88f}, {s * 0.04f, s * 0.60f}};
    std::vector<std::pair<float, float>> table{{s * 0.5f, s * 0.60f}, {s * 0.70f, s * 0.60f}, {s * 0.62f, s * 0.84f},
                                               {s * 0.38f, s * 0.84f}, {s * 0.30f, s * 0.60f}};
    std::vector<std::pair<float, float>> facet{{s * 0.5f, s * 0.06f}, {s * 0.70f, s * 0.60f}, {s * 0.30f, s * 0.60f}};
    Color light = Mix(color, {1, 1, 1, color.a}, 0.45f), dark = Mix(color, {0, 0, 0, color.a}, 0.30f);
    // Painted from back to front: the outline with its right half darker, the light table, then
    // the facet at 0.8 so that the two halves still show through.
    return Paint(size, size, [=](float x, float y) {
        Color c = WithAlpha(x < s * 0.5f ? color : dark, Cover(Polygon(x, y, outline)));
        c = Over(WithAlpha(light, Cover(Polygon(x, y, table))), c);
        c = Over(WithAlpha(Mix(color, light, 0.5f), Cover(Polygon(x, y, facet)) * 0.8f), c);
        return c;
    });
}

std::shared_ptr<platform::Sprite> Ticket(int width, int height, Color color, Color ink) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float notch = h * 0.16f, stub = w * 0.30f;
    return Paint(width, height, [=](float x, float y) {
        float d = RoundedBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f - 1, h * 0.5f - 1, h * 0.14f);
        float dy = y - h * 0.5f;
        // Cuts a half circle out of each short side: near the middle of the edge, notch minus
        // distance is positive, and the larger value puts the point outside.
        for (float cx : {0.0f, w}) {
            float ex = x - cx;
            d = std::max(d, notch - std::sqrt(ex * ex + dy * dy));
        }
        Color c = WithAlpha(color, Cover(d));
        // The tear line: short dashes across the ticket at the stub.
        bool dash = std::fmod(y, h * 0.16f) < h * 0.09f;
        float line = std::fabs(x - stub) - w * 0.022f;
        if (dash && y > h * 0.14f && y < h * 0.86f) c = Over(WithAlpha(ink, Cover(line) * Cover(d)), c);
        // A small disc on the large part, as a printed mark.
        float mx = x - (stub + (w - stub) * 0.5f), my = y - h * 0.5f;
        c = Over(WithAlpha(ink, Cover(std::sqrt(mx * mx + my * my) - h * 0.17f)), c);
        return c;
    });
}

std::shared_ptr<platform::Sprite> Star(int size, Color color, bool filled) {
    const float s = static_cast<float>(size), c0 = s * 0.5f;
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart from the top, alternate between tips at 0.48 and inner
        // corners at 0.20 of the size.
        float r = (i % 2 == 0 ? 0.48f : 0.20f) * s;
        float a = 3.14159265f * 0.5f + static_cast<float>(i) * 3.14159265f / 5.0f;
        p.push_back({c0 + r * std::cos(a), c0 + 0.02f * s + r * std::sin(a)});
    }
    return Paint(size, size, [=](float x, float y) {
        float d = Polygon(x, y, p);
        // Keeps a band 0.06 of the size deep, wholly inside the edge, so both kinds have the same
        // silhouette: at size 50 it runs from d = -3 to 0.
        if (!filled) d = std::fabs(d + s * 0.03f) - s * 0.03f;
        return WithAlpha(color, Cover(d));
    });
}

std::shared_ptr<platform::Sprite> Disc(int size, Color color, Color ring, float ringWidth) {
    const float r = static_cast<float>(size) * 0.5f;
    return Paint(size, size, [=](float x, float y) {
        float d = std::sqrt((x - r) * (x - r) + (y - r) * (y - r)) - (r - 1);
        Color c = WithAlpha(color, Cover(d));
        if (ringWidth > 0) c = Over(WithAlpha(ring, Cover(std::max(d, -(d + ringWidth)))), c);
        return c;
    });
}

std::shared_ptr<platform::Sprite> Check(int size, float thickness, Color color) {
    const float s = static_cast<float>(size), m = thickness;
    return Paint(size, size, [=](float x, float y) {
        float d = std::min(Segment(x, y, m, s * 0.52f, s * 0.40f, m), Segment(x, y, s * 0.40f, m, s - m, s - m)) -
                  thickness * 0.5f;
        return WithAlpha(color, Cover(d));
    });
}

std::shared_ptr<platform::Sprite> Play(int size, Color color) {
    const float s = static_cast<float>(size);
    const float p[3][2] = {{s * 0.18f, s * 0.08f}, {s * 0.92f, s * 0.5f}, {s * 0.18f, s * 0.92f}};
    return Paint(size, size, [=](float x, float y) { return WithAlpha(color, Cover(Triangle(x, y, p))); });
}

std::shared_ptr<platform::Sprite> Landscape(int width, int height, int seed) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The seed alone picks the colours and shifts, so one seed gives the same picture each time.
    // Hues wrap at 1: seed 0 gives 0.55, seed 2 gives 1.01 and so 0.01.
    const float hue = std::fmod(static_cast<float>(seed) * 0.23f + 0.55f, 1.0f);
    auto fromHue = [](float hh, float sat, float val) {
        float r = std::clamp(std::fabs(hh * 6 - 3) - 1, 0.0f, 1.0f);
        float g = std::clamp(2 - std::fabs(hh * 6 - 2), 0.0f, 1.0f);
        float b = std::clamp(2 - std::fabs(hh * 6 - 4), 0.0f, 1.0f);
        return Color{val * (1 - sat + sat * r), val * (1 - sat + sat * g), val * (1 - sat + sat * b), 1};
    };
    const Color skyTop = fromHue(hue, 0.55f, 0.55f), skyLow = fromHue(std::fmod(hue + 0.08f, 1.0f), 0.35f, 0.95f);
    const Color far = fromHue(std::fmod(hue + 0.5f, 1.0f), 0.35f, 0.55f), near = fromHue(std::fmod(hue + 0.45f, 1.0f), 0.5f, 0.32f);
    const Color sun{1.0f, 0.93f, 0.70f, 1};
    const float sunX = w * (0.25f + 0.5f * std::fmod(static_cast<float>(seed) * 0.37f, 1.0f)), sunY = h * 0.68f;
    // Painted back to front, with the rounded corners cut last. The ranges keep the parts apart:
    // the sun ends at 0.56 of the height, the far ridge stays within 0.34 to 0.50 and the near one
    // within 0.19 to 0.33, so the far hills show above the near ones everywhere.
    return Paint(width, height, [=](float x, float y) {
        float t = y / h;
        Color c = Mix(skyLow, skyTop, t);
        float sd = std::sqrt((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY)) - h * 0.12f;
        c = Over(WithAlpha(sun, Cover(sd)), c);
        float farLine = h * (0.42f + 0.08f * std::sin(x / w * 6.0f + static_cast<float>(seed)));
        c = Over(WithAlpha(far, Cover(y - farLine)), c);
        float nearLine = h * (0.26f + 0.07f * std::sin(x / w * 4.0f + 2.0f + static_cast<float>(seed) * 1.7f));
        c = Over(WithAlpha(near, Cover(y - nearLine)), c);
        return WithAlpha(c, Cover(RoundedBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f, h * 0.5f, 14)));
    });
}

std::shared_ptr<platform::Sprite> Plus(int size, float thickness, Color color) {
    const float s = static_cast<float>(size), m = thickness;
    return Paint(size, size, [=](float x, float y) {
        float d = std::min(Segment(x, y, m, s * 0.5f, s - m, s * 0.5f), Segment(x, y, s * 0.5f, m, s * 0.5f, s - m)) -
                  thickness * 0.5f;
        return WithAlpha(color, Cover(d));
    });
}

std::shared_ptr<platform::Sprite> BackArrow(int size, float thickness, Color color) {
    const float s = static_cast<float>(size), m = thickness;
    return Paint(size, size, [=](float x, float y) {
        // The shaft and the two sides of the head all start at the tip on the left, where their
        // round ends make one smooth join.
        float d = std::min({Segment(x, y, m, s * 0.5f, s - m, s * 0.5f), Segment(x, y, m, s * 0.5f, s * 0.45f, s - m),
                            Segment(x, y, m, s * 0.5f, s * 0.45f, m)}) -
                  thickness * 0.5f;
        return WithAlpha(color, Cover(d));
    });
}

}  // namespace player::app::art
