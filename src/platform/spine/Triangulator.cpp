/*
 * Cuts a polygon into counter-clockwise triangles by ear clipping, then joins them greedily into
 * convex pieces. Triangulate works on a ring of vertex indices and removes one corner a round
 * until three are left. ConvexPieces calls it and grows index rings from its triangles, matching
 * shared edges by index, and turns indices into coordinates only at the end. No state is kept
 * between calls.
 */
#include "platform/spine/Triangulator.h"

#include <algorithm>
#include <cstddef>

namespace platform::spine {

namespace {

// A view of the caller's floats, valid only while they live. Coordinates are widened to double so
// that the sign of Cross, on which every decision here rests, suffers less from rounding.
struct Points {
    std::span<const float> xy;
    double x(int i) const { return xy[static_cast<size_t>(i) * 2]; }
    double y(int i) const { return xy[static_cast<size_t>(i) * 2 + 1]; }
    // Positive when a, b, c turn counter-clockwise.
    double Cross(int a, int b, int c) const { return (x(b) - x(a)) * (y(c) - y(a)) - (y(b) - y(a)) * (x(c) - x(a)); }
};

}  // namespace

std::vector<int> Triangulator::Triangulate(std::span<const float> polygon) {
    const int n = static_cast<int>(polygon.size() / 2);
    std::vector<int> out;
    if (n < 3) return out;
    const Points p{polygon};
    // Sums to twice the signed area, positive for counter-clockwise: the unit square (0,0), (1,0),
    // (1,1), (0,1) gives 2.
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += p.x(i) * p.y(j) - p.x(j) * p.y(i);
    }
    std::vector<int> ring(static_cast<size_t>(n));
    // A clockwise polygon is walked backwards (3, 2, 1, 0 for four points), so a positive Cross
    // means a convex corner for either winding. The ring holds indices into the caller's polygon,
    // so the output needs no mapping back.
    for (int i = 0; i < n; ++i) ring[static_cast<size_t>(i)] = area >= 0 ? i : n - 1 - i;

    auto emit = [&](int a, int b, int c) { out.insert(out.end(), {a, b, c}); };
    // Every round removes exactly one corner, by an ear or by the fallback below, so the loop ends
    // after n - 3 rounds.
    while (ring.size() > 3) {
        const size_t m = ring.size();
        bool clipped = false;
        for (size_t k = 0; k < m && !clipped; ++k) {
            const int a = ring[(k + m - 1) % m], b = ring[k], c = ring[(k + 1) % m];
            if (p.Cross(a, b, c) <= 0) continue;  // reflex, or no turn
            // An ear holds no other corner of the ring (on its edges counts as inside).
            bool empty = true;
            for (int v : ring) {
                if (v == a || v == b || v == c) continue;
                // Corners are told apart by index, so another vertex at the same place as a, b or
                // c counts as inside and blocks the ear.
                if (p.Cross(a, b, v) >= 0 && p.Cross(b, c, v) >= 0 && p.Cross(c, a, v) >= 0) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            emit(a, b, c);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
        }
        if (clipped) continue;
        // No ear: drop a corner without a turn (it covers nothing), else, the ring crossing itself, clip
        // the first corner anyway so the cut ends.
        size_t flat = m;
        for (size_t k = 0; k < m && flat == m; ++k)
            if (p.Cross(ring[(k + m - 1) % m], ring[k], ring[(k + 1) % m]) == 0) flat = k;
        if (flat == m) {
            emit(ring[m - 1], ring[0], ring[1]);
            flat = 0;
        }
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(flat));
    }
    // Three corners in line are left out, so there can be fewer than n - 2 triangles.
    if (p.Cross(ring[0], ring[1], ring[2]) != 0) emit(ring[0], ring[1], ring[2]);
    return out;
}

// Each triangle joins at most one existing piece, and finished pieces are not joined to each
// other, so the number of pieces is not necessarily the smallest possible.
std::vector<std::vector<float>> Triangulator::ConvexPieces(std::span<const float> polygon) {
    const Points p{polygon};
    const std::vector<int> triangles = Triangulate(polygon);
    std::vector<std::vector<int>> pieces;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const int tri[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        bool merged = false;
        // The latest pieces first: ear clipping leaves neighbours next to each other.
        for (auto piece = pieces.rbegin(); piece != pieces.rend() && !merged; ++piece) {
            std::vector<int>& ring = *piece;
            const size_t m = ring.size();
            for (int e = 0; e < 3 && !merged; ++e) {
                const int u = tri[e], v = tri[(e + 1) % 3], w = tri[(e + 2) % 3];
                // The piece runs the shared edge the other way: v then u.
                for (size_t k = 0; k < m; ++k) {
                    if (ring[k] != v || ring[(k + 1) % m] != u) continue;
                    const int before = ring[(k + m - 1) % m], after = ring[(k + 2) % m];
                    // Putting w between v and u changes the angles at v and u, so these are tested
                    // with their new neighbours. Zero is accepted, so a piece may have corners in
                    // a straight line.
                    if (p.Cross(before, v, w) >= 0 && p.Cross(v, w, u) >= 0 && p.Cross(w, u, after) >= 0) {
                        // For a square cut into (3, 0, 1) and (1, 2, 3), the shared edge has u =
                        // 3, v = 1, w = 2; the ring holds 1 then 3 at k = 2, and becomes 3, 0, 1,
                        // 2.
                        ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(k) + 1, w);
                        merged = true;
                    }
                    // The shared edge has been found, so the search ends whether or not the merge
                    // passed; after an insertion m would also be out of date.
                    break;
                }
            }
        }
        if (!merged) pieces.push_back({tri[0], tri[1], tri[2]});
    }
    std::vector<std::vector<float>> out;
    out.reserve(pieces.size());
    for (const auto& ring : pieces) {
        std::vector<float> xy;
        xy.reserve(ring.size() * 2);
        for (int i : ring) xy.insert(xy.end(), {polygon[static_cast<size_t>(i) * 2], polygon[static_cast<size_t>(i) * 2 + 1]});
        out.push_back(std::move(xy));
    }
    return out;
}

}  // namespace platform::spine
