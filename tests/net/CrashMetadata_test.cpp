/*
 * Checks the crash metadata wrapper by reading back from the platform store its writes land in,
 * and the device queries by overriding what the platform answers. Store and overrides are
 * process-wide state, so the fixture clears the store on both sides of a test and the overrides
 * after it.
 */
#include "net/CrashMetadata.h"

#include <gtest/gtest.h>

#include "net/DeviceInfo.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/DeviceInfo.h"
#include "util/Utf8.h"

namespace {

using player::CrashMetadata;

class CrashMetadataTest : public ::testing::Test {
protected:
    void SetUp() override { platform::CrashMetadata::Reset(); }
    void TearDown() override {
        platform::CrashMetadata::Reset();
        platform::DeviceInfo::Reset();
    }
    // Gives nullopt for a key that was never stored, which differs from a stored empty string.
    static std::optional<std::string> Note(const char* key) { return platform::CrashMetadata::GetMetadata(key); }
};

TEST_F(CrashMetadataTest, ValuesAreCutAtTheirFirst1024CodePointsAndMissingOnesStoredEmpty) {
    CrashMetadata::SetMetadata("long", std::string(2000, 'x'));
    EXPECT_EQ(Note("long"), std::string(1024, 'x'));
    std::string wide;
    // The character takes three bytes in UTF-8, so 1500 of them are 4500 bytes and the kept 1024
    // are 3072. A limit counted in bytes would keep fewer characters.
    for (int i = 0; i < 1500; ++i) wide += "日";
    CrashMetadata::SetMetadata("wide", wide);
    ASSERT_TRUE(Note("wide"));
    EXPECT_EQ(player::utf8::CodePointCount(*Note("wide")), 1024u);
    EXPECT_TRUE(player::utf8::IsValid(*Note("wide")));
    CrashMetadata::SetMetadata("exact", std::string(1024, 'y'));
    EXPECT_EQ(Note("exact")->size(), 1024u);
    CrashMetadata::SetMetadata("missing", std::nullopt);
    EXPECT_EQ(Note("missing"), "") << "stored, not skipped";
}

TEST_F(CrashMetadataTest, ShortcutsUseTheirKeys) {
    CrashMetadata::SetUiState("mg");
    CrashMetadata::SetAdState("ua");
    CrashMetadata::SetGamesServicesState("ok");
    CrashMetadata::SetUserId("u1");
    CrashMetadata::SetSuspendState("ps");
    EXPECT_EQ(platform::CrashMetadata::All(),
              (std::map<std::string, std::string>{{"ad", "ua"}, {"gpg", "ok"}, {"suspend", "ps"}, {"ui", "mg"},
                                                  {"userID", "u1"}}));
}

TEST_F(CrashMetadataTest, WithoutAReporterNothingFails) {
    platform::CrashMetadata::SetAvailable(false);
    EXPECT_NO_THROW(CrashMetadata::SetUiState("mg"));
    // Availability returns before the read, so the absent note shows that the write was dropped
    // and not held for later.
    platform::CrashMetadata::SetAvailable(true);
    EXPECT_EQ(Note("ui"), std::nullopt);
}

TEST_F(CrashMetadataTest, DeviceInfoAnswersFromThePlatform) {
    platform::DeviceInfo::OverrideDeviceName("Pixel 7");
    platform::DeviceInfo::OverrideCountryCode(std::nullopt);
    platform::DeviceInfo::OverrideAppVersion("2.4.1");
    EXPECT_EQ(player::DeviceInfo::GetDeviceName(), "Pixel 7");
    EXPECT_EQ(player::DeviceInfo::GetCountryCode(), std::nullopt);
    EXPECT_EQ(player::DeviceInfo::GetAppVersion(), "2.4.1");
    // An empty device name is reported as absent, not as an empty string.
    platform::DeviceInfo::OverrideDeviceName("");
    EXPECT_EQ(player::DeviceInfo::GetDeviceName(), std::nullopt);
}

}  // namespace
