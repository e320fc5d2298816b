#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dragonbones/DragonBonesData.h"

namespace platform::dragonbones {

// Reads skeleton files of the DragonBones JSON format in the versions the reference runtime reads
// ("version" or "compatibleVersion" 4.0, 4.5, 5.0 or 5.5; 5.6 files say "5.5"): bone keys as whole
// transforms ("frame") or per property, slot keys as one list or two, IK constraints and their keys, the
// armature's default actions, action, event and sound keys (display keys' actions too), armature displays,
// surfaces with their grid keys, and the atlases a skeleton file holds. A broken file is refused (an
// unknown parent bone or IK bone, a weight or triangle naming a vertex or bone that is not there, a
// deformation past its mesh or grid, a display index beyond its slot's displays, a mesh beyond 65535
// vertices, a surface without segments or beyond 65535 grid points, IK constraints waiting on each other,
// an animation longer than four hours): it gives none and one warning in the log, whatever went wrong (no
// exception leaves). What the file holds that is left out is named in one warning, and the file still
// loads: path and transform constraints, bounding-box displays, colour offsets, other blend modes, the
// 5.6 "timeline" lists (which the reference does not read either), fade-ins of animations actions start,
// IK chains longer than two, IK targets hanging on their own chain, and armature displays that show an
// armature the file lacks, one holding them, or nest deeper than eight. Colour keys are read from "value",
// as the exporter writes them, or else "color". Flags may be written as text ("false"). Positions are
// multiplied by `scale`.
std::shared_ptr<DragonBonesData> ParseSkeletonJson(const nlohmann::json& raw, const std::string& name, double scale);

// Reads an atlas file: "imagePath", "width", "height" and the "SubTexture" regions with their frames and
// "rotated" flags. Regions that are not objects or have no name are skipped. Never fails: a file that is
// no object gives an atlas without regions.
std::shared_ptr<TextureAtlasData> ParseAtlasJson(const nlohmann::json& raw, const std::string& name, double scale);

}  // namespace platform::dragonbones
