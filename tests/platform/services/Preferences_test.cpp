/*
 * Checks a key-value store that lives in memory and is backed by one text file in the persistent
 * data folder. Setters and deletions change memory, Save writes the file, and Reload forgets what
 * is in memory so that the next access reads the file again. The store is static, so the fixture
 * points it at a temporary folder and reloads around each test. Most checks follow the pattern
 * set, Save, Reload, get, which proves that a value came from disk.
 */
#include "platform/services/Preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "support/TestSupport.h"

namespace {

using platform::Preferences;

class PreferencesTest : public ::testing::Test {
protected:
    // The folder has to be set before the store is first used, because the file is read from
    // whatever folder is current at that moment.
    void SetUp() override {
        platform::Paths::SetPersistentDataPath(dir.path().string());
        Preferences::Reload();
    }
    void TearDown() override {
        // A fault hook left by a test that stopped early would make later saves fail.
        platform::Files::SetFaultHook({});
        Preferences::Reload();
        platform::Paths::Reset();
    }
    std::filesystem::path file() const { return dir.path() / "preferences"; }

    testsupport::TempDir dir;
};

TEST_F(PreferencesTest, LivesInThePersistentDataFolder) {
    EXPECT_EQ(Preferences::FilePath(), file().string());
}

TEST_F(PreferencesTest, AwkwardKeysAndValuesSurviveAReloadFromDisk) {
    // The explicit length keeps the NUL and the b after it; without it the string would end at the
    // a.
    const std::string nul("a\0b", 3);
    // The file separates fields with spaces, entries with line breaks, and escapes with a percent
    // sign. These texts contain those very characters, in keys as well as values, along with empty
    // strings, a NUL and bytes that are not valid UTF-8.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"uuid", "0f8fad5bd9cb469fa16570867728950e"},
        {"", "empty key"},
        {"empty value", ""},
        {"spaces and %41 percent", "line one\nline two\r\n\ttabbed"},
        {"nul" + nul, nul},
        {"acht_42_main", "Grüße, 日本語"},
        {"bad utf8", "\xff\xfe\xc3"},
        {"long", std::string(100000, 'x')},
    };
    for (auto& [k, v] : texts) Preferences::SetString(k, v);
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"ep_count", -1}, {"ann_7", 1}, {"min", INT32_MIN}, {"max", INT32_MAX}, {"zero", 0}};
    for (auto& [k, v] : ints) Preferences::SetInt(k, v);
    const float denormal = std::numeric_limits<float>::denorm_min();
    // Values such as 0.1f and a third have no short exact decimal form, so they come back equal
    // only if enough digits are written. NaN is kept out of the list because it never equals
    // itself.
    const std::vector<std::pair<std::string, float>> floats = {
        {"volume", 0.1f},     {"third", 1.0f / 3.0f}, {"big", std::numeric_limits<float>::max()},
        {"tiny", denormal},   {"neg zero", -0.0f},    {"inf", INFINITY},
        {"-inf", -INFINITY}};
    for (auto& [k, v] : floats) Preferences::SetFloat(k, v);
    Preferences::SetFloat("nan", NAN);
    ASSERT_TRUE(Preferences::Save());

    Preferences::Reload();
    // The defaults passed here and below differ from the stored values, so a lost key cannot pass
    // for a stored one.
    for (auto& [k, v] : texts) EXPECT_EQ(Preferences::GetString(k, "default"), v) << k;
    for (auto& [k, v] : ints) EXPECT_EQ(Preferences::GetInt(k, 12345), v) << k;
    for (auto& [k, v] : floats) {
        float got = Preferences::GetFloat(k, 12345.0f);
        EXPECT_EQ(got, v) << k;
        // -0.0f equals 0.0f, so the comparison above would not notice a lost sign.
        EXPECT_EQ(std::signbit(got), std::signbit(v)) << k;
    }
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("nan", 1.0f)));
}

