#include "platform/spine/Attachment.h"

#include <cmath>
#include <numbers>

#include "platform/spine/Skeleton.h"

namespace platform::spine {

const std::vector<uint16_t>& RegionAttachment::triangles() const {
    static const std::vector<uint16_t> kQuad{0, 1, 2, 2, 3, 0};
    return kQuad;
}

void RegionAttachment::UpdateRegion() {
    if (!region) return;
    // The packed part inside the original image, which the attachment's size stretches over its box
    // centred on (x, y) before the box is turned.
    float sx = width / region->originalWidth * scaleX, sy = height / region->originalHeight * scaleY;
    float left = -width / 2 * scaleX + region->offsetX * sx;
    float bottom = -height / 2 * scaleY + region->offsetY * sy;
    float right = left + static_cast<float>(region->width) * sx;
    float top = bottom + static_cast<float>(region->height) * sy;
    float r = rotation * std::numbers::pi_v<float> / 180.0f;
    float cr = std::cos(r), sr = std::sin(r);
    const float box[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        corners_[i] = x + box[i] * cr - box[i + 1] * sr;
        corners_[i + 1] = y + box[i] * sr + box[i + 1] * cr;
    }
    UvMap map = region->PackedUvs();
    // Image fractions of the corners, v down: bottom left, upper left, upper right, bottom right.
    const float q[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; i += 2) map.Map(q[i], q[i + 1], uvs_[static_cast<size_t>(i)], uvs_[static_cast<size_t>(i) + 1]);
}

void RegionAttachment::ComputeWorldVertices(const Skeleton&, const Slot& slot, float* out) const {
    const Bone& b = slot.bone();
    for (int i = 0; i < 8; i += 2) {
        float lx = corners_[i], ly = corners_[i + 1];
        out[i] = b.a * lx + b.b * ly + b.worldX;
        out[i + 1] = b.c * lx + b.d * ly + b.worldY;
    }
}

void MeshAttachment::UpdateRegion() {
    uvs_.assign(regionUVs.size(), 0.0f);
    if (!region) return;
    UvMap map = region->OriginalUvs();
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) map.Map(regionUVs[i], regionUVs[i + 1], uvs_[i], uvs_[i + 1]);
}

void MeshAttachment::ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const {
    const std::vector<float>& deform = slot.deform;
    if (!weighted()) {
        const std::vector<float>& local = deform.empty() ? vertices : deform;
        const Bone& b = slot.bone();
        for (size_t i = 0; i + 1 < local.size(); i += 2) {
            out[i] = b.a * local[i] + b.b * local[i + 1] + b.worldX;
            out[i + 1] = b.c * local[i] + b.d * local[i + 1] + b.worldY;
        }
        return;
    }
    const std::vector<Bone>& all = skeleton.bones();
    const bool deformed = !deform.empty();
    size_t v = 0, f = 0, o = 0;
    for (size_t i = 0; i < bones.size();) {
        int n = bones[i++];
        float wx = 0, wy = 0;
        for (int k = 0; k < n; ++k, ++i, v += 3, f += 2) {
            const Bone& b = all[static_cast<size_t>(bones[i])];
            float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            if (deformed) vx += deform[f], vy += deform[f + 1];
            wx += (b.a * vx + b.b * vy + b.worldX) * weight;
            wy += (b.c * vx + b.d * vy + b.worldY) * weight;
        }
        out[o++] = wx;
        out[o++] = wy;
    }
}

}  // namespace platform::spine
