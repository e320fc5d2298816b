/*
 * Computes what attachments draw: corners, texture coordinates and vertex positions in skeleton
 * space. UpdateRegion does the work that depends only on the attachment and its atlas regions and
 * caches it, once per frame if there is a sequence. At draw time the slot's sequence index picks a
 * cached frame, and its bones and deform place the vertices. UpdateRegion must therefore run again
 * after a change to the region, the sequence or the placement fields.
 */
#include "platform/spine/Attachment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/spine/Skeleton.h"

namespace platform::spine {

namespace {
// The base class returns references, so its empty answers need objects that outlive the call.
const std::vector<uint16_t> kNoTriangles;
const std::vector<float> kNoUvs;
}  // namespace

// --- Sequence ----------------------------------------------------------------------------------------------

std::string Sequence::FrameName(const std::string& path, int index) const {
    std::string number = std::to_string(start + index);
    // Pads with leading zeros and never shortens: with start 1 and digits 3, index 11 gives "012",
    // while 1000 stays as it is.
    if (static_cast<int>(number.size()) < digits) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    return path + number;
}

int Sequence::FrameOf(int sequenceIndex) const {
    const int n = count();
    // Must come before the clamp, whose upper bound would otherwise be -1, below the lower one.
    // The 0 is not a usable index then, so callers first check that there are frames.
    if (n == 0) return 0;
    // The setup index is clamped too. With three frames, index 7 shows frame 2.
    return std::clamp(sequenceIndex < 0 ? setupIndex : sequenceIndex, 0, n - 1);
}

// --- Attachment --------------------------------------------------------------------------------------------

const AtlasRegion* Attachment::RegionFor(const Slot& slot) const {
    if (!sequence || sequence->regions.empty()) return region;
    return sequence->regions[static_cast<size_t>(sequence->FrameOf(slot.sequenceIndex))];
}

const std::vector<uint16_t>& Attachment::triangles() const { return kNoTriangles; }
const std::vector<float>& Attachment::uvs() const { return kNoUvs; }

// --- RegionAttachment --------------------------------------------------------------------------------------

const std::vector<uint16_t>& RegionAttachment::triangles() const {
    // Two triangles sharing the diagonal from bottom left to upper right, in the corner order that
    // Place writes. All region attachments share this one list.
    static const std::vector<uint16_t> kQuad{0, 1, 2, 2, 3, 0};
    return kQuad;
}

void RegionAttachment::Place(const RegionAttachment& a, const AtlasRegion& region, float* corners, std::vector<float>& uvs) {
    // The packed part inside the original image, which the attachment's size stretches over its box
    // centred on (x, y) before the box is turned.
    float sx = a.width / region.originalWidth * a.scaleX, sy = a.height / region.originalHeight * a.scaleY;
    // With width 100, original width 50 and scaleX 1, sx is 2; an offset of 5 and a packed width
    // of 40 then give left -40 and right 40.
    float left = -a.width / 2 * a.scaleX + region.offsetX * sx;
    float bottom = -a.height / 2 * a.scaleY + region.offsetY * sy;
    float right = left + static_cast<float>(region.width) * sx;
    float top = bottom + static_cast<float>(region.height) * sy;
    float r = a.rotation * std::numbers::pi_v<float> / 180.0f;
    float cr = std::cos(r), sr = std::sin(r);
    const float box[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        // Rotates about the box's centre first and then moves it to (x, y), so the rotation does
        // not swing the position around the bone.
        corners[i] = a.x + box[i] * cr - box[i + 1] * sr;
        corners[i + 1] = a.y + box[i] * sr + box[i + 1] * cr;
    }
    // The corners enclose only the packed part, so the matching map is PackedUvs, not OriginalUvs.
    UvMap map = region.PackedUvs();
    // Image fractions of the corners, v down: bottom left, upper left, upper right, bottom right.
    const float q[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    uvs.assign(8, 0.0f);
    for (int i = 0; i < 8; i += 2) map.Map(q[i], q[i + 1], uvs[static_cast<size_t>(i)], uvs[static_cast<size_t>(i) + 1]);
}

void RegionAttachment::UpdateRegion() {
    // Readers take empty frames_ to mean a single image, so old frames must go when the sequence
    // has been removed.
    frames_.clear();
    if (sequence && !sequence->regions.empty()) {
        frames_.resize(sequence->regions.size());
        for (size_t i = 0; i < frames_.size(); ++i) Place(*this, *sequence->regions[i], frames_[i].corners, frames_[i].uvs);
        return;
    }
    if (region) Place(*this, *region, corners_, uvs_);
}

// Called only when frames_ is filled. The index is limited by the sequence's current count, so
// frames_ must have been built from that same list.
size_t RegionAttachment::FrameIndex(int sequenceIndex) const {
    return static_cast<size_t>(sequence ? sequence->FrameOf(sequenceIndex) : 0);
}

const std::vector<float>& RegionAttachment::UVs(const Slot& slot) const {
    return frames_.empty() ? uvs_ : frames_[FrameIndex(slot.sequenceIndex)].uvs;
}

// A region follows one bone, so the skeleton is not needed: the bone's 2 × 2 matrix turns and
// scales each corner, then its world position is added. Writes eight floats.
void RegionAttachment::ComputeWorldVertices(const Skeleton&, const Slot& slot, float* out) const {
    const Bone& b = slot.bone();
    const float* c = frames_.empty() ? corners_ : frames_[FrameIndex(slot.sequenceIndex)].corners;
    for (int i = 0; i < 8; i += 2) {
        float lx = c[i], ly = c[i + 1];
        out[i] = b.a * lx + b.b * ly + b.worldX;
        out[i + 1] = b.c * lx + b.d * ly + b.worldY;
    }
}

// --- VertexAttachment --------------------------------------------------------------------------------------

void VertexAttachment::ComputeVertices(const Skeleton& skeleton, const Slot& slot, int start, int count, float* out,
                                       int offset, int stride) const {
    const std::vector<float>& deform = slot.deform;
    // A deform of another length, such as one left from a different attachment, is ignored and the
    // setup vertices are used.
    const bool deformed = static_cast<int>(deform.size()) == deformLength() && !deform.empty();
    const int end = start + count;
    if (!weighted()) {
        // Without weights the deform holds complete positions and replaces the vertices; in the
        // weighted branch it holds offsets that are added.
        const std::vector<float>& local = deformed ? deform : vertices;
        const Bone& b = slot.bone();
        for (int v = start, w = offset; v + 1 < end && static_cast<size_t>(v) + 1 < local.size(); v += 2, w += stride) {
            const float x = local[static_cast<size_t>(v)], y = local[static_cast<size_t>(v) + 1];
            out[w] = b.a * x + b.b * y + b.worldX;
            out[w + 1] = b.c * x + b.d * y + b.worldY;
        }
        return;
    }
    const std::vector<Bone>& all = skeleton.bones();
    // Skip the influences of the vertices before `start`.
    size_t i = 0, v = 0, f = 0;
    // The count of bones varies per vertex, so the place of `start` is found by walking. With
    // bones {2, 4, 7, 1, 4} and start 2, the first vertex is passed and i is 3, v is 6 and f is 4.
    for (int skip = 0; skip < start && i < bones.size(); skip += 2) {
        const int n = bones[i];
        i += static_cast<size_t>(n) + 1;
        v += static_cast<size_t>(n) * 3;
        f += static_cast<size_t>(n) * 2;
    }
    for (int w = offset, k = start; k < end && i < bones.size(); k += 2, w += stride) {
        // Steps over the count, leaving i on the first bone index. The inner loop moves i, v and f
        // together, even when no deform applies, so they stay on the same influence.
        const int n = bones[i++];
        float wx = 0, wy = 0;
        for (int j = 0; j < n; ++j, ++i, v += 3, f += 2) {
            const Bone& b = all[static_cast<size_t>(bones[i])];
            float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            if (deformed) vx += deform[f], vy += deform[f + 1];
            // Each bone places its own version of the vertex and the results are blended. Weights
            // are used as stored, so they must add up to 1 for the vertex to keep its place.
            wx += (b.a * vx + b.b * vy + b.worldX) * weight;
            wy += (b.c * vx + b.d * vy + b.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

// --- MeshAttachment ----------------------------------------------------------------------------------------

void MeshAttachment::UpdateRegion() {
    auto map = [&](const AtlasRegion* r, std::vector<float>& out) {
        // Sized even without a region, so there is still one pair of coordinates per vertex, all
        // zero.
        out.assign(regionUVs.size(), 0.0f);
        if (!r) return;
        // regionUVs are fractions of the uncut image, so the map must include the whitespace.
        UvMap m = r->OriginalUvs();
        for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) m.Map(regionUVs[i], regionUVs[i + 1], out[i], out[i + 1]);
    };
    frameUvs_.clear();
    if (sequence && !sequence->regions.empty()) {
        frameUvs_.resize(sequence->regions.size());
        for (size_t i = 0; i < frameUvs_.size(); ++i) map(sequence->regions[i], frameUvs_[i]);
        return;
    }
    map(region, uvs_);
}

size_t MeshAttachment::FrameIndex(int sequenceIndex) const {
    return static_cast<size_t>(sequence ? sequence->FrameOf(sequenceIndex) : 0);
}

// Frames differ only in texture coordinates here; unlike a region's corners, the mesh's vertices
// are the same for every frame.
const std::vector<float>& MeshAttachment::UVs(const Slot& slot) const {
    return frameUvs_.empty() ? uvs_ : frameUvs_[FrameIndex(slot.sequenceIndex)];
}

}  // namespace platform::spine