TEST_F(PreferencesTest, ValuesKeepTheirKind) {
    Preferences::SetInt("count", 3);
    Preferences::SetFloat("volume", 0.5f);
    Preferences::SetString("name", "7");
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();

    // Asking for another kind gives the default, with no conversion: the integer 3 is not read as
    // 3.0, and the text "7" is not read as 7.
    EXPECT_EQ(Preferences::GetFloat("count", -2.0f), -2.0f);
    EXPECT_EQ(Preferences::GetString("count", "none"), "none");
    EXPECT_EQ(Preferences::GetInt("volume", -2), -2);
    EXPECT_EQ(Preferences::GetInt("name", -2), -2);
    EXPECT_EQ(Preferences::KindOf("count"), Preferences::Kind::Int);
    EXPECT_EQ(Preferences::KindOf("volume"), Preferences::Kind::Float);
    EXPECT_EQ(Preferences::KindOf("name"), Preferences::Kind::Text);
    EXPECT_EQ(Preferences::KindOf("missing"), std::nullopt);

    // Setting a key of another kind replaces value and kind.
    Preferences::SetString("count", "three");
    EXPECT_EQ(Preferences::GetInt("count", -2), -2);
    EXPECT_EQ(Preferences::GetString("count"), "three");
}

TEST_F(PreferencesTest, MissingKeysGiveTheDefault) {
    EXPECT_FALSE(Preferences::HasKey("ann_3"));
    EXPECT_EQ(Preferences::GetInt("ann_3", -1), -1);
    EXPECT_EQ(Preferences::GetFloat("x", 2.5f), 2.5f);
    EXPECT_EQ(Preferences::GetString("uuid"), "");
    EXPECT_EQ(Preferences::GetString("uuid", "d"), "d");
}

TEST_F(PreferencesTest, OnlySaveWritesTheFile) {
    Preferences::GetInt("anything", 0);
    EXPECT_FALSE(std::filesystem::exists(file())) << "reading must not create the file";

    Preferences::SetInt("jackpot.mute", 1);
    EXPECT_FALSE(std::filesystem::exists(file()));
    // The file still does not exist at this point, so the store comes back empty.
    Preferences::Reload();  // unsaved changes are gone
    EXPECT_FALSE(Preferences::HasKey("jackpot.mute"));

    Preferences::SetInt("jackpot.mute", 1);
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("jackpot.mute", 0);
    // Memory held 0 and the file 1, and the saved 1 comes back.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("jackpot.mute"), 1);
}

TEST_F(PreferencesTest, DeletionsArePersisted) {
    Preferences::SetString("uuid", "u");
    Preferences::SetString("guid", "g");
    Preferences::SetInt("lreid", 4);
    ASSERT_TRUE(Preferences::Save());

    Preferences::DeleteKey("guid");
    // Deleting a key that does not exist has no effect and does not make the next save fail.
    Preferences::DeleteKey("not there");
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_TRUE(Preferences::HasKey("uuid"));
    EXPECT_FALSE(Preferences::HasKey("guid"));

    Preferences::DeleteAll();
    // The deletion shows in memory at once; the file follows with the save below.
    EXPECT_FALSE(Preferences::HasKey("uuid"));
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("uuid"));
    EXPECT_FALSE(Preferences::HasKey("lreid"));
}

