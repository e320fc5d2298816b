/*
 * Turns one particle source into its output file, choosing the path by the ending of the name. A
 * sheet is painted and written as a picture, while a bundle or an atlas is parsed only to see that
 * it loads and is then copied unchanged. Any other ending is an error.
 */
#include "ParticleFiles.h"

#include <fstream>
#include <sstream>
#include <string>

#include "Pictures.h"
#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "platform/graphics/PngWriter.h"
#include "util/Error.h"
#include "util/RecordJson.h"

namespace samplestory {

namespace fs = std::filesystem;

void BuildParticleFile(const fs::path& source, const fs::path& out) {
    std::ifstream in(source, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string name = source.filename().string();
    const fs::path folder = out / "particles";
    // Made before the checks, so a refused file can still leave an empty folder behind.
    fs::create_directories(folder);
    if (name.ends_with(".sheet.json")) {
        auto picture = player::FromJsonText<Picture>(text.str());
        // The name becomes part of the output path; without a slash the picture lands directly in
        // the folder.
        if (!picture || picture->name.empty() || picture->name.find('/') != std::string::npos)
            throw player::Error(source.string() + ": a sheet needs a plain file name");
        auto pixels = picture->Paint();
        const std::string path = (folder / picture->name).string();
        if (!platform::PngWriter::Write(path, pixels.data(), pixels.size(), picture->width, picture->height, true))
            throw player::Error("cannot write " + path);
        // Skips the copy below: the JSON of a sheet does not go into the output.
        return;
    }
    if (name.ends_with(".bundle.json")) {
        auto bundle = player::BundleData::FromJsonText(text.str());
        if (!bundle || bundle->emitters.empty()) throw player::Error(source.string() + ": the player refuses this bundle");
    } else if (name.ends_with(".atlas.json")) {
        auto atlas = player::AtlasData::FromJsonText(text.str());
        // The order matters, as each test guards the pointer that the next one follows.
        if (!atlas || !atlas->meta || atlas->meta->image.empty())
            throw player::Error(source.string() + ": the player refuses this atlas");
    } else {
        throw player::Error(source.string() + ": not a bundle, atlas or sheet");
    }
    fs::copy_file(source, folder / source.filename(), fs::copy_options::overwrite_existing);
}

}  // namespace samplestory
