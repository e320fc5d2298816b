#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/spine/Atlas.h"

namespace platform::spine {

class Skeleton;
class Slot;

enum class AttachmentType { Region, Mesh, BoundingBox, Path, Point, Clipping };

// The frames of an image that changes over time: numbered regions ("coin01", "coin02"…), shown by the
// slot's sequence index (a sequence timeline sets it; -1 is the setup frame).
struct Sequence {
    int start = 1;    // the number of the first frame's region
    int digits = 0;   // the numbers are written with at least this many digits
    int setupIndex = 0;
    std::vector<const AtlasRegion*> regions;

    int count() const { return static_cast<int>(regions.size()); }
    // The region name of frame `index` ("coin" with start 1 and digits 2: "coin01" for frame 0).
    std::string FrameName(const std::string& path, int index) const;
    // The frame a slot's sequence index shows, within the frames.
    int FrameOf(int sequenceIndex) const;
};

// What a slot can show. Textured attachments (regions and meshes) answer the drawing calls; the others
// (bounding boxes, paths, points, clipping polygons) draw nothing. Owned by the skeleton data's skins.
class Attachment {
public:
    Attachment(std::string name, AttachmentType type) : name_(std::move(name)), type_(type) {}
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& name() const { return name_; }
    AttachmentType type() const { return type_; }
    Color color = Color::White();
    // The setup frame's region; none for attachments that draw nothing.
    const AtlasRegion* region = nullptr;
    std::shared_ptr<Sequence> sequence;  // none: one image

    // The region drawn for the slot (its sequence frame, or the one region).
    const AtlasRegion* RegionFor(const Slot& slot) const;
    // Number of world vertices drawn and the triangles over them (none for attachments that draw nothing).
    virtual int vertexCount() const { return 0; }
    virtual const std::vector<uint16_t>& triangles() const;
    // Texture coordinates of the setup frame, two per vertex, v down from the page's top.
    virtual const std::vector<float>& uvs() const;
    // Those of the frame the slot shows.
    virtual const std::vector<float>& UVs(const Slot& slot) const { (void)slot; return uvs(); }
    // x, y per drawn vertex in skeleton space, for the slot's current pose, into `out` (2 × vertexCount).
    virtual void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const {
        (void)skeleton, (void)slot, (void)out;
    }

private:
    std::string name_;
    AttachmentType type_;
};

// A quad: the region's packed part placed in the bone's space by a translation, rotation, scale and size.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;

    // Computes the corners and texture coordinates from the fields above and the region (each frame's,
    // with a sequence: frames may be cut differently).
    void UpdateRegion();

    int vertexCount() const override { return 4; }
    const std::vector<uint16_t>& triangles() const override;
    const std::vector<float>& uvs() const override { return frames_.empty() ? uvs_ : frames_[FrameIndex(-1)].uvs; }
    const std::vector<float>& UVs(const Slot& slot) const override;
    void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const override;
    // Bone-space corners of the setup frame: bottom left, upper left, upper right, bottom right.
    const float* corners() const { return frames_.empty() ? corners_ : frames_[FrameIndex(-1)].corners; }

private:
    struct Frame {
        float corners[8] = {};
        std::vector<float> uvs = std::vector<float>(8, 0.0f);
    };
    static void Place(const RegionAttachment& a, const AtlasRegion& region, float* corners, std::vector<float>& uvs);
    size_t FrameIndex(int sequenceIndex) const;

    float corners_[8] = {};
    std::vector<float> uvs_ = std::vector<float>(8, 0.0f);
    std::vector<Frame> frames_;  // one per sequence frame
};

// An attachment made of vertices in the space of its slot's bone, or weighted over several bones. Weighted
// vertices are stored as, per vertex, the count of bones in `bones` followed by their indices, and per bone
// a bone-space x, y and weight in `vertices`. A deform timeline may move them (see Slot::deform); a linked
// mesh takes the deform keys of its parent (timelineAttachment).
class VertexAttachment : public Attachment {
public:
    VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}

    std::vector<int> bones;  // empty: not weighted
    std::vector<float> vertices;
    int worldVerticesLength = 0;  // two floats per vertex
    // Whose deform keys move this attachment: itself, or the parent of a linked mesh.
    const VertexAttachment* timelineAttachment = this;
    // Distinguishes deformable attachments in timeline property ids.
    int id = 0;

    bool weighted() const { return !bones.empty(); }
    // Floats in a slot's deform for this attachment: the vertex positions (unweighted) or offsets per bone
    // influence (weighted).
    int deformLength() const {
        return weighted() ? static_cast<int>(vertices.size() / 3 * 2) : static_cast<int>(vertices.size());
    }
    // x, y of vertices [start, start + count) (counted in floats, as worldVerticesLength), in skeleton
    // space for the slot's pose and deform, into out[offset…] every `stride` floats.
    void ComputeVertices(const Skeleton& skeleton, const Slot& slot, int start, int count, float* out, int offset = 0,
                         int stride = 2) const;
};

// A textured mesh.
class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

    std::vector<float> regionUVs;  // fractions of the original image, two per vertex
    std::vector<uint16_t> triangleList;
    int hullLength = 0;

    // The texture coordinates for the region (every frame's, with a sequence).
    void UpdateRegion();

    int vertexCount() const override { return static_cast<int>(regionUVs.size() / 2); }
    const std::vector<uint16_t>& triangles() const override { return triangleList; }
    const std::vector<float>& uvs() const override { return frameUvs_.empty() ? uvs_ : frameUvs_[FrameIndex(-1)]; }
    const std::vector<float>& UVs(const Slot& slot) const override;
    void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const override {
        ComputeVertices(skeleton, slot, 0, worldVerticesLength, out);
    }

private:
    size_t FrameIndex(int sequenceIndex) const;

    std::vector<float> uvs_;
    std::vector<std::vector<float>> frameUvs_;  // one per sequence frame
};

// A polygon for hit tests; draws nothing.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}
};

// A cubic Bézier spline for path constraints. Its vertices are, per point, the handle before it, the point
// and the handle after it; an open path of n points has n − 1 curves, a closed one n (the last back to the
// first). `lengths` are the setup pose's lengths from the path's start to the end of each curve.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Path) {}

    bool closed = false;
    bool constantSpeed = true;
    std::vector<float> lengths;
};

// A point and a direction in the bone's space; draws nothing.
class PointAttachment : public Attachment {
public:
    explicit PointAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Point) {}
    float x = 0, y = 0, rotation = 0;
};

// A polygon that clips what the slots from its own up to `endSlot` draw (to the end of the draw order
// when there is none).
class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Clipping) {}
    int endSlot = -1;
};

}  // namespace platform::spine
