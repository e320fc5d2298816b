/*
 * Reads one source file whole, runs the check that its name ending calls for, and only then copies
 * it unchanged, so a refused file leaves nothing in the output.
 */
#include "DragonBonesFiles.h"

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dragonbones/DataParser.h"
#include "util/Error.h"

namespace samplestory {

namespace fs = std::filesystem;

void CopyDragonBonesFile(const fs::path& source, const fs::path& out) {
    std::ifstream in(source, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON gives a discarded value, which is no object either; an
    // unreadable file ends in the same error.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) throw player::Error(source.string() + " is no JSON object");
    const std::string name = source.filename().string();
    // A name with neither ending needs only to be a JSON object.
    if (name.ends_with("_ske.json") && !platform::dragonbones::ParseSkeletonJson(json, name, 1))
        throw player::Error(source.string() + ": the player refuses this skeleton");
    if (name.ends_with("_tex.json") && !json.contains("imagePath"))
        throw player::Error(source.string() + ": an atlas needs its \"imagePath\"");
    fs::create_directories(out / "dragonbones");
    fs::copy_file(source, out / "dragonbones" / source.filename(), fs::copy_options::overwrite_existing);
}

}  // namespace samplestory
