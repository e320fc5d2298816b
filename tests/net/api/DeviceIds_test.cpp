/*
 * Runs the device identifier functions and the local store against a data folder inside a
 * temporary directory, so the tests can check the bytes and file modes that land on disk. The
 * fixture redirects the data path first, then reloads the preferences and seeds the GUID source,
 * and undoes this after each test. Checks of stored values go through a reload, which keeps a
 * value held in memory from passing as a saved one.
 */
#include "net/api/DeviceIds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>


#include "platform/services/Files.h"
#include "platform/services/Guid.h"
#include "platform/services/Preferences.h"
#include "storage/LocalStorage.h"
#include "support/TestSupport.h"
#include "util/Md5.h"

namespace {

using player::DeviceIds;
using platform::Preferences;

class DeviceIdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Paths::SetPersistentDataPath((dir.path() / "data").string());
        Preferences::Reload();
        platform::Guid::SetSource(platform::Guid::SeededSource(7));
    }
    void TearDown() override {
        Preferences::Reload();
        platform::Guid::Reset();
        platform::Paths::Reset();
    }
    // The preference file as it is on disk, read afresh.
    std::string StoredText(const char* key) {
        Preferences::Reload();
        return Preferences::GetString(key);
    }
    static int Mode(const std::filesystem::path& p) {
        // Zeroed so that a failed stat, which EXPECT_EQ reports without stopping, yields mode 0
        // and not stack garbage.
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
        return st.st_mode & 0777;
    }
    // Being a member, it is built before SetUp and destroyed after TearDown, so the path is valid
    // in both.
    testsupport::TempDir dir;
};

TEST_F(DeviceIdsTest, IdentifiersAreMadeOnceStoredAtOnceAndNeverByTheGetters) {
    EXPECT_EQ(DeviceIds::GetUuid(), "");
    EXPECT_EQ(DeviceIds::GetGuid(), "");
    EXPECT_FALSE(platform::Files::Exists(Preferences::FilePath())) << "the plain getters write nothing";

    std::string uuid = DeviceIds::GetOrCreateUuid();
    EXPECT_EQ(uuid.size(), 32u);
    EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef"), std::string::npos) << uuid;
    // Without dashes the version digit follows 8 + 4 hex digits, which puts it at index 12.
    EXPECT_EQ(uuid[12], '4') << "a version-4 GUID";
    EXPECT_EQ(StoredText("uuid"), uuid) << "saved to disk at once";
    auto written = platform::Files::ReadAll(Preferences::FilePath());
    // StoredText has just reloaded the preferences, so this call has to find the uuid as loaded
    // from the file.
    EXPECT_EQ(DeviceIds::GetOrCreateUuid(), uuid);
    EXPECT_EQ(platform::Files::ReadAll(Preferences::FilePath()), written) << "the second call writes nothing";

    std::string guid = DeviceIds::GetOrCreateGuid();
    EXPECT_NE(guid, uuid) << "made independently";
    EXPECT_EQ(DeviceIds::GetGuid(), guid);
    EXPECT_EQ(StoredText("guid"), guid);
}

TEST_F(DeviceIdsTest, AnExistingValueOfAnyFormIsKeptAndAnEmptyOneIsReplaced) {
    Preferences::SetString("uuid", "not-hex at all");
    Preferences::SetString("guid", "");
    EXPECT_EQ(DeviceIds::GetOrCreateUuid(), "not-hex at all");
    EXPECT_EQ(DeviceIds::GetOrCreateGuid().size(), 32u);
}

TEST_F(DeviceIdsTest, HashesAreMd5OfTheUtf8Bytes) {
    EXPECT_EQ(DeviceIds::GetHashString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DeviceIds::GetHash("abc"), player::Md5("abc"));
    std::string debug = DeviceIds::GetOrCreateDebugUUID("com.example.story");
    // GetUuid creates nothing itself, so a 32-character answer here proves that the debug call
    // above stored one.
    EXPECT_EQ(DeviceIds::GetUuid().size(), 32u) << "the uuid is made when missing";
    EXPECT_EQ(debug, player::Md5Hex(DeviceIds::GetUuid() + "com.example.story"));
}

TEST_F(DeviceIdsTest, TheStoreOfIdentifiersAndSavesIsReadableByTheUserOnly) {
    DeviceIds::GetOrCreateGuid();
    EXPECT_EQ(Mode(Preferences::FilePath()), 0600);
    EXPECT_EQ(Mode(dir.path() / "data"), 0700);
    ASSERT_TRUE(player::LocalStorage::WriteText("anl.dat", "x"));
    EXPECT_EQ(Mode(player::LocalStorage::FullPath("anl.dat")), 0600);
    EXPECT_EQ(Mode(player::LocalStorage::Folder()), 0700);
    // The second write to the same name gives the store an earlier text to keep, "x", before the
    // .backup file is checked.
    ASSERT_TRUE(player::LocalStorage::WriteText("anl.dat", "y"));
    EXPECT_EQ(Mode(player::LocalStorage::FullPath("anl.dat") + ".backup"), 0600) << "the kept copy too";
    // Files elsewhere keep the usual mode.
    ASSERT_TRUE(platform::Files::WriteText((dir.path() / "frame.txt").string(), "z"));
    // The expected mode depends on the process umask: 022 leaves 0644, 077 leaves 0600. umask
    // can't be read without setting it, hence the swap to 0 and straight back.
    EXPECT_EQ(Mode(dir.path() / "frame.txt"), 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
}

}  // namespace
