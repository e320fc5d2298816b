/*
 * Box tests and the matrices that place drawn objects. The matrix builders start from the default
 * identity and write only the cells that differ, and TRS2D chains them. Boxes are stored as centre
 * and half size, so the tests first derive their corners.
 */
#include "platform/math/GraphicsMath.h"

namespace platform {

// Grows the box just enough to include p: x from 0 to 2 with p.x = 6 becomes centre 3, extent 3. A
// default box already holds the origin, so start from the first point instead.
void Bounds::Encapsulate(Vector3 p) {
    Vector3 lo = min(), hi = max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    *this = FromMinMax(lo, hi);
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Boxes that merely touch count as intersecting.
bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Matrix4x4 TranslationMatrix(Vector3 t) {
    Matrix4x4 r;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Matrix4x4 ScaleMatrix(Vector3 s) {
    Matrix4x4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Matrix4x4 RotationZMatrix(float radians) {
    Matrix4x4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

Matrix4x4 TRS2D(Vector3 position, float radians, Vector3 scale) {
    // The rightmost matrix acts first: with scale 2, a quarter turn and position (5, 0), the point
    // (1, 0) goes to (2, 0), (0, 2), then (5, 2).
    return TranslationMatrix(position) * RotationZMatrix(radians) * ScaleMatrix(scale);
}

Matrix4x4 Inverted(const Matrix4x4& m) {
    Matrix4x4 r;
    m.Inverse(r);  // identity when singular
    return r;
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    Vector3 c = m.MultiplyPoint(local.center);
    Vector3 e = local.extents;
    // Extents of a box under a linear map: the absolute matrix applied to the half size.
    Vector3 we{std::fabs(m.m[0][0]) * e.x + std::fabs(m.m[0][1]) * e.y + std::fabs(m.m[0][2]) * e.z,
               std::fabs(m.m[1][0]) * e.x + std::fabs(m.m[1][1]) * e.y + std::fabs(m.m[1][2]) * e.z,
               std::fabs(m.m[2][0]) * e.x + std::fabs(m.m[2][1]) * e.y + std::fabs(m.m[2][2]) * e.z};
    return {c, we};
}

}  // namespace platform
