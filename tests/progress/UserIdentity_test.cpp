// The installation identifiers with their "ug" backup, and the games-service sign-in over the fake.

#include <gtest/gtest.h>

#include "data/UG.h"
#include "net/api/DeviceIds.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/Files.h"
#include "platform/services/GamesService.h"
#include "platform/services/Guid.h"
#include "platform/services/Preferences.h"
#include "progress/UserIdentity.h"
#include "storage/LocalStorage.h"
#include "support/TestSupport.h"

namespace {

using namespace player;
using platform::Preferences;

// Each test runs on a data folder of its own, with the preferences reloaded from it, a seeded GUID
// source and a fake games service. What one test stores is therefore not there for the next one.
class UserIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Paths::SetPersistentDataPath(dir.path().string());
        // The reload follows the new path, so that the preferences in use belong to this test's
        // folder and not to the one before.
        Preferences::Reload();
        // The fixed seed makes the generated identifiers the same on each run.
        platform::Guid::SetSource(platform::Guid::SeededSource(11));
        platform::GamesService::SetCurrent(games);
    }
    void TearDown() override {
        platform::GamesService::SetCurrent(nullptr);
        platform::Guid::Reset();
        platform::Paths::Reset();
        // Reloaded after the path is reset, so that values of the temporary folder do not stay in
        // memory.
        Preferences::Reload();
    }
    static std::shared_ptr<UG> Backup() { return LocalStorage::ReadRecord<UG>("ug"); }
    // The fallback text keeps a note that was never set apart from one that was set to an empty
    // text.
    static std::string Gpg() { return platform::CrashMetadata::GetMetadata("gpg").value_or("(none)"); }

    testsupport::TempDir dir;
    std::shared_ptr<platform::FakeGamesService> games = std::make_shared<platform::FakeGamesService>();
};

TEST_F(UserIdentityTest, ACleanDeviceWritesFreshIdentifiersToTheBackup) {
    UserIdentity identity(std::nullopt);
    EXPECT_EQ(identity.uuid.size(), 32u);
    EXPECT_EQ(identity.guid.size(), 32u);
    EXPECT_NE(identity.uuid, identity.guid);
    auto ug = Backup();
    ASSERT_TRUE(ug);
    EXPECT_EQ(ug->u, identity.uuid);
    EXPECT_EQ(ug->g, identity.guid);
    EXPECT_TRUE(games->calls.empty());  // no application id: the service is never activated
}

TEST_F(UserIdentityTest, ClearedPreferencesAreRestoredFromTheBackup) {
    UserIdentity first(std::nullopt);
    Preferences::DeleteAll();
    // Saved as well, so that the cleared state is what a later reload finds.
    Preferences::Save();
    UserIdentity second(std::nullopt);
    EXPECT_EQ(second.uuid, first.uuid);
    EXPECT_EQ(second.guid, first.guid);
    // Drops what is held only in memory: the guid read next shows that the second identity also
    // stored what it restored.
    Preferences::Reload();
    EXPECT_EQ(DeviceIds::GetGuid(), first.guid);
}

TEST_F(UserIdentityTest, ABackupWithAnEmptyPasswordRestoresNothingAndIsNotRewritten) {
    UG broken;
    // The u value has the full 32 characters and g stays empty, so it is the empty g alone that
    // makes the backup unfit.
    broken.u = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(LocalStorage::WriteRecord("ug", broken));
    UserIdentity identity(std::nullopt);
    EXPECT_NE(identity.uuid, broken.u);
    EXPECT_EQ(identity.guid.size(), 32u);
    // The identity now has new values, yet the record still reads as the test wrote it.
    EXPECT_EQ(Backup()->u, broken.u);
    EXPECT_EQ(Backup()->g, "");
}

TEST_F(UserIdentityTest, TheGamesServiceSignInNotesEachStep) {
    using User = platform::GamesService::LocalUser;
    struct Case {
        const char* what;
        std::optional<User> localUser;
        std::optional<std::string> signInThrows;
        bool signInSucceeds;
        std::optional<std::string> signInId;
        std::optional<std::string> account;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"no local user", std::nullopt, std::nullopt, true, "X", std::nullopt, "ln"},
        {"signed in already", User{true, "A1B2C3D4"}, std::nullopt, true, std::nullopt, "A1B2C3D4", "A1B2"},
        {"sign-in cannot start", User{false, ""}, "no activity", true, "X", std::nullopt, "ex"},
        {"sign-in refused", User{false, ""}, std::nullopt, false, "X", std::nullopt, "an"},
        {"sign-in without an id", User{false, ""}, std::nullopt, true, "", std::nullopt, "an"},
        {"sign-in gives a short id", User{false, ""}, std::nullopt, true, "Q9", "Q9", "Q9"},
    };
    // Construction alone activates the service and notes "pr"; each case below then replaces that
    // note.
    UserIdentity identity("games-app-id");
    EXPECT_EQ(games->calls, (std::vector<std::string>{"activate"}));
    EXPECT_EQ(Gpg(), "pr");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        games->localUser = c.localUser;
        games->signInThrows = c.signInThrows;
        games->signInSucceeds = c.signInSucceeds;
        games->signInId = c.signInId;
        // A start value that no case expects: if the callback did not run, the comparison below
        // would fail even where no account is expected.
        std::optional<std::string> got = "(not called)";
        identity.AuthGamesService([&](std::optional<std::string> id) { got = id; });
        EXPECT_EQ(got, c.account);
        // The note holds at most four characters of the account: "A1B2C3D4" is noted as "A1B2" and
        // the shorter "Q9" whole, while the callback gets the full id.
        EXPECT_EQ(Gpg(), c.note);
    }
    // Without an application id: none at once, nothing noted.
    platform::CrashMetadata::SetMetadata("gpg", "before");
    // An empty application id counts as none, like the std::nullopt of the other tests.
    UserIdentity plain(std::string{});
    std::optional<std::string> got = "(not called)";
    plain.AuthGamesService([&](std::optional<std::string> id) { got = id; });
    EXPECT_FALSE(got);
    EXPECT_EQ(Gpg(), "before");
}

TEST(UserIdentityClamp, CutsToCodePoints) {
    EXPECT_EQ(UserIdentity::ClampStr("", 4), "");
    EXPECT_EQ(UserIdentity::ClampStr("abc", 4), "abc");
    EXPECT_EQ(UserIdentity::ClampStr("abcdef", 4), "abcd");
    // Each of the four kept letters takes two bytes in UTF-8, so the result has 8 bytes; a cut at
    // four bytes would leave "äö".
    EXPECT_EQ(UserIdentity::ClampStr("äöüßx", 4), "äöüß");
}

}  // namespace
