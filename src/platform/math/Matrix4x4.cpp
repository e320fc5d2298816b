/*
 * Builds, multiplies, applies and inverts 4x4 transforms. Translation sits in the last column, so
 * a product A * B applies B first. Results are built in locals, so an operand may also be the
 * destination.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>

namespace platform {

Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& rotation, Vector3 s) {
    // The formulas below hold for a unit quaternion only; another length would leak into the
    // scale. A zero quaternion becomes the identity rotation.
    Quaternion q = rotation.Normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // Each column of the rotation is multiplied by one scale factor, which means scaling happens
    // before rotation.
    r.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[0][1] = 2 * (xy - wz) * s.y;
    r.m[0][2] = 2 * (xz + wy) * s.z;
    r.m[0][3] = t.x;
    r.m[1][0] = 2 * (xy + wz) * s.x;
    r.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    r.m[1][2] = 2 * (yz - wx) * s.z;
    r.m[1][3] = t.y;
    r.m[2][0] = 2 * (xz - wy) * s.x;
    r.m[2][1] = 2 * (yz + wx) * s.y;
    r.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    r.m[2][3] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    float x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
    float y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
    float z = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3];
    float w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    // For an affine matrix w is 1 and the division is skipped. A w of 0 can't be divided by, so x,
    // y and z are returned as they are.
    if (w != 1 && w != 0) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

bool Matrix4x4::Inverse(Matrix4x4& out) const {
    // Gauss-Jordan elimination with partial pivoting on [M | I].
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Even the largest entry left in this column is practically zero, so the rows are
        // dependent and no inverse exists.
        if (std::fabs(a[pivot][col]) < 1e-12) {
            out = Matrix4x4{};
            return false;
        }
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[pivot][j]);
        double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            // Clears the column in the other rows, above as well as below, so no back substitution
            // is needed.
            if (r == col || a[r][col] == 0) continue;
            double f = a[r][col];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    // The left half is now the identity and the right half the inverse. The work was done in a, so
    // out may be the matrix itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(a[i][j + 4]);
    return true;
}

}  // namespace platform
