#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math/GraphicsMath.h"

namespace platform {

enum class MeshTopology : int32_t { Triangles = 0, Points = 5 };

// A range of the index buffer drawn with one material.
struct SubMeshDescriptor {
    int indexStart = 0;
    int indexCount = 0;
    MeshTopology topology = MeshTopology::Triangles;
};

// Vertices (positions, texture coordinates, colours), one 16-bit index buffer cut into sub-meshes, and
// bounds. Texture coordinates and colours may be left empty: they then read as (0, 0) and white.
class Mesh {
public:
    Mesh() = default;
    static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    void SetVertices(std::span<const Vector3> vertices);
    void SetUVs(std::span<const Vector2> uv);
    void SetColors(std::span<const Color> colors);
    void SetColors32(std::span<const Color32> colors);

    // Whole index buffer and sub-mesh ranges.
    const std::vector<uint16_t>& indices() const { return indices_; }
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);  // new sub-meshes are empty
    const SubMeshDescriptor& GetSubMesh(int index) const;
    // Sets a range without checking it against the index buffer (drawing skips what lies outside).
    void SetSubMesh(int index, SubMeshDescriptor descriptor);
    void SetIndexBufferData(std::span<const uint16_t> indices);

    // Replaces one sub-mesh's indices (the other sub-meshes keep theirs). Throws GraphicsError for an
    // index at or beyond vertexCount, or a triangle list whose length is not a multiple of 3.
    void SetTriangles(std::span<const uint16_t> triangles, int subMesh = 0, bool calculateBounds = true);
    void SetIndices(std::span<const uint16_t> indices, MeshTopology topology, int subMesh = 0, bool calculateBounds = true);
    std::vector<uint16_t> GetIndices(int subMesh = 0) const;

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
    void RecalculateBounds();

    // Counts every change, so a renderer can tell that its cached copy is old.
    uint64_t version() const { return version_; }

    void Clear();

private:
    void CheckIndices(std::span<const uint16_t> indices) const;

    std::string name_;
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<uint16_t> indices_;
    std::vector<SubMeshDescriptor> subMeshes_{SubMeshDescriptor{}};
    Bounds bounds_;
    uint64_t version_ = 0;
};

}  // namespace platform