TEST_F(PreferencesTest, FileIsReadableByTheUserOnly) {
    Preferences::SetString("guid", "secret");
    ASSERT_TRUE(Preferences::Save());
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The mask leaves only the permission bits; st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PreferencesTest, ACorruptFileIsReportedAndKeptUntilTheNextSave) {
    // A whole file is a header with the version, one line per entry made of kind, key and value,
    // and a closing end line. The end line is what reveals a file cut off at a line break, where
    // all remaining lines look valid.
    const std::string good = "storyplayer-preferences 1\ni a 1\nend\n";
    // Several cases hold a valid entry for a next to the damage, and 2147483648 is one more than
    // the largest int32_t. A file is refused as a whole, so a must be absent in each case.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"binary junk", std::string("\x00\xff\x13\x37garbage", 10)},
        {"other version", "storyplayer-preferences 2\ni a 1\nend\n"},
        {"cut off before the end line", "storyplayer-preferences 1\ni a 1\n"},
        {"cut off inside a line", "storyplayer-preferences 1\ni a 1\nen"},
        {"text after the end", good + "i b 2\n"},
        {"unknown kind", "storyplayer-preferences 1\nx a 1\nend\n"},
        {"int out of range", "storyplayer-preferences 1\ni a 2147483648\nend\n"},
        {"int with junk", "storyplayer-preferences 1\ni a 12abc\nend\n"},
        {"float with junk", "storyplayer-preferences 1\nf a 1.5x\nend\n"},
        {"empty number", "storyplayer-preferences 1\ni a \nend\n"},
        {"bad escape", "storyplayer-preferences 1\ns a %G1\nend\n"},
        {"escape cut short", "storyplayer-preferences 1\ns a %4\nend\n"},
        {"too many fields", "storyplayer-preferences 1\ns a b c\nend\n"},
        {"too few fields", "storyplayer-preferences 1\ns a\nend\n"},
    };
    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::error_code ec;
        // Clears the copy left by the previous case, which could otherwise satisfy the check
        // below. The error code overload keeps the first round, where there is none, from
        // throwing.
        std::filesystem::remove(dir.path() / "preferences.corrupt", ec);
        testsupport::WriteFile(file(), bytes);
        // Only drops the memory. The file is read by the HasKey call below, which is why a log
        // capture created after this line still sees the error.
        Preferences::Reload();
        platform::Log::SetQuiet(true);
        platform::LogCapture log;
        EXPECT_FALSE(Preferences::HasKey("a"));
        platform::Log::SetQuiet(false);
        ASSERT_EQ(log.Lines(platform::LogLevel::Error).size(), 1u);
        EXPECT_TRUE(log.Contains(file().string()));

        // Using the store does not touch the file.
        Preferences::SetInt("b", 2);
        EXPECT_EQ(Preferences::GetInt("b"), 2);
        EXPECT_EQ(testsupport::ReadFile(file()), bytes);

        // Saving keeps the unreadable file aside, byte for byte.
        platform::Log::SetQuiet(true);
        EXPECT_TRUE(Preferences::Save());
        platform::Log::SetQuiet(false);
        EXPECT_EQ(testsupport::ReadFile(dir.path() / "preferences.corrupt"), bytes);
        // The new file holds only what was set after the failed read, so b is there and a is not.
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetInt("b"), 2);
        EXPECT_FALSE(Preferences::HasKey("a"));
    }
}

TEST_F(PreferencesTest, ACorruptFileIsKeptEvenWhenNothingChanged) {
    testsupport::WriteFile(file(), "not preferences");
    platform::Log::SetQuiet(true);
    EXPECT_FALSE(Preferences::HasKey("x"));
    // No key was set, yet the save must still move the unreadable file aside and write a valid
    // one; otherwise each later start would report the same error.
    EXPECT_TRUE(Preferences::Save());
    platform::Log::SetQuiet(false);
    EXPECT_EQ(testsupport::ReadFile(dir.path() / "preferences.corrupt"), "not preferences");
    Preferences::Reload();
    platform::LogCapture log;
    EXPECT_FALSE(Preferences::HasKey("x"));
    EXPECT_TRUE(log.Lines(platform::LogLevel::Error).empty()) << "the new file reads back cleanly";
}

TEST_F(PreferencesTest, AFailedSaveIsReportedAndLosesNothing) {
    Preferences::SetInt("ep_count", 5);
    ASSERT_TRUE(Preferences::Save());

    // A crash between writing the temporary file and the rename leaves the old file whole.
    Preferences::SetInt("ep_count", 6);
    // Returning true makes the write fail at the named step, here after the temporary file is
    // written and before it takes the real name.
    platform::Files::SetFaultHook([](std::string_view step, const std::string&) { return step == "temp-written"; });
    platform::Log::SetQuiet(true);
    platform::LogCapture log;
    EXPECT_FALSE(Preferences::Save());
    platform::Log::SetQuiet(false);
    EXPECT_TRUE(log.Contains("cannot write"));
    EXPECT_EQ(Preferences::GetInt("ep_count"), 6) << "the value stays in memory";

    // The next save tries again.
    platform::Files::SetFaultHook({});
    // Nothing is set again before this call, so a failed save must leave the change marked as
    // still to be written.
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("ep_count"), 6);
}

TEST_F(PreferencesTest, ReloadFollowsTheCurrentDataFolder) {
    Preferences::SetString("uuid", "first");
    ASSERT_TRUE(Preferences::Save());

    testsupport::TempDir other;
    platform::Paths::SetPersistentDataPath(other.path().string());
    // Drops the values of the first folder, so that the new folder's lack of a file shows as a
    // missing key.
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("uuid"));

    platform::Paths::SetPersistentDataPath(dir.path().string());
    // The first folder's file was not touched while the other one was current.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("uuid"), "first");
}

}  // namespace
