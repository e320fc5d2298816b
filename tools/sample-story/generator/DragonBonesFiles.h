#pragma once

#include <filesystem>

namespace samplestory {

// A DragonBones skeleton ("_ske.json") or atlas ("_tex.json") of the sources, checked with the player's
// own reader and copied to <out>/dragonbones/. Throws Error for a file the player would refuse.
void CopyDragonBonesFile(const std::filesystem::path& source, const std::filesystem::path& out);

}  // namespace samplestory
