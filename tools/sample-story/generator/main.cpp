// Builds the sample story from its readable sources: sample_story_generator SOURCE_DIR OUTPUT_DIR.
//
// Each folder of the sources holds one kind of file, and every file in it is built:
//   drama/*.json     the story's content tree (a drama record)   -> drama/<name>.bin
//   scenes/*.json    scene descriptions                         -> scenes/<name>.bin
//   chapters/*.json  chapter scripts                            -> chapters/<name>.bin
//   pictures/*.json  pictures as painted shapes                 -> images/<picture name>
//   spine/*.json     Spine skeletons, copied with their .atlas   -> spine/<name>.json, spine/<name>.atlas
//   spine/*.page.json  their atlas pages as painted shapes       -> spine/<picture name>
//   dragonbones/*.json  DragonBones skeletons and atlases, checked -> dragonbones/<name>.json
//   particles/*.json particle bundles and atlases, checked; sheets painted -> particles/<name>
//   banners/*.json   pictures of the server's cross-promotion banners -> .banners/<picture name>, out of the
//                    story's files (a name starting with "." is none), so only the story server's adverts
//                    hand them out
// Records are JSON with "$type" where a list holds derived kinds, written by the packed data writer.
// Further kinds of file join the table of folders below.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DragonBonesFiles.h"
#include "ParticleFiles.h"
#include "Pictures.h"
#include "data/Drama.h"
#include "engine/Chapter.h"
#include "platform/graphics/PngWriter.h"
#include "platform/services/Guid.h"
#include "scene/Scene2DData.h"
#include "storage/DataLoader.h"
#include "util/RecordJson.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw player::Error("cannot write " + path.string());
}

// A packed record file per source, under the same folder name.
std::function<void(const fs::path&, const fs::path&)> Packed(const player::RecordInfo& kind) {
    return [&kind](const fs::path& source, const fs::path& out) {
        auto record = player::RecordFromJsonText(ReadText(source), kind);
        if (!record) throw player::Error(source.string() + " holds no record");
        auto bytes = player::DataLoader::SerializeRecord(record.get(), {.compression = player::Compression::Zlib});
        if (!bytes) throw player::Error(source.string() + ": the packed writer gave nothing");
        WriteBytes(out / source.parent_path().filename() / (source.stem().string() + ".bin"), *bytes);
    };
}

void PaintPictureInto(const fs::path& source, const fs::path& folder) {
    auto picture = player::FromJsonText<samplestory::Picture>(ReadText(source));
    if (!picture || picture->name.empty() || picture->name.find('/') != std::string::npos)
        throw player::Error(source.string() + ": a picture needs a plain file name");
    auto pixels = picture->Paint();
    fs::create_directories(folder);
    std::string path = (folder / picture->name).string();
    if (!platform::PngWriter::Write(path, pixels.data(), pixels.size(), picture->width, picture->height, true))
        throw player::Error("cannot write " + path);
}

void PaintPicture(const fs::path& source, const fs::path& out) { PaintPictureInto(source, out / "images"); }
void PaintBanner(const fs::path& source, const fs::path& out) { PaintPictureInto(source, out / ".banners"); }

// A Spine character: the skeleton and its atlas are copied as they are; the atlas pages are painted next
// to them, where the atlas names them.
void SpineFile(const fs::path& source, const fs::path& out) {
    const fs::path folder = out / "spine";
    const std::string name = source.filename().string();
    if (name.size() > 10 && name.compare(name.size() - 10, 10, ".page.json") == 0) {
        auto picture = player::FromJsonText<samplestory::Picture>(ReadText(source));
        if (!picture || picture->name.empty() || picture->name.find('/') != std::string::npos)
            throw player::Error(source.string() + ": a page needs a plain file name");
        auto pixels = picture->Paint();
        fs::create_directories(folder);
        std::string path = (folder / picture->name).string();
        if (!platform::PngWriter::Write(path, pixels.data(), pixels.size(), picture->width, picture->height, true))
            throw player::Error("cannot write " + path);
        return;
    }
    fs::path atlas = source;
    atlas.replace_extension(".atlas");
    if (!fs::exists(atlas)) throw player::Error(source.string() + " has no atlas beside it");
    fs::create_directories(folder);
    fs::copy_file(source, folder / source.filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(atlas, folder / atlas.filename(), fs::copy_options::overwrite_existing);
}

struct Kind {
    const char* folder;
    std::function<void(const fs::path&, const fs::path&)> build;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sample_story_generator SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    // Ids that the sources leave out are made the same on every build.
    platform::Guid::SetSource(platform::Guid::SeededSource(20240611));
    const fs::path source = argv[1], out = argv[2];
    const std::vector<Kind> kinds = {
        {"drama", Packed(player::Drama::Info())},
        {"scenes", Packed(player::Scene2DData::Info())},
        {"chapters", Packed(player::Chapter::Info())},
        {"pictures", PaintPicture},
        {"spine", SpineFile},
        {"dragonbones", samplestory::CopyDragonBonesFile},
        {"particles", samplestory::BuildParticleFile},
        {"banners", PaintBanner},
    };
    try {
        fs::create_directories(out);
        for (const Kind& kind : kinds) {
            fs::path folder = source / kind.folder;
            if (!fs::is_directory(folder)) continue;
            std::vector<fs::path> files;
            for (auto& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (auto& file : files) kind.build(file, out);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample_story_generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
