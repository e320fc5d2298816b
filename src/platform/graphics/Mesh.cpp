/*
 * Stores a mesh's vertex data and keeps its single index buffer in step with the sub-mesh ranges.
 * SetIndices checks its input against the vertices, so vertices go in first, and then rebuilds the
 * whole buffer and all ranges. SetIndexBufferData and SetSubMesh write the buffer and a range
 * directly, without comparing the two; GetIndices clamps the range when it reads. Each change made
 * here raises version_.
 */
#include "platform/graphics/Mesh.h"

#include "platform/graphics/Texture.h"

namespace platform {

void Mesh::SetVertices(std::span<const Vector3> vertices) {
    vertices_.assign(vertices.begin(), vertices.end());
    ++version_;
}

void Mesh::SetUVs(std::span<const Vector2> uv) {
    uv_.assign(uv.begin(), uv.end());
    ++version_;
}

void Mesh::SetColors(std::span<const Color> colors) {
    colors_.assign(colors.begin(), colors.end());
    ++version_;
}

void Mesh::SetColors32(std::span<const Color32> colors) {
    colors_.clear();
    colors_.reserve(colors.size());
    for (Color32 c : colors) colors_.push_back(ToColor(c));
    ++version_;
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) throw GraphicsError("Mesh: negative sub-mesh count");
    // Shrinking drops the last ranges but leaves their indices in the buffer until SetIndices next
    // rebuilds it.
    subMeshes_.resize(static_cast<size_t>(count));
    ++version_;
}

const SubMeshDescriptor& Mesh::GetSubMesh(int index) const {
    if (index < 0 || index >= subMeshCount()) throw GraphicsError("Mesh: no sub-mesh " + std::to_string(index));
    return subMeshes_[static_cast<size_t>(index)];
}

void Mesh::SetSubMesh(int index, SubMeshDescriptor descriptor) {
    if (index < 0 || index >= subMeshCount()) throw GraphicsError("Mesh: no sub-mesh " + std::to_string(index));
    subMeshes_[static_cast<size_t>(index)] = descriptor;
    ++version_;
}

void Mesh::SetIndexBufferData(std::span<const uint16_t> indices) {
    indices_.assign(indices.begin(), indices.end());
    ++version_;
}

void Mesh::CheckIndices(std::span<const uint16_t> indices) const {
    for (uint16_t i : indices)
        if (i >= vertices_.size())
            throw GraphicsError("Mesh: index " + std::to_string(i) + " out of bounds for " +
                                std::to_string(vertices_.size()) + " vertices");
}

void Mesh::SetTriangles(std::span<const uint16_t> triangles, int subMesh, bool calculateBounds) {
    // An empty list passes and leaves the sub-mesh empty.
    if (triangles.size() % 3 != 0) throw GraphicsError("Mesh: triangle list length is not a multiple of 3");
    SetIndices(triangles, MeshTopology::Triangles, subMesh, calculateBounds);
}

void Mesh::SetIndices(std::span<const uint16_t> indices, MeshTopology topology, int subMesh, bool calculateBounds) {
    if (subMesh < 0) throw GraphicsError("Mesh: no sub-mesh " + std::to_string(subMesh));
    // Comes before the resize, so a bad index throws with the mesh still unchanged.
    CheckIndices(indices);
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    // Rebuild the buffer with this sub-mesh's range replaced, keeping the others in order.
    std::vector<uint16_t> rebuilt;
    // The old ranges and indices_ must stay as they are until the loop ends, since the other
    // sub-meshes are copied out of them. Ranges (start 0, count 6) and (6, 3), given 3 new indices
    // for sub-mesh 0, become (0, 3) and (3, 3). Indices in no range are dropped, and overlapping
    // ranges each get their own copy.
    std::vector<SubMeshDescriptor> ranges = subMeshes_;
    for (size_t s = 0; s < ranges.size(); ++s) {
        int start = static_cast<int>(rebuilt.size());
        if (static_cast<int>(s) == subMesh) {
            rebuilt.insert(rebuilt.end(), indices.begin(), indices.end());
            ranges[s] = {start, static_cast<int>(indices.size()), topology};
        } else {
            const SubMeshDescriptor& d = subMeshes_[s];
            int from = std::clamp(d.indexStart, 0, static_cast<int>(indices_.size()));
            // With 9 indices, a range of 6 starting at 6 gives from 6 and to 9, so it shrinks to
            // 3. Having from as the lower bound turns a negative count into an empty range.
            int to = std::clamp(d.indexStart + d.indexCount, from, static_cast<int>(indices_.size()));
            rebuilt.insert(rebuilt.end(), indices_.begin() + from, indices_.begin() + to);
            ranges[s] = {start, to - from, d.topology};
        }
    }
    indices_ = std::move(rebuilt);
    subMeshes_ = std::move(ranges);
    // This raises version_ as well, so one call can add 2: compare versions for equality, not by
    // steps.
    if (calculateBounds) RecalculateBounds();
    ++version_;
}

std::vector<uint16_t> Mesh::GetIndices(int subMesh) const {
    const SubMeshDescriptor& d = GetSubMesh(subMesh);
    int from = std::clamp(d.indexStart, 0, static_cast<int>(indices_.size()));
    int to = std::clamp(d.indexStart + d.indexCount, from, static_cast<int>(indices_.size()));
    return {indices_.begin() + from, indices_.begin() + to};
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        // Starts from a vertex, not from zero, or the box would stretch to the origin: x from 5 to
        // 7 would give 0 to 7.
        Vector3 lo = vertices_[0], hi = vertices_[0];
        for (const Vector3& v : vertices_) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        bounds_ = Bounds::FromMinMax(lo, hi);
    }
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    colors_.clear();
    indices_.clear();
    // One empty sub-mesh, as in a new mesh. The name stays, and version_ counts on instead of
    // restarting, so an old cached copy cannot match by chance.
    subMeshes_.assign(1, SubMeshDescriptor{});
    bounds_ = {};
    ++version_;
}

}  // namespace platform
