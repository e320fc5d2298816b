#pragma once

#include <cstdint>
#include <vector>

namespace platform::spine {

class ClippingAttachment;
class Skeleton;
class Slot;

// Clips what slots draw to a clipping attachment's polygon, from the clipping slot to its end slot.
//
// The polygon (in skeleton space, as posed) is cut into convex pieces that do not overlap (see
// Triangulator); each triangle drawn is clipped to every piece in turn, so what is kept is exactly the
// triangle's part inside the polygon, concave or not. Texture coordinates and whatever else a vertex
// carries are interpolated at the cuts, by where the new vertex lies in the original triangle.
class SkeletonClipping {
public:
    bool active() const { return active_; }
    // Clipping from this slot on (ignored while another clip runs, or for a polygon of no area).
    void Start(const Skeleton& skeleton, const Slot& slot, const ClippingAttachment& clip);
    // Ends the clip after the slot that ends it.
    void EndAfter(const Slot& slot);
    void End();

    // The triangles' parts inside the polygon: `vertices` x, y pairs with `attributes` floats each in
    // `values` (texture coordinates, colours…), `triangles` indices into them. Output in the same form.
    void Clip(const float* vertices, const float* values, int attributes, int vertexCount, const uint16_t* triangles,
              int triangleCount);
    const std::vector<float>& clippedVertices() const { return outVertices_; }
    const std::vector<float>& clippedValues() const { return outValues_; }
    const std::vector<uint16_t>& clippedTriangles() const { return outTriangles_; }

private:
    bool active_ = false;
    int endSlot_ = -1;
    std::vector<std::vector<float>> pieces_;  // convex, counter-clockwise
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    std::vector<float> world_;
    std::vector<float> outVertices_, outValues_;
    std::vector<uint16_t> outTriangles_;
    // Scratch polygons of the clip: x, y and the barycentric weights of the triangle's three corners.
    std::vector<float> polygon_, next_;
};

}  // namespace platform::spine
