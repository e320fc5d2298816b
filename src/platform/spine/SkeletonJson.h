#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spine/Atlas.h"
#include "platform/spine/SkeletonData.h"

namespace platform::spine {

// Reads skeleton data from Spine's JSON export, version 4.2, with the attachments' images from atlases.
//
// Read: bones (all five inherit modes, skin-only bones), slots (setup attachment, colour and dark colour;
// normal, additive, multiply and screen blending), IK, transform, path and physics constraints, skins with
// their bones and constraints, region, mesh (weighted or not), linked-mesh, bounding-box, path, point and
// clipping attachments, sequences of region and mesh images (frames "<path><number>", or the path's
// regions by index), events, and the bone (rotate, translate, scale, shear and their x / y forms, inherit),
// slot (attachment, rgba / rgb / alpha, rgba2 / rgb2), constraint (ik, transform, path position, spacing
// and mix, physics values and resets), deform, sequence, draw order and event timelines, with linear,
// stepped and Bezier curves.
//
// What a well-formed file holds but cannot be shown is left out, with one warning per skeleton naming it
// and where: IK constraints of other than one bone or a parent and its child, clipping polygons of fewer
// than three or more than kMaxClipVertices vertices, sequences without frames, sequence keys of attachments
// without a sequence.
//
// Data of another version is refused, with a warning naming it. Anything malformed (references to
// missing bones, slots, skins, constraints, events or regions; a parent after its child; vertex, texture
// coordinate and triangle counts or indices that do not match; a hull of more vertices than the mesh;
// weights on missing bones; curves that are too short; deform keys past their attachment or on a region;
// meshes over 65535 vertices; keys out of time order; a physics step or mass of 0; more sequence frames
// than the atlases have regions) throws SpineError.
class SkeletonJson {
public:
    static constexpr int kMaxDepth = 64;  // nesting of the JSON text
    static constexpr int kMaxVertices = 65535;
    // Clipping polygons are cut up every frame: larger ones are left out.
    static constexpr int kMaxClipVertices = 256;

    explicit SkeletonJson(std::vector<std::shared_ptr<Atlas>> atlases) : atlases_(std::move(atlases)) {}

    // Multiplies positions, lengths and sizes as they are read.
    float scale = 1;

    // `name` only labels messages.
    std::shared_ptr<SkeletonData> ReadSkeletonData(std::string_view json, const std::string& name = "skeleton");

private:
    std::vector<std::shared_ptr<Atlas>> atlases_;
};

}  // namespace platform::spine
