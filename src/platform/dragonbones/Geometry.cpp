/*
 * Does the angle and matrix arithmetic for bones: it composes and inverts affine maps and converts
 * between a matrix and separate position, angles and scales.
 */
#include "platform/dragonbones/Geometry.h"

namespace platform::dragonbones {

double NormalizeRadian(double value) {
    // fmod keeps the sign of its dividend, so a remainder of zero or below is shifted up and a
    // positive one down: 3π/2 leaves π/2 and gives -π/2, while π and -π both leave 0 and give π.
    value = std::fmod(value + kPi, kPi * 2);
    return value + (value > 0 ? -kPi : kPi);
}

Matrix2D Matrix2D::Then(const Matrix2D& p) const {
    return {a * p.a + b * p.c,           a * p.b + b * p.d,           c * p.a + d * p.c,
            c * p.b + d * p.d,           tx * p.a + ty * p.c + p.tx, tx * p.b + ty * p.d + p.ty};
}

Matrix2D Matrix2D::Inverted() const {
    double det = Determinant();
    // A map that cannot be inverted yields the identity, with no other signal to the caller.
    if (det == 0 || !std::isfinite(det)) return {};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Matrix2D BoneTransform::ToMatrix() const {
    return {std::cos(rotation) * scaleX,         std::sin(rotation) * scaleX, -std::sin(rotation + skew) * scaleY,
            std::cos(rotation + skew) * scaleY, x,                            y};
}

void BoneTransform::FromMatrix(const Matrix2D& m) {
    constexpr double kQuarter = kPi / 4;
    const double previousScaleX = scaleX, previousScaleY = scaleY;
    x = m.tx;
    y = m.ty;
    // One-argument arctangents on purpose: they keep each axis angle within a half turn and leave the
    // sign to the scales.
    double skewX = std::atan(-m.c / m.d);
    rotation = std::atan(m.b / m.a);
    // Divides by the cosine or the sine, whichever is not the smaller at this angle, since the
    // cosine nears zero towards a quarter turn.
    scaleX = (rotation > -kQuarter && rotation < kQuarter) ? m.a / std::cos(rotation) : m.b / std::sin(rotation);
    scaleY = (skewX > -kQuarter && skewX < kQuarter) ? m.d / std::cos(skewX) : -m.c / std::sin(skewX);
    // With m.a = -1, m.b = 0 and a former scaleX of 1, the steps above give angle 0 and scale -1;
    // this makes them rotation -π and scale 1.
    if (previousScaleX >= 0 && scaleX < 0) {
        scaleX = -scaleX;
        rotation -= kPi;
    }
    if (previousScaleY >= 0 && scaleY < 0) {
        scaleY = -scaleY;
        skewX -= kPi;
    }
    skew = skewX - rotation;
}

}  // namespace platform::dragonbones
