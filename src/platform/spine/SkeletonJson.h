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
// Read: bones (all five inherit modes, skin-only bones), slots (setup attachment and colour; normal and
// additive blending), skins with region, mesh (weighted or not) and linked-mesh attachments, and the
// rotate, translate, scale and shear timelines (and their x / y forms), attachment, rgba / rgb / alpha,
// deform and draw order timelines, with linear, stepped and Bezier curves.
//
// Not read, with one warning per skeleton naming what was left out: constraints (ik, transform, path,
// physics), clipping, bounding boxes, points, paths, sequences, events, two-colour tint, inherit
// timelines, multiply and screen blending (drawn as normal).
//
// Data of another version is refused, with a warning naming it. Anything malformed (references to
// missing bones, slots, skins or regions; a parent after its child; vertex, texture coordinate and
// triangle counts or indices that do not match; a hull of more vertices than the mesh; weights on missing
// bones; curves that are too short; deform keys past their mesh; meshes over 65535 vertices; keys out of
// time order) throws SpineError.
class SkeletonJson {
public:
    static constexpr int kMaxDepth = 64;  // nesting of the JSON text
    static constexpr int kMaxVertices = 65535;

    explicit SkeletonJson(std::vector<std::shared_ptr<Atlas>> atlases) : atlases_(std::move(atlases)) {}

    // Multiplies positions, lengths and sizes as they are read.
    float scale = 1;

    // `name` only labels messages.
    std::shared_ptr<SkeletonData> ReadSkeletonData(std::string_view json, const std::string& name = "skeleton");

private:
    std::vector<std::shared_ptr<Atlas>> atlases_;
};

}  // namespace platform::spine
