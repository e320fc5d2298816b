#pragma once

#include <filesystem>

namespace samplestory {

// A particle effect of the sources into <out>/particles/: a bundle ("*.bundle.json") or an atlas
// ("*.atlas.json") checked with the player's own readers and copied, or the atlas picture
// ("*.sheet.json", painted shapes) painted under its name. Throws Error for a file the player would refuse.
void BuildParticleFile(const std::filesystem::path& source, const std::filesystem::path& out);

}  // namespace samplestory
