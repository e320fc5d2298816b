#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dragonbones/DragonBonesData.h"

namespace platform::dragonbones {

// Reads skeleton files of the DragonBones 5.5 JSON format ("version" or "compatibleVersion" "5.5"). Older
// layouts keep bone timelines differently and are refused, as is any file with a broken reference (an
// unknown parent bone, a weight or triangle naming a vertex or bone that is not there, a deformation past
// its mesh, a display index beyond its slot's displays, a mesh beyond 65535 vertices) or an animation
// longer than four hours. A refused file gives none and one warning in the log, whatever went wrong (no
// exception leaves); features outside the supported subset (constraints, armature and bounding-box
// displays, surfaces, actions and events, colour offsets, other blend modes) and deformation timelines
// without keys are left out with one warning that names them. Colour keys are read from "value", as the
// exporter writes them, or else "color". Positions are multiplied by `scale`.
std::shared_ptr<DragonBonesData> ParseSkeletonJson(const nlohmann::json& raw, const std::string& name, double scale);

// Reads an atlas file: "imagePath", "width", "height" and the "SubTexture" regions with their frames and
// "rotated" flags. Regions that are not objects or have no name are skipped. Never fails: a file that is
// no object gives an atlas without regions.
std::shared_ptr<TextureAtlasData> ParseAtlasJson(const nlohmann::json& raw, const std::string& name, double scale);

}  // namespace platform::dragonbones
