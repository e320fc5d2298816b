/*
 * Paints a picture by blending its shapes, in list order, onto a canvas of floats that becomes
 * bytes at the end. For each pixel centre within a shape's Extent(), Paint() asks Coverage() for
 * the covered share and, if there is any, ColorAt() for the colour. An Extent() smaller than the
 * area where Coverage() is above zero would cut the shape off. The record definitions at the end
 * tie the fields to their names in the sources.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace samplestory {

namespace {

// A short colour list is filled up with 1, so {0.5} reads as 0.5, 1, 1 and an alpha of 1.
float Channel(const std::vector<float>& color, size_t i) { return i < color.size() ? color[i] : 1.0f; }

}  // namespace

std::vector<float> Shape::ColorAt(float, float) const { return color; }

std::vector<float> Gradient::ColorAt(float, float y) const {
    // Uses the height that Paint() sets beforehand. With a height of 100, y = 25 gives t = 0.25, a
    // quarter of the way to `to`.
    float t = std::clamp(y / static_cast<float>(std::max(1, height)), 0.0f, 1.0f);
    std::vector<float> c(4);
    for (size_t i = 0; i < 4; ++i) c[i] = Channel(color, i) + (Channel(to, i) - Channel(color, i)) * t;
    return c;
}

// The far edges are left out, so boxes that share an edge never both cover a pixel. There is no
// soft edge: x = 0 and w = 2 cover the centres 0.5 and 1.5 fully.
float Box::Coverage(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h ? 1.0f : 0.0f; }

float Disc::Coverage(float px, float py) const {
    float rx = radius, r2 = ry > 0 ? ry : radius;
    if (rx <= 0 || r2 <= 0) return 0;
    float dx = (px - x) / rx, dy = (py - y) / r2;
    float d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, r2);  // pixels outside the edge
    if (feather <= 0) return d <= 0 ? 1.0f : 0.0f;
    // The edge itself gets 0.5. With a radius of 10 and a feather of 2, a centre 10.5 away has d =
    // 0.5 and a coverage of 0.25.
    return std::clamp(0.5f - d / feather, 0.0f, 1.0f);
}

float Hills::Coverage(float px, float py) const {
    float top = base;
    // An incomplete triple at the end is ignored, and a wavelength below 1 counts as 1, which also
    // rules out a division by zero.
    for (size_t i = 0; i + 2 < waves.size(); i += 3)
        top += waves[i] * std::sin(6.2831853f * (px + waves[i + 2]) / std::max(1.0f, waves[i + 1]));
    return std::clamp(top - py + 0.5f, 0.0f, 1.0f);
}

float Polygon::Coverage(float px, float py) const {
    size_t n = points.size() / 2;
    if (n < 3) return 0;
    bool inside = false;
    float nearest = 1e9f;
    // j trails i by one point and starts at the last, so the outline closes by itself.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
        // The first condition holds only if yi and yj differ, so the division is never by zero.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
        float dx = xj - xi, dy = yj - yi, len2 = dx * dx + dy * dy;
        // The nearest place on the edge as a share of its length; a repeated point has no length
        // and uses t = 0.
        float t = len2 > 0 ? std::clamp(((px - xi) * dx + (py - yi) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        float ex = px - xi - dx * t, ey = py - yi - dy * t;
        nearest = std::min(nearest, std::sqrt(ex * ex + ey * ey));
    }
    // Coverage falls from 1 to 0 between half a pixel inside and half a pixel outside the edge.
    return std::clamp(inside ? 0.5f + nearest : 0.5f - nearest, 0.0f, 1.0f);
}

// The margin of one pixel leaves room for the soft edge. Without points the box stays inside out,
// and the loops in Paint() do not run.
std::vector<float> Polygon::Extent() const {
    std::vector<float> box{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        box[0] = std::min(box[0], points[i] - 1);
        box[1] = std::min(box[1], points[i + 1] - 1);
        box[2] = std::max(box[2], points[i] + 1);
        box[3] = std::max(box[3], points[i + 1] + 1);
    }
    return box;
}

std::vector<uint8_t> Picture::Paint() const {
    std::vector<float> canvas(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f);
    for (auto& shape : shapes) {
        if (!shape) continue;
        // Has to come before the pixel loop, since ColorAt() divides by this height.
        if (auto* g = dynamic_cast<Gradient*>(shape.get())) g->height = height;
        // Only the pixels the shape can cover (a picture of many small shapes paints fast).
        std::vector<float> e = shape->Extent();
        auto clampTo = [](float v, int limit) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit))); };
        int x0 = clampTo(std::floor(e[0]), width), x1 = clampTo(std::ceil(e[2]), width);
        int y0 = clampTo(std::floor(e[1]), height), y1 = clampTo(std::ceil(e[3]), height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float cover = shape->Coverage(px, py);
                if (cover <= 0) continue;
                std::vector<float> c = shape->ColorAt(px, py);
                float a = std::clamp(Channel(c, 3) * cover, 0.0f, 1.0f);
                float* d = &canvas[(static_cast<size_t>(y) * width + x) * 4];
                // Straight-alpha over.
                float out = a + d[3] * (1 - a);
                // Reads the old alpha in d[3], which is why that is replaced only afterwards.
                // White with a = 0.5 over opaque black gives out = 1 and a grey of 0.5.
                for (int i = 0; i < 3; ++i)
                    d[i] = out > 0 ? (Channel(c, i) * a + d[i] * d[3] * (1 - a)) / out : 0;
                d[3] = out;
            }
    }
    std::vector<uint8_t> bytes(canvas.size());
    for (size_t i = 0; i < canvas.size(); ++i)
        bytes[i] = static_cast<uint8_t>(std::lround(std::clamp(canvas[i], 0.0f, 1.0f) * 255.0f));
    return bytes;
}

#define SAMPLE "SampleStory."
PLAYER_DEFINE_RECORD(Shape, "", player::Record) { r.field("color", &Shape::color); }
// `height` is not a field of the record, as Paint() fills it in.
PLAYER_DEFINE_RECORD(Gradient, SAMPLE "Gradient", Shape) { r.field("to", &Gradient::to); }
PLAYER_DEFINE_RECORD(Box, SAMPLE "Box", Shape) {
    r.field("x", &Box::x).field("y", &Box::y).field("w", &Box::w).field("h", &Box::h);
}
PLAYER_DEFINE_RECORD(Disc, SAMPLE "Disc", Shape) {
    r.field("x", &Disc::x).field("y", &Disc::y).field("radius", &Disc::radius).field("ry", &Disc::ry).field("feather", &Disc::feather);
}
PLAYER_DEFINE_RECORD(Hills, SAMPLE "Hills", Shape) { r.field("base", &Hills::base).field("waves", &Hills::waves); }
PLAYER_DEFINE_RECORD(Polygon, SAMPLE "Polygon", Shape) { r.field("points", &Polygon::points); }
PLAYER_DEFINE_RECORD(Picture, SAMPLE "Picture", player::Record) {
    r.field("name", &Picture::name).field("width", &Picture::width).field("height", &Picture::height).field("shapes", &Picture::shapes);
}
#undef SAMPLE

}  // namespace samplestory
