/*
 * Checks that a folder provider serves and lists what lies below its root and refuses paths that
 * lead out of it. The fixture builds a small tree with links and forbidden neighbours, installs
 * the provider in the static ResourceProvider::provider, and the tests go through the static calls
 * LoadData, ResolvePath and List. Refused paths leave a log line, while files that are just absent
 * do not, so the captured log tells the two apart.
 */
#include "storage/resources/LocalFolderProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "support/TestSupport.h"
#include "util/Error.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using testsupport::WriteFile;

// root/ holds a.txt, z.txt, empty.bin, sub/b.txt, sub/deeper/c.txt, a link to a.txt, a link to a file
// outside the root and a link to a folder outside it; secret.txt and outside/ lie next to root/.
class LocalFolderProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        root = dir.path() / "root";
        fs::create_directories(root / "sub" / "deeper");
        fs::create_directories(dir.path() / "outside");
        WriteFile(root / "a.txt", "A");
        WriteFile(root / "z.txt", "Z");
        WriteFile(root / "empty.bin", "");
        WriteFile(root / "sub" / "b.txt", "B");
        WriteFile(root / "sub" / "deeper" / "c.txt", "C");
        WriteFile(dir.path() / "secret.txt", "S");
        WriteFile(dir.path() / "outside" / "secret2.txt", "S2");
        // A relative link target is resolved from the folder that holds the link: this one ends at
        // root/a.txt, the next one at secret.txt beside root.
        fs::create_symlink("a.txt", root / "link_in.txt");
        fs::create_symlink("../secret.txt", root / "link_out.txt");
        fs::create_directory_symlink(dir.path() / "outside", root / "linkdir");
        provider = std::make_shared<LocalFolderProvider>(root.string());
        ResourceProvider::provider = provider;
    }
    void TearDown() override {
        ResourceProvider::Reset();
        // One test redirects the app's data folder into this temporary tree, and that setting must
        // not outlive it.
        platform::Paths::Reset();
        platform::Log::SetQuiet(false);
    }

    // The callback fills locals by reference, so it has to run exactly once before LoadData
    // returns. No value means the load failed; an empty value is a file of zero bytes.
    std::optional<Bytes> Load(const std::string& path) {
        int calls = 0;
        std::optional<Bytes> out;
        ResourceProvider::LoadData(path, ResourceProvider::DataCallback([&](std::optional<Bytes> data) {
            ++calls;
            out = std::move(data);
        }));
        EXPECT_EQ(calls, 1) << path;  // inside the call
        return out;
    }
    // Also expects the listing to be delivered inside the call. If it was not, the check fails and
    // an empty list is returned, so the calling test can go on.
    std::vector<std::string> List(const std::string& subPath, bool fullPaths = false) {
        std::optional<std::vector<std::string>> out;
        EXPECT_TRUE(ResourceProvider::List(subPath, [&](auto paths) { out = std::move(paths); }, fullPaths));
        EXPECT_TRUE(out.has_value());
        return out.value_or(std::vector<std::string>{});
    }

    testsupport::TempDir dir;
    fs::path root;
    std::shared_ptr<LocalFolderProvider> provider;
    platform::LogCapture log;
};

// Lets a loaded result be compared with plain text. A load without a value never equals it, not
// even for "".
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(LocalFolderProviderTest, ServesTheFilesBelowItsRoot) {
    EXPECT_EQ(Load("a.txt"), B("A"));
    EXPECT_EQ(Load("sub/b.txt"), B("B"));
    EXPECT_EQ(Load("sub/deeper/c.txt"), B("C"));
    EXPECT_EQ(Load("./sub//b.txt"), B("B"));
    EXPECT_EQ(Load("link_in.txt"), B("A"));  // a link that stays inside
    // An empty file must be told apart from a missing one: there is a value, and it holds no
    // bytes.
    ASSERT_TRUE(Load("empty.bin").has_value());
    EXPECT_TRUE(Load("empty.bin")->empty());

    std::optional<std::string> location;
    EXPECT_TRUE(ResourceProvider::ResolvePath("sub/b.txt", location));
    EXPECT_EQ(location, (root / "sub" / "b.txt").string());
}

