#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/spine/Atlas.h"

namespace platform::spine {

class Skeleton;
class Slot;

enum class AttachmentType { Region, Mesh };

// What a slot can show: a textured quad or a mesh. Owned by the skeleton data's skins.
class Attachment {
public:
    Attachment(std::string name, AttachmentType type) : name_(std::move(name)), type_(type) {}
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& name() const { return name_; }
    AttachmentType type() const { return type_; }
    Color color = Color::White();
    const AtlasRegion* region = nullptr;

    // Number of world vertices and the triangles over them.
    virtual int vertexCount() const = 0;
    virtual const std::vector<uint16_t>& triangles() const = 0;
    // Texture coordinates, two per vertex, v down from the page's top.
    virtual const std::vector<float>& uvs() const = 0;
    // x, y per vertex in skeleton space, for the slot's current pose, into `out` (2 × vertexCount floats).
    virtual void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const = 0;

private:
    std::string name_;
    AttachmentType type_;
};

// A quad: the region's packed part placed in the bone's space by a translation, rotation, scale and size.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;

    // Computes the corners and texture coordinates from the fields above and the region.
    void UpdateRegion();

    int vertexCount() const override { return 4; }
    const std::vector<uint16_t>& triangles() const override;
    const std::vector<float>& uvs() const override { return uvs_; }
    void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const override;
    // Bone-space corners: bottom left, upper left, upper right, bottom right.
    const float* corners() const { return corners_; }

private:
    float corners_[8] = {};
    std::vector<float> uvs_ = std::vector<float>(8, 0.0f);
};

// A mesh of vertices in the space of its slot's bone, or weighted over several bones. Weighted vertices
// are stored as, per vertex, the count of bones in `bones` followed by their indices, and per bone a
// bone-space x, y and weight in `vertices`. A linked mesh shares the geometry of its parent and may take
// the parent's deform keys (timelineAttachment).
class MeshAttachment : public Attachment {
public:
    explicit MeshAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Mesh) {}

    std::vector<int> bones;         // empty: not weighted
    std::vector<float> vertices;
    std::vector<float> regionUVs;   // fractions of the original image, two per vertex
    std::vector<uint16_t> triangleList;
    int hullLength = 0;
    // Whose deform keys move this mesh: itself, or the parent of a linked mesh.
    const MeshAttachment* timelineAttachment = this;
    // Distinguishes deformable meshes in timeline property ids.
    int id = 0;

    bool weighted() const { return !bones.empty(); }
    // Floats in a slot's deform for this mesh: the vertex positions (unweighted) or offsets per bone
    // influence (weighted).
    int deformLength() const { return weighted() ? static_cast<int>(vertices.size() / 3 * 2) : static_cast<int>(vertices.size()); }

    void UpdateRegion();

    int vertexCount() const override { return static_cast<int>(regionUVs.size() / 2); }
    const std::vector<uint16_t>& triangles() const override { return triangleList; }
    const std::vector<float>& uvs() const override { return uvs_; }
    void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const override;

private:
    std::vector<float> uvs_;
};

}  // namespace platform::spine
