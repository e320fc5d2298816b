#include "platform/spine/Bone.h"

#include <cmath>
#include <numbers>

namespace platform::spine {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// The local 2×2 matrix: an x axis at `xAngle` degrees scaled by sx, a y axis at `yAngle` scaled by sy.
struct Axes {
    float a, b, c, d;
};
Axes LocalAxes(float xAngle, float yAngle, float sx, float sy) {
    return {std::cos(xAngle * kRadians) * sx, std::cos(yAngle * kRadians) * sy, std::sin(xAngle * kRadians) * sx,
            std::sin(yAngle * kRadians) * sy};
}

}  // namespace

void Bone::SetToSetupPose() {
    x = data_.x, y = data_.y, rotation = data_.rotation;
    scaleX = data_.scaleX, scaleY = data_.scaleY, shearX = data_.shearX, shearY = data_.shearY;
}

void Bone::UpdateWorldTransform() {
    if (!parent_) {
        Axes l = LocalAxes(rotation + shearX, rotation + 90 + shearY, scaleX, scaleY);
        a = l.a, b = l.b, c = l.c, d = l.d;
        worldX = x, worldY = y;
        return;
    }
    const Bone& p = *parent_;
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;

    // The parent's contribution (pa pb / pc pd) and the bone's own axes, multiplied at the end.
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    Axes l{};
    switch (data_.inherit) {
        case Inherit::Normal:
            l = LocalAxes(rotation + shearX, rotation + 90 + shearY, scaleX, scaleY);
            break;
        case Inherit::OnlyTranslation:
            pa = 1, pb = 0, pc = 0, pd = 1;
            l = LocalAxes(rotation + shearX, rotation + 90 + shearY, scaleX, scaleY);
            break;
        case Inherit::NoRotationOrReflection: {
            // Keep the parent's stretch along and across its x axis but take its turn off the bone, and
            // with it any reflection and shear.
            float along = pa * pa + pc * pc;
            float turn;
            if (along > 0.0001f) {
                float across = std::fabs(pa * pd - pb * pc) / along;
                pb = -pc * across;
                pd = pa * across;
                turn = std::atan2(pc, pa) * kDegrees;
            } else {
                pa = 0, pc = 0, pb = -pb;
                turn = 90 - std::atan2(pd, -pb) * kDegrees;
            }
            l = LocalAxes(rotation + shearX - turn, rotation + 90 + shearY - turn, scaleX, scaleY);
            break;
        }
        case Inherit::NoScale:
        case Inherit::NoScaleOrReflection: {
            // The parent only turns the bone: its x axis is the unit direction the parent maps the bone's
            // rotation to, its y axis the unit vector a quarter turn on (the other way for a mirrored parent
            // when reflection is inherited). Shear and the bone's own scale come on top.
            float cr = std::cos(rotation * kRadians), sr = std::sin(rotation * kRadians);
            float zx = pa * cr + pb * sr, zy = pc * cr + pd * sr;
            float len = std::sqrt(zx * zx + zy * zy);
            float k = len > 0.00001f ? 1 / len : len;
            zx *= k, zy *= k;
            len = std::sqrt(zx * zx + zy * zy);
            if (data_.inherit == Inherit::NoScale && pa * pd - pb * pc < 0) len = -len;
            float up = std::numbers::pi_v<float> / 2 + std::atan2(zy, zx);
            pa = zx, pc = zy, pb = std::cos(up) * len, pd = std::sin(up) * len;
            l = LocalAxes(shearX, 90 + shearY, scaleX, scaleY);
            break;
        }
    }
    a = pa * l.a + pb * l.c;
    b = pa * l.b + pb * l.d;
    c = pc * l.a + pd * l.c;
    d = pc * l.b + pd * l.d;
}

}  // namespace platform::spine
