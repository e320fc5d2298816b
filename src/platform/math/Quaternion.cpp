#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

float NormalizeDegrees(float degrees) {
    if (!std::isfinite(degrees)) return degrees;
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f || d == 0.0f) d = 0.0f;  // fmod of a tiny negative can round up to 360; -0 to 0
    return d;
}

Vector3 NormalizeDegrees(Vector3 degrees) {
    return {NormalizeDegrees(degrees.x), NormalizeDegrees(degrees.y), NormalizeDegrees(degrees.z)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    float len = axis.Length();
    if (len == 0) return {};
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 degrees) {
    Quaternion qx = AngleAxis(degrees.x, {1, 0, 0});
    Quaternion qy = AngleAxis(degrees.y, {0, 1, 0});
    Quaternion qz = AngleAxis(degrees.z, {0, 0, 1});
    return qy * qx * qz;
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0) return {};
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0) return {};
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2 u x (u x v), u the vector part.
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::EulerAngles() const {
    Quaternion q = Normalized();
    // Entries of the rotation matrix R = Ry * Rx * Rz that determine the three angles.
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ax = std::asin(sx);
    float ay, az;
    if (std::fabs(sx) < 0.99999f) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: Y and Z turn about one axis; put it all into Y.
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        float m20 = 2 * (q.x * q.z - q.w * q.y);
        ay = std::atan2(-m20, m00);
        az = 0;
    }
    return NormalizeDegrees(Vector3{ax * kRadToDeg, ay * kRadToDeg, az * kRadToDeg});
}

}  // namespace platform
