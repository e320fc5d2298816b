// The sample story's generator: its packed files read back to their readable sources, and a second build
// gives the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "data/Drama.h"
#include "engine/Chapter.h"
#include "scene/Scene2DData.h"
#include "storage/DataLoader.h"
#include "support/TestSupport.h"
#include "util/RecordJson.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    return build ? fs::path(build) : fs::path("build/test");
}

std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

TEST(SampleStory, ItsPackedFilesReadBackToTheirSources) {
    const fs::path source = testsupport::SourceDir() / "tools/sample-story", built = BuildDir() / "sample-story";
    const std::pair<const char*, const player::RecordInfo*> kinds[] = {
        {"drama", &player::Drama::Info()}, {"scenes", &player::Scene2DData::Info()}, {"chapters", &player::Chapter::Info()}};
    int files = 0;
    for (auto [folder, info] : kinds)
        for (auto& e : fs::directory_iterator(source / folder)) {
            if (e.path().extension() != ".json") continue;
            SCOPED_TRACE(e.path().string());
            auto fromSource = player::RecordFromJsonText(testsupport::ReadFile(e.path()), *info);
            std::string packed = testsupport::ReadFile(built / folder / (e.path().stem().string() + ".bin"));
            platform::Bytes bytes(packed.begin(), packed.end());
            auto fromFile = player::DataLoader::Deserialize<player::Record>(bytes);
            ASSERT_NE(fromSource, nullptr);
            ASSERT_NE(fromFile, nullptr);
            EXPECT_EQ(&fromFile->recordInfo(), info);
            EXPECT_EQ(player::RecordToJsonText(fromFile.get()), player::RecordToJsonText(fromSource.get()));
            ++files;
        }
    EXPECT_EQ(files, 3);
}

TEST(SampleStory, TwoBuildsGiveTheSameBytes) {
    testsupport::TempDir dir;
    auto r = testsupport::Run({(BuildDir() / "tools/sample-story/sample_story_generator").string(),
                               (testsupport::SourceDir() / "tools/sample-story").string(), dir.path().string()});
    ASSERT_EQ(r.exitCode, 0);
    std::set<std::string> again = FilesUnder(dir.path());
    EXPECT_TRUE(again.count("images/mara.png") && again.count("images/river.png") && again.count("chapters/chapter1.bin"));
    for (const std::string& file : again)
        EXPECT_EQ(testsupport::ReadFile(dir.path() / file), testsupport::ReadFile(BuildDir() / "sample-story" / file)) << file;
    // The three backgrounds of the branches fill the reference screen.
    for (const char* name : {"images/river.png", "images/ridge.png", "images/home.png"}) {
        auto size = testsupport::Run({"identify", "-format", "%wx%h", (dir.path() / name).string()});
        EXPECT_EQ(size.out, "1080x1920") << name;
    }
    // The character is drawn with soft edges: transparent, opaque and partly covered pixels.
    auto alpha = testsupport::Run({"convert", (dir.path() / "images/mara.png").string(), "-alpha", "extract", "-format",
                                   "%[fx:minima] %[fx:maxima]", "info:"});
    EXPECT_EQ(alpha.out, "0 1");
    auto partial = testsupport::Run({"convert", (dir.path() / "images/mara.png").string(), "-alpha", "extract",
                                     "-fill", "black", "-opaque", "white", "-fuzz", "0", "-format", "%[fx:mean>0]", "info:"});
    EXPECT_EQ(partial.out, "1");
}

// The chapter names the files its opening needs, so they download, with the loading screen's progress,
// before it plays: every file of the story but the drama itself and the pictures of the branches, which
// come when a branch is taken.
TEST(SampleStory, TheChapterListsTheFilesItsOpeningNeeds) {
    const fs::path built = BuildDir() / "sample-story";
    std::string packed = testsupport::ReadFile(built / "drama/story.bin");
    auto drama = player::DataLoader::Deserialize<player::Drama>(platform::Bytes(packed.begin(), packed.end()));
    ASSERT_TRUE(drama && !drama->episodes.empty() && !drama->episodes[0]->chapters.empty());
    const auto& assets = drama->episodes[0]->chapters[0]->assets;
    std::set<std::string> listed(assets.begin(), assets.end());
    EXPECT_EQ(listed.size(), assets.size()) << "each once";
    std::set<std::string> files;
    for (const std::string& file : FilesUnder(built))
        if (file[0] != '.') files.insert(file);  // the build's stamp and the server's own banners
    for (const std::string& asset : listed) EXPECT_TRUE(files.count(asset)) << asset << " is no file of the story";
    std::set<std::string> rest;
    for (const std::string& file : files)
        if (!listed.count(file)) rest.insert(file);
    EXPECT_EQ(rest, (std::set<std::string>{"drama/story.bin", "images/home.png", "images/ridge.png", "images/river.png"}));
}

}  // namespace
