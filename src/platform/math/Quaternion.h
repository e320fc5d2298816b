#pragma once

#include "platform/math/Vector.h"

namespace platform {

// A rotation. Euler angles are in degrees and apply about Z first, then X, then Y (so a 2D scene only
// ever uses Z, and a positive Z angle turns counter-clockwise with x to the right and y up).
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {}; }
    static Quaternion Euler(Vector3 degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    static Quaternion Inverse(const Quaternion& q);

    // Degrees, each in [0, 360).
    Vector3 EulerAngles() const;
    Quaternion Normalized() const;

    Quaternion operator*(const Quaternion& o) const;
    Vector3 operator*(Vector3 v) const;  // rotates v
    constexpr bool operator==(const Quaternion&) const = default;
};

// Angles in [0, 360); -0 becomes 0.
float NormalizeDegrees(float degrees);
Vector3 NormalizeDegrees(Vector3 degrees);

}  // namespace platform
