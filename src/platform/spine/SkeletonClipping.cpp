/*
 * Cuts triangles to a clipping polygon, from the slot that starts the clip to the slot that ends
 * it. Start poses the polygon, has it split into convex pieces and takes its bounding box; Clip
 * then cuts the incoming triangles against those pieces, and EndAfter or End drops them. The
 * pieces, the box and the output lists are members, so the output of one Clip call lasts only
 * until the next one. Without pieces Clip gives empty output, so a caller has to ask active()
 * first.
 */
#include "platform/spine/SkeletonClipping.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Skeleton.h"
#include "platform/spine/Triangulator.h"

namespace platform::spine {

namespace {
constexpr int kStride = 5;  // x, y, and the weights of the triangle's corners
}

void SkeletonClipping::Start(const Skeleton& skeleton, const Slot& slot, const ClippingAttachment& clip) {
    // The length counts floats, two per point, so fewer than 6 is less than a triangle. A clip
    // already running keeps its pieces and its end slot.
    if (active_ || clip.worldVerticesLength < 6) return;
    world_.resize(static_cast<size_t>(clip.worldVerticesLength));
    clip.ComputeVertices(skeleton, slot, 0, clip.worldVerticesLength, world_.data());
    // One NaN or infinite coordinate would spoil the triangulation and the box, so the slot then
    // starts no clip and active_ stays false.
    if (std::any_of(world_.begin(), world_.end(), [](float v) { return !std::isfinite(v); })) return;
    pieces_ = Triangulator::ConvexPieces(world_);
    if (pieces_.empty()) return;
    minX_ = maxX_ = world_[0], minY_ = maxY_ = world_[1];
    for (size_t i = 0; i + 1 < world_.size(); i += 2) {
        minX_ = std::min(minX_, world_[i]), maxX_ = std::max(maxX_, world_[i]);
        minY_ = std::min(minY_, world_[i + 1]), maxY_ = std::max(maxY_, world_[i + 1]);
    }
    active_ = true;
    endSlot_ = clip.endSlot;
}

void SkeletonClipping::EndAfter(const Slot& slot) {
    if (active_ && slot.data().index == endSlot_) End();
}

void SkeletonClipping::End() {
    active_ = false;
    pieces_.clear();
}

void SkeletonClipping::Clip(const float* vertices, const float* values, int attributes, int vertexCount,
                            const uint16_t* triangles, int triangleCount) {
    outVertices_.clear();
    outValues_.clear();
    outTriangles_.clear();
    (void)vertexCount;
    for (int t = 0; t < triangleCount; ++t) {
        const int corner[3] = {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]};
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) x[k] = vertices[2 * corner[k]], y[k] = vertices[2 * corner[k] + 1];
        if (std::max({x[0], x[1], x[2]}) < minX_ || std::min({x[0], x[1], x[2]}) > maxX_ ||
            std::max({y[0], y[1], y[2]}) < minY_ || std::min({y[0], y[1], y[2]}) > maxY_)
            continue;  // wholly outside the polygon's box
        for (const std::vector<float>& piece : pieces_) {
            // Sutherland–Hodgman: the triangle cut by each edge line of the convex piece in turn.
            polygon_.assign({x[0], y[0], 1, 0, 0, x[1], y[1], 0, 1, 0, x[2], y[2], 0, 0, 1});
            const size_t edges = piece.size() / 2;
            for (size_t e = 0; e < edges && !polygon_.empty(); ++e) {
                const float ax = piece[2 * e], ay = piece[2 * e + 1];
                const float bx = piece[(2 * e + 2) % piece.size()], by = piece[(2 * e + 3) % piece.size()];
                // Inside is to the left of a → b (the piece runs counter-clockwise).
                auto side = [&](const float* v) { return (bx - ax) * (v[1] - ay) - (by - ay) * (v[0] - ax); };
                next_.clear();
                const size_t n = polygon_.size() / kStride;
                for (size_t i = 0; i < n; ++i) {
                    const float* from = &polygon_[i * kStride];
                    const float* to = &polygon_[((i + 1) % n) * kStride];
                    const float sf = side(from), st = side(to);
                    if (sf >= 0) next_.insert(next_.end(), from, from + kStride);
                    if ((sf >= 0) != (st >= 0)) {
                        // The two ends lie on different sides here, so the divisor is not zero.
                        // With sf = 3 and st = -1, f is 3 / 4 = 0.75: the new point lies three
                        // quarters of the way along, and its corner weights are mixed by the same
                        // f.
                        const float f = sf / (sf - st);
                        for (int k = 0; k < kStride; ++k) next_.push_back(from[k] + (to[k] - from[k]) * f);
                    }
                }
                std::swap(polygon_, next_);
            }
            const size_t n = polygon_.size() / kStride;
            if (n < 3) continue;
            // Fan the kept part, each vertex's values from its weights of the triangle's corners.
            const size_t first = outVertices_.size() / 2;
            if (first + n > 65535) return;  // what does not fit in 16-bit indices is left out
            for (size_t i = 0; i < n; ++i) {
                const float* v = &polygon_[i * kStride];
                outVertices_.push_back(v[0]);
                outVertices_.push_back(v[1]);
                for (int a = 0; a < attributes; ++a) {
                    float value = 0;
                    // The weights sum to 1: a point halfway between corners 0 and 1 has 0.5, 0.5,
                    // 0 and gets the mean of their two values.
                    for (int k = 0; k < 3; ++k) value += v[2 + k] * values[corner[k] * attributes + a];
                    outValues_.push_back(value);
                }
            }
            // A convex polygon of n points fans into n - 2 triangles from its first point: 5
            // points give (0,1,2), (0,2,3) and (0,3,4), counted from first.
            for (size_t i = 1; i + 1 < n; ++i)
                outTriangles_.insert(outTriangles_.end(), {static_cast<uint16_t>(first), static_cast<uint16_t>(first + i),
                                                           static_cast<uint16_t>(first + i + 1)});
        }
    }
}

}  // namespace platform::spine
