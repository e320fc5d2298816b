/*
 * Implements the box tests and the 4x4 matrix arithmetic behind 2D placement. Boxes are stored as
 * centre and half size, so the box methods convert to corners, work per axis and, when they change
 * the box, convert back. The matrix factories start from the identity that a default matrix holds
 * and write only the cells they need. Products combine them, and the results are applied to
 * points, directions or whole boxes. Nothing here keeps state between calls.
 */
#include "platform/GraphicsMath.h"

namespace platform {

// The box only grows, and a default box already contains the origin: adding (2, 0, 0) to one gives
// centre (1, 0, 0) and extents (1, 0, 0). Start from a box at the first point to avoid that.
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

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // Inclusive comparisons, so boxes that merely share a face count as intersecting.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    Matrix4x4 r;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Matrix4x4 Matrix4x4::RotateZ(float radians) {
    Matrix4x4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

Matrix4x4 Matrix4x4::TRS2D(Vector3 position, float radians, Vector3 scale) {
    // With column vectors the rightmost factor acts first. For scale 2, a quarter turn and
    // position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
    return Translate(position) * RotateZ(radians) * Scale(scale);
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    float x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
    float y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
    float z = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3];
    float w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    // Affine matrices give w = 1 and skip the divide; w = 0 has no finite quotient, so the
    // undivided values are returned.
    if (w != 1.0f && w != 0.0f) {
        float iw = 1.0f / w;
        return {x * iw, y * iw, z * iw};
    }
    return {x, y, z};
}

// Leaves out the translation column and the divide by w, as suits directions and offsets.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Gauss-Jordan in double: placements are well conditioned, and double keeps round trips tight.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            // The right half starts as the identity and receives every row operation, so it holds
            // the inverse once the left half has become the identity.
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // The largest remaining entry of the column is tested, so a tiny value here means that no
        // row can serve as pivot.
        if (std::fabs(a[pivot][c]) < 1e-30) return Identity();
        if (pivot != c)
            for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
        double inv = 1.0 / a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(a[i][j + 4]);
    return r;
}

// Expects an affine matrix, since the extents ignore w. A box with extents (1, 1, 0) turned by 45
// degrees gets x and y extents of about 1.414.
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
