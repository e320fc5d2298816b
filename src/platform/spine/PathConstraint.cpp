/*
 * Lays a row of bones along a chain of cubic curves, blending each bone's world position, turn
 * and, in one mode, length toward its place on the path. Update measures the bones and turns the
 * spacing into one gap per bone, then PlacesAlong converts those gaps into points and tangents
 * that Update applies bone by bone. The two share member buffers, so spaces_ must be filled before
 * PlacesAlong runs. World transforms are changed directly, and each bone's applied pose is then
 * derived back from the result.
 */
#include "platform/spine/PathConstraint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/spine/Angles.h"
#include "platform/spine/Skeleton.h"

namespace platform::spine {

namespace {



// One cubic Bézier segment, evaluated with the Bernstein weights, so t = 0 gives the start and t =
// 1 the end exactly.
struct Curve {
    float x0, y0, x1, y1, x2, y2, x3, y3;  // start, its handle, the end's handle, end

    void At(float t, float& x, float& y) const {
        const float u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        x = a * x0 + b * x1 + c * x2 + d * x3;
        y = a * y0 + b * y1 + c * y2 + d * y3;
    }
    // The direction of travel at t, in radians; where the curve stands still, its chord's.
    float Tangent(float t) const {
        const float u = 1 - t;
        float dx = 3 * u * u * (x1 - x0) + 6 * u * t * (x2 - x1) + 3 * t * t * (x3 - x2);
        float dy = 3 * u * u * (y1 - y0) + 6 * u * t * (y2 - y1) + 3 * t * t * (y3 - y2);
        // A handle lying on its own anchor makes the derivative zero at that end, and atan2(0, 0)
        // would then give an angle unrelated to the curve.
        if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) dx = x3 - x0, dy = y3 - y0;
        return std::atan2(dy, dx);
    }
};

}  // namespace

// Keeps plain pointers to the skeleton's bones and target slot, plus a reference to the data, so
// all of them must stay at the same address while the constraint is in use.
PathConstraint::PathConstraint(const PathConstraintData& data, Skeleton& skeleton) : data_(data) {
    for (const BoneData* b : data.bones) bones.push_back(&skeleton.bones()[static_cast<size_t>(b->index)]);
    target = &skeleton.slots()[static_cast<size_t>(data.target->index)];
    SetToSetupPose();
}

void PathConstraint::SetToSetupPose() {
    position = data_.position, spacing = data_.spacing;
    mixRotate = data_.mixRotate, mixX = data_.mixX, mixY = data_.mixY;
}

void PathConstraint::Update(const Skeleton& skeleton) {
    // The cast gives null when the slot shows nothing or another kind of attachment; the bones
    // then keep their pose.
    const auto* path = dynamic_cast<const PathAttachment*>(target->attachment());
    if (!path || (mixRotate == 0 && mixX == 0 && mixY == 0) || bones.empty()) return;
    const size_t n = bones.size();
    lengths_.assign(n, 0.0f);
    spaces_.assign(n, 0.0f);
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // Measured for all bones before any is moved, because the proportional spacing needs the
        // full sum first.
        lengths_[i] = bones[i]->data().length * bones[i]->WorldScaleX();
        sum += lengths_[i];
    }
    for (size_t i = 0; i < n; ++i) {
        switch (data_.spacingMode) {
            case SpacingMode::Length: spaces_[i] = lengths_[i] + spacing; break;
            case SpacingMode::Fixed:
            case SpacingMode::Percent: spaces_[i] = spacing; break;
            // With spacing 0.5 and lengths 10 and 30, the gaps are 0.125 and 0.375 of the path,
            // together the 0.5 asked for.
            case SpacingMode::Proportional: spaces_[i] = sum > 0 ? spacing * lengths_[i] / sum : 0.0f; break;
        }
    }
    const bool partOfLength = data_.spacingMode == SpacingMode::Percent || data_.spacingMode == SpacingMode::Proportional;
    PlacesAlong(skeleton, *path, n + 1, partOfLength, places_);
    // An empty result means the path has no curve or no length, and the bones are left alone.
    if (places_.size() != n + 1) return;

    const float offset = data_.offsetRotation * kRadians;
    const bool chain = data_.rotateMode != RotateMode::Tangent;
    for (size_t i = 0; i < n; ++i) {
        Bone& bone = *bones[i];
        const Place& p = places_[i];
        const Place& next = places_[i + 1];
        bone.worldX += (p.x - bone.worldX) * mixX;
        bone.worldY += (p.y - bone.worldY) * mixY;
        if (mixRotate != 0) {
            const float dx = next.x - p.x, dy = next.y - p.y;
            const float between = std::sqrt(dx * dx + dy * dy);
            const float angle = (chain && between > 0.00001f ? std::atan2(dy, dx) : p.tangent) + offset;
            // The difference is wrapped before mixing so that a half mix turns the short way: from
            // 170 to -170 degrees the raw -340 becomes 20, and the bone turns 10.
            bone.RotateWorld(WrapDegrees(angle * kDegrees - bone.WorldRotationX()) * mixRotate);
            if (data_.rotateMode == RotateMode::ChainScale && lengths_[i] > 0.00001f) {
                // Only the x axis (a, c) is scaled. The turn above keeps its length, so lengths_
                // still holds: a bone 50 long with places 75 apart at mix 0.5 gets 1.25.
                const float s = (between / lengths_[i] - 1) * mixRotate + 1;
                bone.a *= s, bone.c *= s;
            }
        }
        // This reads the parent's world transform, so a parent earlier in the list has already
        // been moved when its child's applied pose is worked out.
        bone.UpdateAppliedTransform();
    }
}

