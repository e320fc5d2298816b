#include "platform/spine/Bone.h"

#include <cmath>
#include <numbers>

#include "platform/spine/Angles.h"

namespace platform::spine {

namespace {


// The local 2×2 matrix: an x axis at `xAngle` degrees scaled by sx, a y axis at `yAngle` scaled by sy.
struct Axes {
    float a, b, c, d;
};
Axes LocalAxes(float xAngle, float yAngle, float sx, float sy) {
    return {std::cos(xAngle * kRadians) * sx, std::cos(yAngle * kRadians) * sy, std::sin(xAngle * kRadians) * sx,
            std::sin(yAngle * kRadians) * sy};
}

// Rotation, scales and y shear (x shear 0) of a 2×2 matrix; a mirrored matrix gets a negative y scale.
struct Decomposed {
    float rotation, scaleX, scaleY, shearY;
};
Decomposed Decompose(float ma, float mb, float mc, float md) {
    const float sx = std::sqrt(ma * ma + mc * mc);
    const float ylen = std::sqrt(mb * mb + md * md);
    if (sx <= 0.0001f) return {0, 0, ylen, std::atan2(md, mb) * kDegrees - 90};
    const float det = ma * md - mb * mc;
    const float sy = det < 0 ? -ylen : ylen;
    const float rotation = std::atan2(mc, ma) * kDegrees;
    // The y axis at rotation + 90 + shearY: its dot with the x axis is −sx·sy·sin(shearY), the
    // determinant sx·sy·cos(shearY).
    const float dot = ma * mb + mc * md;
    const float k = sy < 0 ? -1.0f : 1.0f;
    const float shearY = ylen <= 0.0001f ? 0.0f : std::atan2(-dot * k, det * k) * kDegrees;
    return {rotation, sx, sy, shearY};
}

}  // namespace

void Bone::SetToSetupPose() {
    x = data_.x, y = data_.y, rotation = data_.rotation;
    scaleX = data_.scaleX, scaleY = data_.scaleY, shearX = data_.shearX, shearY = data_.shearY;
    inherit = data_.inherit;
}

void Bone::UpdateWorldTransform() { UpdateWorldTransformWith(x, y, rotation, scaleX, scaleY, shearX, shearY); }

Bone::Basis Bone::ParentBasis(float r) const {
    const Bone& p = *parent_;
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    switch (inherit) {
        case Inherit::Normal: return {pa, pb, pc, pd, 0, false};
        case Inherit::OnlyTranslation: return {1, 0, 0, 1, 0, false};
        case Inherit::NoRotationOrReflection: {
            // Keep the parent's stretch along and across its x axis but take its turn off the bone, and
            // with it any reflection and shear.
            const float along = pa * pa + pc * pc;
            float turn;
            if (along > 0.0001f) {
                const float across = std::fabs(pa * pd - pb * pc) / along;
                pb = -pc * across;
                pd = pa * across;
                turn = std::atan2(pc, pa) * kDegrees;
            } else {
                pa = 0, pc = 0, pb = -pb;
                turn = 90 - std::atan2(pd, -pb) * kDegrees;
            }
            return {pa, pb, pc, pd, turn, false};
        }
        case Inherit::NoScale:
        case Inherit::NoScaleOrReflection: {
            // The parent only turns the bone: its x axis is the unit direction the parent maps the bone's
            // rotation to, its y axis the unit vector a quarter turn on (the other way for a mirrored parent
            // when reflection is inherited). Shear and the bone's own scale come on top.
            const float cr = std::cos(r * kRadians), sr = std::sin(r * kRadians);
            float zx = pa * cr + pb * sr, zy = pc * cr + pd * sr;
            float len = std::sqrt(zx * zx + zy * zy);
            const float k = len > 0.00001f ? 1 / len : len;
            zx *= k, zy *= k;
            len = std::sqrt(zx * zx + zy * zy);
            if (inherit == Inherit::NoScale && pa * pd - pb * pc < 0) len = -len;
            const float up = std::numbers::pi_v<float> / 2 + std::atan2(zy, zx);
            return {zx, std::cos(up) * len, zy, std::sin(up) * len, 0, true};
        }
    }
    return {pa, pb, pc, pd, 0, false};
}

void Bone::UpdateWorldTransformWith(float x_, float y_, float r, float sx, float sy, float shx, float shy) {
    ax = x_, ay = y_, arotation = r, ascaleX = sx, ascaleY = sy, ashearX = shx, ashearY = shy;
    if (!parent_) {
        Axes l = LocalAxes(r + shx, r + 90 + shy, sx, sy);
        a = l.a, b = l.b, c = l.c, d = l.d;
        worldX = x_, worldY = y_;
        return;
    }
    const Bone& p = *parent_;
    worldX = p.a * x_ + p.b * y_ + p.worldX;
    worldY = p.c * x_ + p.d * y_ + p.worldY;
    const Basis basis = ParentBasis(r);
    const Axes l = basis.rotationInside ? LocalAxes(shx, 90 + shy, sx, sy)
                                        : LocalAxes(r + shx - basis.turn, r + 90 + shy - basis.turn, sx, sy);
    a = basis.pa * l.a + basis.pb * l.c;
    b = basis.pa * l.b + basis.pb * l.d;
    c = basis.pc * l.a + basis.pd * l.c;
    d = basis.pc * l.b + basis.pd * l.d;
}

void Bone::UpdateAppliedTransform() {
    if (!parent_) {
        const Decomposed m = Decompose(a, b, c, d);
        ax = worldX, ay = worldY;
        arotation = m.rotation, ascaleX = m.scaleX, ascaleY = m.scaleY, ashearX = 0, ashearY = m.shearY;
        return;
    }
    const Bone& p = *parent_;
    // The origin in the parent's space, whatever the inherit mode.
    // A flattened parent maps many places to one: the applied pose it cannot tell apart stays as it is.
    const float pdet = p.a * p.d - p.b * p.c;
    if (std::fabs(pdet) > 1e-12f) {
        const float dx = worldX - p.worldX, dy = worldY - p.worldY;
        ax = (dx * p.d - dy * p.b) / pdet;
        ay = (dy * p.a - dx * p.c) / pdet;
    }

    // The applied rotation inside a no-scale basis is the one whose basis x axis is the world x axis's
    // direction; for the other modes the basis does not depend on it.
    float inside = 0;
    if (inherit == Inherit::NoScale || inherit == Inherit::NoScaleOrReflection) {
        const float wx = a, wy = c;
        inside = std::atan2(wy * p.a - wx * p.c, wx * p.d - wy * p.b) * kDegrees;
        if (pdet < 0) inside = std::atan2(-(wy * p.a - wx * p.c), -(wx * p.d - wy * p.b)) * kDegrees;
    }
    const Basis basis = ParentBasis(inside);
    const float bdet = basis.pa * basis.pd - basis.pb * basis.pc;
    if (std::fabs(bdet) <= 1e-12f) return;
    const float bid = 1 / bdet;
    // The bone's own axes: the basis undone.
    const float la = (basis.pd * a - basis.pb * c) * bid, lb = (basis.pd * b - basis.pb * d) * bid;
    const float lc = (basis.pa * c - basis.pc * a) * bid, ld = (basis.pa * d - basis.pc * b) * bid;
    const Decomposed m = Decompose(la, lb, lc, ld);
    ascaleX = m.scaleX, ascaleY = m.scaleY, ashearY = m.shearY;
    if (basis.rotationInside) {
        // The rotation only steers the basis in these modes: what is left of the turn inside the bone's own
        // axes is its x shear.
        arotation = inside, ashearX = m.rotation, ashearY = m.shearY + m.rotation;
    } else {
        arotation = m.rotation + basis.turn, ashearX = 0;
    }
}

float Bone::WorldRotationX() const { return std::atan2(c, a) * kDegrees; }
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }

void Bone::RotateWorld(float degrees) {
    const float cs = std::cos(degrees * kRadians), sn = std::sin(degrees * kRadians);
    const float na = cs * a - sn * c, nb = cs * b - sn * d, nc = sn * a + cs * c, nd = sn * b + cs * d;
    a = na, b = nb, c = nc, d = nd;
}

float Bone::AppliedRotationFor(float worldDegrees) const {
    // The x axis is the basis applied to a local axis at (rotation + shearX − turn), scaled by scaleX: undo
    // the basis on the wanted direction, then the shear, the turn and a negative scale's half turn.
    const float flip = ascaleX < 0 ? 180.0f : 0.0f;
    const float w = (worldDegrees - flip) * kRadians;
    const float wx = std::cos(w), wy = std::sin(w);
    if (!parent_) return worldDegrees - flip - ashearX;
    const Bone& p = *parent_;
    if (inherit == Inherit::NoScale || inherit == Inherit::NoScaleOrReflection) {
        // The basis's x axis points where the parent maps the rotation; the shear turns the bone's x axis
        // from it (the other way in a mirrored basis).
        const bool mirrored = inherit == Inherit::NoScale && p.a * p.d - p.b * p.c < 0;
        const float z = w - (mirrored ? -ashearX : ashearX) * kRadians;
        const float zx = std::cos(z), zy = std::sin(z);
        // Undo the parent on the basis direction (its length does not matter).
        const float ux = zx * p.d - zy * p.b, uy = zy * p.a - zx * p.c;
        const float pdet = p.a * p.d - p.b * p.c;
        return pdet < 0 ? std::atan2(-uy, -ux) * kDegrees : std::atan2(uy, ux) * kDegrees;
    }
    const Basis basis = ParentBasis(arotation);
    const float ux = wx * basis.pd - wy * basis.pb, uy = wy * basis.pa - wx * basis.pc;
    const float bdet = basis.pa * basis.pd - basis.pb * basis.pc;
    const float local = bdet < 0 ? std::atan2(-uy, -ux) * kDegrees : std::atan2(uy, ux) * kDegrees;
    return local - ashearX + basis.turn;
}

}  // namespace platform::spine
