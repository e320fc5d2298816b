#pragma once

#include <span>
#include <vector>

namespace platform::spine {

// Cuts a simple polygon (x, y pairs, either winding, convex or not) into pieces that do not overlap:
// triangles by ear clipping, then those merged, neighbour by neighbour, while the merged piece stays
// convex. A polygon that crosses itself still gives pieces, of no particular meaning.
class Triangulator {
public:
    // Triangles as vertex indices, three each, counter-clockwise.
    static std::vector<int> Triangulate(std::span<const float> polygon);
    // Convex pieces, each counter-clockwise x, y pairs, covering the polygon.
    static std::vector<std::vector<float>> ConvexPieces(std::span<const float> polygon);
};

}  // namespace platform::spine