void PathConstraint::PlacesAlong(const Skeleton& skeleton, const PathAttachment& path, size_t count, bool partOfLength,
                                 std::vector<Place>& out) {
    out.clear();
    // Each anchor takes six floats: the handle before it, the anchor and the handle after it. A
    // closed path has one more curve, from the last anchor back to the first.
    const int points = path.worldVerticesLength / 6;
    const int curveCount = path.closed ? points : points - 1;
    if (curveCount < 1) return;
    world_.resize(static_cast<size_t>(path.worldVerticesLength));
    path.ComputeVertices(skeleton, *target, 0, path.worldVerticesLength, world_.data());
    auto vertex = [&](int k, float& x, float& y) {
        // Wrapping the index lets the closing curve finish on the first anchor: with two anchors,
        // curve 1 reads vertices 4, 5, 0 and 1.
        k = ((k % (points * 3)) + points * 3) % (points * 3);
        x = world_[static_cast<size_t>(k) * 2], y = world_[static_cast<size_t>(k) * 2 + 1];
    };
    std::vector<Curve> curves(static_cast<size_t>(curveCount));
    for (int c = 0; c < curveCount; ++c) {
        Curve& k = curves[static_cast<size_t>(c)];
        vertex(3 * c + 1, k.x0, k.y0);
        vertex(3 * c + 2, k.x1, k.y1);
        vertex(3 * c + 3, k.x2, k.y2);
        vertex(3 * c + 4, k.x3, k.y3);
    }

    // Where each curve ends along the path, and with constant speed the length at every sample.
    curveLengths_.assign(static_cast<size_t>(curveCount), 0.0f);
    if (path.constantSpeed) {
        samples_.assign(static_cast<size_t>(curveCount) * kSamples, 0.0f);
        // The total runs on across curves, which keeps both tables ascending as the binary
        // searches below require.
        float total = 0;
        for (int c = 0; c < curveCount; ++c) {
            float px = curves[static_cast<size_t>(c)].x0, py = curves[static_cast<size_t>(c)].y0;
            for (int s = 1; s <= kSamples; ++s) {
                float x, y;
                curves[static_cast<size_t>(c)].At(static_cast<float>(s) / kSamples, x, y);
                total += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
                samples_[static_cast<size_t>(c * kSamples + s - 1)] = total;
                px = x, py = y;
            }
            curveLengths_[static_cast<size_t>(c)] = total;
        }
    } else {
        // These lengths are also read as running totals. If the list is too short, the last entry
        // becomes 0 and no places are produced.
        for (int c = 0; c < curveCount; ++c)
            curveLengths_[static_cast<size_t>(c)] = c < static_cast<int>(path.lengths.size()) ? path.lengths[static_cast<size_t>(c)] : 0.0f;
    }
    const float length = curveLengths_.back();
    if (!(length > 0)) return;

    float at = data_.positionMode == PositionMode::Percent ? position * length : position;
    for (size_t i = 0; i < count; ++i) {
        // The running distance stays unwrapped, and only the copy p is folded onto a closed path.
        if (i > 0) at += partOfLength ? spaces_[i - 1] * length : spaces_[i - 1];
        float p = at;
        if (path.closed) {
            p = std::fmod(p, length);
            // fmod keeps the sign of its input: on a path 100 long, -30 stays -30 and becomes 70
            // here.
            if (p < 0) p += length;
        } else if (p < 0 || p > length) {
            // Straight on past the ends, along the end's direction.
            const Curve& end = p < 0 ? curves.front() : curves.back();
            const float t = p < 0 ? 0.0f : 1.0f, tangent = end.Tangent(t);
            float x, y;
            end.At(t, x, y);
            // Negative before the start, so the same formula walks backward from the first point
            // there and forward from the last point past the end.
            const float beyond = p < 0 ? p : p - length;
            out.push_back({x + std::cos(tangent) * beyond, y + std::sin(tangent) * beyond, tangent});
            continue;
        }
        // Finds the first curve ending at or after p: with ends at 40 and 100, p = 60 falls on
        // curve 1, which begins at 40.
        const size_t c = static_cast<size_t>(std::lower_bound(curveLengths_.begin(), curveLengths_.end(), p) - curveLengths_.begin());
        const size_t curve = std::min(c, curves.size() - 1);
        const float before = curve == 0 ? 0.0f : curveLengths_[curve - 1];
        float t;
        if (path.constantSpeed) {
            const float* s = &samples_[curve * kSamples];
            const size_t k = static_cast<size_t>(std::lower_bound(s, s + kSamples, p) - s);
            const size_t sample = std::min<size_t>(k, kSamples - 1);
            const float from = sample == 0 ? before : s[sample - 1], to = s[sample];
            const float frac = to > from ? (p - from) / (to - from) : 0.0f;
            // Entry k holds the length at t = (k + 1) / 32, so halfway between entries 7 and 8
            // gives t = 8.5 / 32.
            t = (static_cast<float>(sample) + std::clamp(frac, 0.0f, 1.0f)) / kSamples;
        } else {
            const float span = curveLengths_[curve] - before;
            t = span > 0 ? std::clamp((p - before) / span, 0.0f, 1.0f) : 0.0f;
        }
        Place place{};
        curves[curve].At(t, place.x, place.y);
        place.tangent = curves[curve].Tangent(t);
        out.push_back(place);
    }
}

}  // namespace platform::spine
