#pragma once

// The pictures of the sample story, described as records (painted shapes) and drawn by code.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/Record.h"

namespace samplestory {

// Colours are four floats 0..1, straight alpha.
class Shape : public player::Record {
public:
    std::vector<float> color{1, 1, 1, 1};
    // Straight-alpha coverage of the shape at a pixel centre (x right, y up from the lower-left corner).
    virtual float Coverage(float x, float y) const = 0;
    // The colour at a pixel centre; the shape's own colour unless it varies.
    virtual std::vector<float> ColorAt(float x, float y) const;
    // Pixels outside this box (x0, y0, x1, y1) are not covered; the whole picture unless a shape knows better.
    virtual std::vector<float> Extent() const { return {-1e9f, -1e9f, 1e9f, 1e9f}; }
    PLAYER_RECORD(Shape)

protected:
    Shape() = default;
};

// The whole picture, coloured from `color` at the bottom to `to` at the top.
class Gradient : public Shape {
public:
    std::vector<float> to{1, 1, 1, 1};
    float Coverage(float, float) const override { return 1; }
    std::vector<float> ColorAt(float x, float y) const override;
    int32_t height = 1;  // set by the picture
    PLAYER_RECORD(Gradient)
};

class Box : public Shape {
public:
    float x = 0, y = 0, w = 0, h = 0;
    float Coverage(float px, float py) const override;
    std::vector<float> Extent() const override { return {x - 1, y - 1, x + w + 1, y + h + 1}; }
    PLAYER_RECORD(Box)
};

// A disc with a soft edge `feather` pixels wide, or an ellipse with `ry`.
class Disc : public Shape {
public:
    float x = 0, y = 0, radius = 0, ry = 0, feather = 1;
    float Coverage(float px, float py) const override;
    std::vector<float> Extent() const override {
        // The soft edge is measured along the shorter axis, so it reaches further along the longer one.
        float a = radius, b = ry > 0 ? ry : radius;
        if (a <= 0 || b <= 0) return {0, 0, 0, 0};
        float r = std::max(a, b) * (1 + 0.5f * std::max(feather, 0.0f) / std::min(a, b)) + 2;
        return {x - r, y - r, x + r, y + r};
    }
    PLAYER_RECORD(Disc)
};

// A band whose top follows a sum of waves: hills, waves, grass.
class Hills : public Shape {
public:
    float base = 0;
    std::vector<float> waves;  // triples: amplitude, wavelength, phase (pixels)
    float Coverage(float px, float py) const override;
    PLAYER_RECORD(Hills)
};

// A polygon (roofs, rocks, a cloak): `points` are x, y pairs in order; filled even-odd, edges anti-aliased.
class Polygon : public Shape {
public:
    std::vector<float> points;
    float Coverage(float px, float py) const override;
    std::vector<float> Extent() const override;
    PLAYER_RECORD(Polygon)
};

class Picture : public player::Record {
public:
    std::string name;  // the file name under images/
    int32_t width = 1, height = 1;
    std::vector<std::shared_ptr<Shape>> shapes;
    PLAYER_RECORD(Picture)

    // RGBA, bottom row first: every shape painted over the ones before, on transparent black.
    std::vector<uint8_t> Paint() const;
};

}  // namespace samplestory
