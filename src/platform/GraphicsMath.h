#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

// Small value types of the drawing layer. Plain aggregates, float precision like the engine they stand in
// for; colours are straight (not premultiplied) unless a shader says otherwise.

struct Vector2 {
    float x = 0, y = 0;
    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vector3, Vector3) = default;
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend constexpr bool operator==(Vector4, Vector4) = default;
};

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

// Column-vector 4x4 matrix (m[row][column]); points transform as M * (x, y, z, 1).
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 RotateZ(float radians);
    // Translation, rotation about the view axis, then scale: the placement of a 2D object.
    static Matrix4x4 TRS2D(Vector3 position, float radians, Vector3 scale);

    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 Inverse() const;  // the identity when singular
    Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

// World-space box of a local box under a matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace platform
