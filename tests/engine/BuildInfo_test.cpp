/*
 * Checks what BuildInfo::Initialize logs and puts into the crash metadata for a present, absent,
 * null or malformed build resource. The fixture points the built-in data path at an empty
 * temporary folder, and tests write the resource there before calling Initialize. Log capture and
 * metadata are then compared. A last test, outside the fixture, reads the resource that the build
 * itself produced.
 */
#include "engine/BuildInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/services/CrashMetadata.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "support/TestSupport.h"
#include "util/RecordJson.h"

namespace player {

class BuildInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The metadata is shared by the process, so entries from an earlier test would break the
        // emptiness checks.
        platform::CrashMetadata::Reset();
        platform::Paths::SetBuiltinDataPath(dir.path().string());
    }
    void TearDown() override { platform::Paths::Reset(); }
    void WriteResource(const std::string& text) { testsupport::WriteFile(dir.path() / "build-info.json", text); }

    testsupport::TempDir dir;
    platform::LogCapture log;
};

TEST_F(BuildInfoTest, MissingResourceDoesNothing) {
    BuildInfo::Initialize();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(platform::CrashMetadata::All().empty());
}

TEST_F(BuildInfoTest, LogsAndReportsTheBuild) {
    struct Case {
        const char* json;
        const char* line;
        const char* buildId;
        const char* commit;
    } cases[] = {
        {R"({"buildID":"41","date":"2026-12-01","gitCommit":"abc"})", "BuildInfo: 41 commit abc date 2026-12-01", "41", "abc"},
        {R"({"buildID":"7","gitCommit":"def"})", "BuildInfo: 7 commit def date ", "7", "def"},  // no date: empty
        {R"({})", "BuildInfo: " " commit " " date ", "", ""},
    };
    for (auto& c : cases) {
        // Both stores accumulate, and the check below expects exactly one line per case.
        log.Clear();
        platform::CrashMetadata::Reset();
        WriteResource(c.json);
        BuildInfo::Initialize();
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line}) << c.json;
        EXPECT_EQ(platform::CrashMetadata::GetMetadata("buildID"), c.buildId);
        // For {} the keys are present with empty text, unlike the malformed case, where gitCommit
        // is not set at all.
        EXPECT_EQ(platform::CrashMetadata::GetMetadata("gitCommit"), c.commit);
    }
}

TEST_F(BuildInfoTest, NullJsonDoesNothing) {
    // null is valid JSON without an object, so it counts like a missing resource and not like a
    // malformed one.
    WriteResource("null");
    BuildInfo::Initialize();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(platform::CrashMetadata::All().empty());
}

TEST_F(BuildInfoTest, MalformedResourceReportsUnknown) {
    // A cut-off object, an array, and a number where text is expected all end the same way.
    for (const char* text : {"{\"buildID\":", "[1,2]", R"({"buildID":12})"}) {
        log.Clear();
        platform::CrashMetadata::Reset();
        WriteResource(text);
        BuildInfo::Initialize();
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"BuildInfo: unknown"}) << text;
        EXPECT_EQ(platform::CrashMetadata::GetMetadata("buildID"), "unknown");
        EXPECT_FALSE(platform::CrashMetadata::GetMetadata("gitCommit"));
    }
}

TEST(BuildInfoResource, TheBuildShipsOneFromGit) {
    // The build's built-in data lies beside the player (the test programs live one folder further down).
    platform::Paths::SetBuiltinDataPath((testsupport::BuildDir() / "builtin").string());
    auto text = platform::Paths::LoadBuiltinText("build-info");
    // Resetting before the assertions keeps a failure from leaving the path set for later tests.
    platform::Paths::Reset();
    ASSERT_TRUE(text);
    auto info = FromJsonText<BuildInfo>(*text);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->gitCommit.empty());
}

}  // namespace player
