#pragma once

#include <cmath>
#include <numbers>

namespace platform::dragonbones {

inline constexpr double kPi = std::numbers::pi;

// An angle brought into (-pi, pi].
double NormalizeRadian(double value);

// A 2D affine map on column vectors: x' = a x + c y + tx, y' = b x + d y + ty. Poses are computed in
// double precision: a bone chain multiplies many of these.
struct Matrix2D {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // This map followed by `then` (the parent's, for a child's local map).
    Matrix2D Then(const Matrix2D& then) const;
    double Determinant() const { return a * d - b * c; }
    Matrix2D Inverted() const;
    void Apply(double x, double y, double& outX, double& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    // Without the translation.
    void ApplyVector(double x, double y, double& outX, double& outY) const {
        outX = a * x + c * y;
        outY = b * x + d * y;
    }
};

// A transform as the skeleton format writes it: position, rotation of the x axis, skew of the y axis
// away from its right angle, and the two scales. Angles in radians.
struct BoneTransform {
    double x = 0, y = 0, skew = 0, rotation = 0, scaleX = 1, scaleY = 1;

    Matrix2D ToMatrix() const;
    // Decomposes a matrix into this transform. A negative scale has two readings (negative scale, or a
    // half turn more); the one matching the sign this transform held before is kept, so a decomposition
    // does not flip a mirrored bone from one update to the next.
    void FromMatrix(const Matrix2D& m);
};

}  // namespace platform::dragonbones
