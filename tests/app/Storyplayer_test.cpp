#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/AudioPeers.h"
#include "support/TestSupport.h"

namespace {

std::string Player() {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    return std::string(build ? build : "build/test") + "/storyplayer";
}

TEST(Storyplayer, HeadlessRunStartsTheAppAndWritesLogAndFrames) {
    testsupport::TempDir dir;
    auto out = dir.path() / "out";
    testsupport::WriteFile(dir.path() / "stale", "");
    std::filesystem::create_directories(out);
    testsupport::WriteFile(out / "frame-999999.png", "old");
    testsupport::WriteFile(out / "audio.wav", "old");
    auto r = testsupport::Run({Player(), "--frames", "5", "--frame-every", "2", "--out", out.string(), "--data-dir",
                               (dir.path() / "data").string()});
    ASSERT_EQ(r.exitCode, 0);
    std::string log = testsupport::ReadFile(out / "log.txt");
    EXPECT_NE(log.find("BuildInfo: "), std::string::npos) << log;
    EXPECT_NE(log.find("AppServices: started"), std::string::npos) << log;
    EXPECT_NE(log.find("storyplayer: 5 frames"), std::string::npos) << log;
    for (const char* frame : {"frame-000002.png", "frame-000004.png", "frame-000005.png"})
        EXPECT_TRUE(std::filesystem::exists(out / frame)) << frame;
    EXPECT_FALSE(std::filesystem::exists(out / "frame-999999.png"));
    auto size = testsupport::Run({"identify", "-format", "%wx%h", (out / "frame-000005.png").string()});
    EXPECT_EQ(size.out, "1080x1920");
    // The sound of the run, as long as the run: five frames of 1/30 s at 48 kHz.
    EXPECT_EQ(testsupport::Run({"soxi", "-s", (out / "audio.wav").string()}).out, "8000\n");
    EXPECT_EQ(testsupport::Run({"soxi", "-c", (out / "audio.wav").string()}).out, "2\n");
    // The sample story's music has begun to fade in.
    float loudest = 0;
    for (float v : audiotest::ReadFloatWav(out / "audio.wav")) loudest = std::max(loudest, std::abs(v));
    EXPECT_GT(loudest, 0.001f);
}

TEST(Storyplayer, RefusesUnknownOptions) {
    for (auto args : std::vector<std::vector<std::string>>{{"--bogus"}, {"--frames", "x"}, {"--frames"}}) {
        args.insert(args.begin(), Player());
        EXPECT_EQ(testsupport::Run(args).exitCode, 2);
    }
}

}  // namespace
