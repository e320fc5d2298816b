#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {

// A 4x4 affine transform acting on column vectors: p' = M * p. Stored row by row.
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(Vector3 translation, const Quaternion& rotation, Vector3 scale);
    // Returns false (and identity) when the matrix cannot be inverted, e.g. a zero scale.
    bool Inverse(Matrix4x4& out) const;

    float operator()(int row, int col) const { return m[row][col]; }
    float& operator()(int row, int col) { return m[row][col]; }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;   // with translation
    Vector3 MultiplyVector(Vector3 v) const;  // without translation
    bool operator==(const Matrix4x4&) const = default;
};

}  // namespace platform
