// The first playable story: storyplayer plays the sample story's river branch headless from the script
// `make play` uses (the evening's line, the page curl into night, Old Mara's lines, the choice, the river),
// and its frames look as reviewed.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Files.h"
#include "storage/LocalStorage.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Player() {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    return std::string(build ? build : "build/test") + "/storyplayer";
}

// A saved frame at half its size (a box filter of 2 × 2 pixels), as the golden images keep it.
std::shared_ptr<platform::RenderTexture> HalfFrame(const fs::path& png) {
    std::string bytes = testsupport::ReadFile(png);
    auto image = platform::ImageDecoder::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!image) return nullptr;
    auto texture = platform::Texture2D::Create(image->width, image->height);
    texture->LoadRawTextureData(image->pixels);
    texture->SetFilterMode(platform::FilterMode::Bilinear);
    texture->SetWrapMode(platform::TextureWrapMode::Clamp);
    texture->Apply(false);
    auto half = platform::RenderTexture::Create(image->width / 2, image->height / 2);
    platform::Graphics::Blit(texture, half);
    return half;
}

TEST(SamplePlay, TheScriptedRiverBranchPlaysThroughAndLooksAsReviewed) {
    testsupport::TempDir dir;
    auto out = dir.path() / "out";
    auto r = testsupport::Run({Player(), "--story", "--frames", "495", "--frame-every", "15", "--input",
                               (testsupport::SourceDir() / "tools/sample-story/play.input").string(), "--seed", "1", "--out",
                               out.string(), "--data-dir", (dir.path() / "data").string()});
    ASSERT_EQ(r.exitCode, 0);
    std::string log = testsupport::ReadFile(out / "log.txt");
    size_t at = 0;
    for (const char* line : {"LocalPlay: playing chapter chapter-1\n", "LocalPlay: choices shown\n",
                             "LocalPlay: choice pick-river -> river\n", "LocalPlay: chapter end\n"}) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after the lines before it in\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("error"), std::string::npos) << log;

    // Typing the first line; the line done, its marker up; the evening curling away; the choice; the
    // river branch, its speaker the player.
    const std::pair<const char*, const char*> frames[] = {{"frame-000045.png", "play_half_revealed"},
                                                          {"frame-000105.png", "play_line_ready"},
                                                          {"frame-000135.png", "play_page_curl"},
                                                          {"frame-000300.png", "play_choices"},
                                                          {"frame-000420.png", "play_river_branch"}};
    for (auto [file, golden] : frames) {
        auto frame = HalfFrame(out / file);
        ASSERT_NE(frame, nullptr) << file;
        EXPECT_TRUE(testsupport::MatchesGolden(*frame, golden, {8, 0.004}));
    }

    // The backlog was saved as the player tapped past the waits: the valley's lines, names expanded.
    platform::Paths::SetPersistentDataPath((dir.path() / "data").string());
    std::string backlog = player::LocalStorage::ReadText("en/backlog").value_or("");
    platform::Paths::Reset();
    EXPECT_NE(backlog.find("Old Mara: You walk late, Robin. The ground has been <b>restless</b> all day.\n"),
              std::string::npos)
        << backlog;
}

TEST(SamplePlay, ABadInputScriptIsRefusedWithItsLine) {
    testsupport::TempDir dir;
    struct Case {
        std::string script, says;
    };
    const Case cases[] = {{"10 tap 1 2\nten tap 1 2\n", "line 2"},
                          {"5 key Enter\n", "line 1"},
                          {"# fine\n\n7 tap choice 0\n", "line 3"},
                          {"3 tap -4 2\n", "line 1"}};
    for (const Case& c : cases) {
        testsupport::WriteFile(dir.path() / "bad.input", c.script);
        auto r = testsupport::Run({"/bin/sh", "-c", "\"$0\" --frames 1 --out \"$1\" --input \"$2\" 2>&1", Player(),
                                   (dir.path() / "out").string(), (dir.path() / "bad.input").string()});
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    auto missing = testsupport::Run({Player(), "--frames", "1", "--input", (dir.path() / "none").string()});
    EXPECT_EQ(missing.exitCode, 2);
}

}  // namespace
