/*
 * Draws small interface pictures in code instead of loading them. Each public function describes
 * its shape as a distance in texels, Cover turns that distance into opacity, and Paint evaluates
 * the result for every texel and wraps the texture in a sprite. Nothing is cached, so each call
 * makes a new texture and a caller should keep the sprite it gets.
 */
#include "app/UiArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/graphics/Texture.h"

namespace player::app::art {

namespace {

using platform::Color;

// Paints coverage × colour at every texel centre (x right, y up from the lower-left corner).
using Shader = std::function<Color(float x, float y)>;

// `border` is the sprite's slicing margin in texels, the same on all four sides; 0 leaves the
// sprite unsliced. The pivot is the centre.
std::shared_ptr<platform::Sprite> Paint(int width, int height, const Shader& shader, float border = 0) {
    auto texture = platform::Texture2D::Create(width, height);
    std::vector<platform::Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color c = shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Clamping comes first so that an out-of-range channel cannot wrap around in the byte;
            // 0.5 becomes 127.5 and rounds to 128.
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            // Rows are stored from the bottom up: in a texture 10 wide, x 2 and y 1 land at index
            // 12.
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
    // Measures to a box shrunk by r, then takes r off again, which rounds the corners. With half
    // sizes 10 and r 4, a point 10 right of the centre has qx 4 and qy -6, giving 4 + 0 - 4 = 0,
    // on the edge. The corner point (10, 10) gives about 5.66 - 4 = 1.66, outside.
    float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the segment from a to b.
float Segment(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // t is the nearest point's position along the segment. Clamping it makes points past an end
    // measure to that end, which gives strokes round caps. The two ends must differ, or this
    // divides by zero.
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

// Signed distance to a triangle (a convex polygon): the largest of its edges' signed distances.
float Triangle(float x, float y, const float (&p)[3][2]) {
    // Starts far below any real distance so the first edge replaces it. The points must run
    // counter-clockwise with y up; the other order flips the sign and fills the outside. Past a
    // corner the result is less than the true distance, which keeps corners sharp.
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

// Softens edges over one texel: distance -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Blends colours whose channels are not multiplied by alpha, hence the division by the combined
// alpha and the early return when that is zero. White at alpha 0.5 over opaque black gives alpha 1
// and grey 0.5.
Color Over(Color top, Color bottom) {
    float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

Color WithAlpha(Color c, float coverage) { return {c.r, c.g, c.b, c.a * coverage}; }

}  // namespace

// The slicing margin spans the corner, the border and two spare texels, so stretching leaves the
// corners alone. Radius 12 with border 2 gives 16; on a 20 by 20 panel it is capped at 9, which
// keeps a middle to stretch.
std::shared_ptr<platform::Sprite> Panel(int width, int height, float radius, Color top, Color bottom, Color border,
                                        float borderWidth) {
    const float hx = static_cast<float>(width) * 0.5f, hy = static_cast<float>(height) * 0.5f;
    return Paint(width, height, [=](float x, float y) {
        float d = RoundedBox(x, y, hx, hy, hx, hy, radius);
        // Near 0 at the bottom row and near 1 at the top, as y points up.
        float t = y / static_cast<float>(height);
        Color fill{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t, bottom.b + (top.b - bottom.b) * t,
                   bottom.a + (top.a - bottom.a) * t};
        Color c = WithAlpha(fill, Cover(d));
        if (borderWidth > 0) {
            // With borderWidth 2, d = -1 gives -1 and full border, d = -2 gives 0 and half, d = -3
            // gives 1 and none.
            float ring = std::max(d, -(d + borderWidth));  // inside the edge, at most borderWidth deep
            c = Over(WithAlpha(border, Cover(ring)), c);
        }
        return c;
    }, std::min({std::ceil(radius + borderWidth + 2), hx - 1, hy - 1}));
}

std::shared_ptr<platform::Sprite> DownMarker(int width, int height, Color color) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Tip at the bottom, then top right and top left, the counter-clockwise order Triangle needs.
    // The 1.5 texel inset leaves room for the soft edge.
    const float p[3][2] = {{w * 0.5f, 1.5f}, {w - 1.5f, h - 1.5f}, {1.5f, h - 1.5f}};
    return Paint(width, height, [=](float x, float y) { return WithAlpha(color, Cover(Triangle(x, y, p))); });
}

std::shared_ptr<platform::Sprite> Cross(int size, float thickness, Color color) {
    const float s = static_cast<float>(size), m = thickness;
    return Paint(size, size, [=](float x, float y) {
        // The smaller distance joins the two diagonals into one shape, so the crossing is not
        // painted twice. Ends are inset by the full thickness: at size 32 and thickness 4 they run
        // from 4 to 28, and the caps stop 2 texels from the edge.
        float d = std::min(Segment(x, y, m, m, s - m, s - m), Segment(x, y, m, s - m, s - m, m)) - thickness * 0.5f;
        return WithAlpha(color, Cover(d));
    });
}

std::shared_ptr<platform::Sprite> FastForward(int width, int height, Color color) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The first triangle's tip touches the middle of the second one's left side.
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
        // Insets of r + 1 leave one clear texel around the round caps; height 24 with thickness 4
        // puts the rows at 3, 12 and 21.
        for (float row : {r + 1, h * 0.5f, h - r - 1}) d = std::min(d, Segment(x, y, r + 1, row, w - r - 1, row) - r);
        return WithAlpha(color, Cover(d));
    });
}

}  // namespace player::app::art
