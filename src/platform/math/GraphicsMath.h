#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

namespace platform {

// Value types of the drawing layer beside the scene's vectors and matrices: colours (straight, not
// premultiplied, unless a shader says otherwise), rectangles and boxes.

// Colour with float channels, nominally 0..1 (values outside are kept until they are written to pixels).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend constexpr Color operator*(Color p, Color q) { return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a}; }
    friend constexpr Color operator*(Color p, float s) { return {p.r * s, p.g * s, p.b * s, p.a * s}; }
    friend constexpr Color operator+(Color p, Color q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
    friend constexpr bool operator==(Color, Color) = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    constexpr Vector4 ToVector() const { return {r, g, b, a}; }
    static constexpr Color FromVector(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
};

// One 8-bit RGBA pixel, the layout of RGBA32 textures and of every render target.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Color32, Color32) = default;
};

// Float channel to byte: clamped, rounded to nearest; NaN reads as 0. Every pixel write goes through it.
inline uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
inline Color32 ToColor32(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
inline constexpr Color ToColor(Color32 c) {
    constexpr float k = 1.0f / 255.0f;
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

// Axis-aligned rectangle, origin at its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    friend constexpr bool operator==(Rect, Rect) = default;
};

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    friend constexpr bool operator==(RectInt, RectInt) = default;
};

// Axis-aligned box by centre and half size.
struct Bounds {
    Vector3 center;
    Vector3 extents;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    static Bounds FromMinMax(Vector3 lo, Vector3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    void Encapsulate(Vector3 p);
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Placements for drawing, as matrices on column vectors.
Matrix4x4 TranslationMatrix(Vector3 t);
Matrix4x4 ScaleMatrix(Vector3 s);
Matrix4x4 RotationZMatrix(float radians);
// Translation, rotation about the view axis, then scale: the placement of a 2D object.
Matrix4x4 TRS2D(Vector3 position, float radians, Vector3 scale);
// The inverse, or the identity when there is none.
Matrix4x4 Inverted(const Matrix4x4& m);

// World-space box of a local box under a matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace platform