TEST_F(LocalFolderProviderTest, FoldersAndMissingFilesHaveNoLocation) {
    for (const char* path : {"sub", "nope.txt", "sub/nope.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Load(path).has_value());
        // Starts with a value to show that ResolvePath clears it. The return value stays true even
        // when there is no location, so callers must look at location itself.
        std::optional<std::string> location = "stale";
        EXPECT_TRUE(ResourceProvider::ResolvePath(path, location));
        EXPECT_FALSE(location.has_value());
    }
    EXPECT_FALSE(log.Contains("Refused"));
}

TEST_F(LocalFolderProviderTest, RefusesPathsThatLeaveTheRoot) {
    const std::string secret = (dir.path() / "secret.txt").string();
    // Refusal covers the path as written ("..", a backslash as separator, a rooted path, an
    // embedded NUL) and also where links lead: the two link cases look harmless as text but end
    // outside the root. The last string needs its length, 5 + 1 + 17 = 23, because a plain literal
    // would stop at the NUL and become a valid "a.txt".
    const std::string cases[] = {
        "../secret.txt",
        "sub/../../secret.txt",
        "sub/../a.txt",  // ".." is refused even where it would come back inside
        "..\\secret.txt",
        secret,  // rooted
        "link_out.txt",
        "linkdir/secret2.txt",
        std::string("a.txt\0/../../secret.txt", 23),
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        // Each case has to produce its own line, so those of the case before are dropped.
        log.Clear();
        EXPECT_FALSE(Load(path).has_value());
        std::optional<std::string> location = "stale";
        EXPECT_TRUE(ResourceProvider::ResolvePath(path, location));
        EXPECT_FALSE(location.has_value());
        EXPECT_TRUE(log.HasLine("Refused resource path outside the provider's root: " + path));
    }
}

TEST_F(LocalFolderProviderTest, ListsFilesBeforeSubFoldersInNameOrder) {
    // The files of a folder come before its sub-folders, so z.txt precedes sub/b.txt. The link
    // that stays inside is listed like a file, while link_out.txt and linkdir are left out.
    EXPECT_EQ(List(""), (std::vector<std::string>{"a.txt", "empty.bin", "link_in.txt", "z.txt", "sub/b.txt",
                                                  "sub/deeper/c.txt"}));
    EXPECT_EQ(List("sub"), (std::vector<std::string>{"b.txt", "deeper/c.txt"}));
    // By default paths are relative to the folder asked for; with fullPaths they start at the root
    // and can be passed to Load as they are.
    EXPECT_EQ(List("sub", true), (std::vector<std::string>{"sub/b.txt", "sub/deeper/c.txt"}));
}

TEST_F(LocalFolderProviderTest, ListingAFolderThatIsNotThereRaises) {
    // A missing folder, a file, a link out of the root and a path above it all raise the same
    // error, and the callback is never called.
    for (const char* subPath : {"nope", "a.txt", "linkdir", "../outside"}) {
        SCOPED_TRACE(subPath);
        bool called = false;
        EXPECT_THROW(ResourceProvider::List(subPath, [&](auto) { called = true; }), Error);
        EXPECT_FALSE(called);
    }
}

TEST_F(LocalFolderProviderTest, WithoutARootServesTheAppsDataFolder) {
    // The data path is set before the provider is made without a root, so the file is found
    // whether the path is read at construction or at load.
    platform::Paths::SetBuiltinDataPath(root.string());
    ResourceProvider::provider = std::make_shared<LocalFolderProvider>();
    EXPECT_EQ(Load("sub/b.txt"), B("B"));
}

}  // namespace
}  // namespace player
