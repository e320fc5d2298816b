/*
 * Checks what DeviceInfo reports about the host, how overrides replace those answers, and the two
 * parsers behind the country and the memory size. The parsers are given plain text, so their
 * tables hold on any machine. Overrides last for the whole process until Reset, which the fixture
 * calls after each test. The locale test changes environment variables instead and restores them
 * itself.
 */
#include "platform/services/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

    // The expected figure comes from the same file through the same parser, so this holds whatever
    // the host's memory; the parser's own arithmetic is checked in its table further down.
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

    // Passing nullopt does not lift the override: "no country" becomes the answer, even where the
    // host's locale names one.
    DeviceInfo::OverrideCountryCode(std::nullopt);
    EXPECT_EQ(DeviceInfo::CountryCode(), std::nullopt) << "a device that knows no country";

    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::MaxTextureSize(), 8192);
    EXPECT_NE(DeviceInfo::DeviceName(), "Pixel Test");
}

TEST_F(DeviceInfoTest, CountryComesFromTheLocaleTerritory) {
    // A territory is exactly two letters after the underscore, ending at a dot, an @ or the end of
    // the text, and it is given in capitals: "pt_br" becomes "BR". "en_USA" is too long and
    // "en_1X" holds a digit, so neither gives a country.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"en_US.UTF-8", "US"}, {"de_AT@euro", "AT"},   {"pt_br", "BR"},       {"sr_RS.UTF-8@latin", "RS"},
        {"ja_JP", "JP"},       {"C", std::nullopt},    {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt},
        {"en", std::nullopt},  {"en_USA", std::nullopt}, {"en_1X", std::nullopt}, {"", std::nullopt},
    };
    for (auto& [locale, code] : cases) EXPECT_EQ(DeviceInfo::CountryFromLocale(locale), code) << locale;
}

// The host's country comes from the locale that decides, as the C library picks it; the C locale is the
// United States', so a machine left in it still sends a country with its login.
TEST_F(DeviceInfoTest, TheHostsCountryIsThatOfItsLocaleAndTheCLocaleIsTheUnitedStates) {
    // LC_ALL decides before LC_MESSAGES, and that before LANG: with all three set, "pt_BR" gives
    // "BR". C, POSIX or nothing set means "US", but "en" is a real locale without a territory and
    // gives no country.
    struct Case {
        std::optional<std::string> all, messages, lang;
        std::optional<std::string> country;
    } cases[] = {
        {std::nullopt, std::nullopt, "de_AT.UTF-8", "AT"},
        {std::nullopt, "ja_JP.UTF-8", "de_AT.UTF-8", "JP"},
        {"pt_BR", "ja_JP.UTF-8", "de_AT.UTF-8", "BR"},
        {std::nullopt, std::nullopt, "C.UTF-8", "US"},
        {std::nullopt, std::nullopt, "C", "US"},
        {"POSIX", std::nullopt, "de_AT.UTF-8", "US"},
        {std::nullopt, std::nullopt, std::nullopt, "US"},
        {std::nullopt, std::nullopt, "en", std::nullopt},
        {std::nullopt, "", "fr_FR", "FR"},  // an empty value is no value
    };
    // The values are copied into strings because later setenv calls may invalidate what getenv
    // returned. A variable that was unset is kept as nullopt, so that it is unset again and not
    // left empty.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    auto set = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        // The environment changes between rows, so the answer has to be worked out anew on each
        // call.
        EXPECT_EQ(DeviceInfo::CountryCode(), c.country)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " " << c.lang.value_or("-");
    }
    // The rows use EXPECT, not ASSERT, so a failing one still lets the test get here and restore
    // the environment.
    for (auto& [name, value] : saved) set(name, value);
}

TEST_F(DeviceInfoTest, MemoryIsReadFromMeminfo) {
    // Kilobytes are divided by 1024 and rounded down: 16302524 gives 15920, and 1023 gives 0. A
    // result too large for 32 bits is held at INT32_MAX. MemTotal may stand on any line, but it
    // needs a number and the unit kB.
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
