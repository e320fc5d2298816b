#include "platform/services/DeviceInfo.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

using platform::DeviceInfo;

class DeviceInfoTest : public ::testing::Test {
protected:
    void TearDown() override { DeviceInfo::Reset(); }
};

TEST_F(DeviceInfoTest, HostAnswers) {
#ifdef PLAYER_APP_VERSION
    EXPECT_EQ(DeviceInfo::AppVersion(), PLAYER_APP_VERSION);
#else
    EXPECT_EQ(DeviceInfo::AppVersion(), "0.1.0");
#endif
    EXPECT_FALSE(DeviceInfo::DeviceName().empty());
    EXPECT_NE(DeviceInfo::OperatingSystem().find("Linux"), std::string::npos) << DeviceInfo::OperatingSystem();
    EXPECT_EQ(DeviceInfo::MaxTextureSize(), 8192);

    auto meminfo = testsupport::ReadFile("/proc/meminfo");
    auto expected = DeviceInfo::MemoryMBFromMeminfo(meminfo);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(DeviceInfo::SystemMemoryMB(), *expected);
    EXPECT_GT(DeviceInfo::SystemMemoryMB(), 0);
}

TEST_F(DeviceInfoTest, EveryAnswerCanBeOverridden) {
    DeviceInfo::OverrideDeviceName("Pixel Test");
    DeviceInfo::OverrideCountryCode("JP");
    DeviceInfo::OverrideAppVersion("2.3.4");
    DeviceInfo::OverrideOperatingSystem("Android OS 13 / API-33");
    DeviceInfo::OverrideSystemMemoryMB(1800);
    DeviceInfo::OverrideMaxTextureSize(4096);
    EXPECT_EQ(DeviceInfo::DeviceName(), "Pixel Test");
    EXPECT_EQ(DeviceInfo::CountryCode(), "JP");
    EXPECT_EQ(DeviceInfo::AppVersion(), "2.3.4");
    EXPECT_EQ(DeviceInfo::OperatingSystem(), "Android OS 13 / API-33");
    EXPECT_EQ(DeviceInfo::SystemMemoryMB(), 1800);
    EXPECT_EQ(DeviceInfo::MaxTextureSize(), 4096);

    DeviceInfo::OverrideCountryCode(std::nullopt);
    EXPECT_EQ(DeviceInfo::CountryCode(), std::nullopt) << "a device that knows no country";

    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::MaxTextureSize(), 8192);
    EXPECT_NE(DeviceInfo::DeviceName(), "Pixel Test");
}

TEST_F(DeviceInfoTest, CountryComesFromTheLocaleTerritory) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"en_US.UTF-8", "US"}, {"de_AT@euro", "AT"},   {"pt_br", "BR"},       {"sr_RS.UTF-8@latin", "RS"},
        {"ja_JP", "JP"},       {"C", std::nullopt},    {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt},
        {"en", std::nullopt},  {"en_USA", std::nullopt}, {"en_1X", std::nullopt}, {"", std::nullopt},
    };
    for (auto& [locale, code] : cases) EXPECT_EQ(DeviceInfo::CountryFromLocale(locale), code) << locale;
}

TEST_F(DeviceInfoTest, MemoryIsReadFromMeminfo) {
    const std::vector<std::pair<const char*, std::optional<int32_t>>> cases = {
        {"MemTotal:       16302524 kB\nMemFree:  100 kB\n", 15920},
        {"MemFree: 5 kB\nMemTotal: 2048 kB", 2},
        {"MemTotal: 1023 kB\n", 0},
        {"MemTotal: 99999999999999 kB\n", INT32_MAX},
        {"MemFree: 5 kB\n", std::nullopt},
        {"MemTotal: lots\n", std::nullopt},
        {"MemTotal: 2048 MB\n", std::nullopt},
        {"MemTotal:\n", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& [text, mb] : cases) EXPECT_EQ(DeviceInfo::MemoryMBFromMeminfo(text), mb) << text;
}

}  // namespace
