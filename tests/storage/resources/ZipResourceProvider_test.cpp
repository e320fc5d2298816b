/*
 * Runs a zip-backed resource provider against one archive that a Python script builds before the
 * first test. The script prints what the readable entries hold as JSON, which is the expected
 * content for the round-trip test. Tests load entries by handing a provider to the Load helper,
 * while List and ResolvePath work on the static ResourceProvider::provider, which a test must
 * assign first. Failures are judged by two things together: an empty optional from the load and
 * the lines caught by the log capture.
 */
#include "storage/resources/ZipResourceProvider.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "support/TestSupport.h"

namespace player {
namespace {

using platform::Bytes;

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes FromHex(const std::string& hex) {
    Bytes out;
    // Two digits make one byte, so "1f0" gives the single byte 0x1f: a trailing odd digit is
    // dropped. std::stoi throws if a pair does not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The content the peer writes as big.bin.
Bytes BigContent() {
    Bytes out(1 << 20);
    // Must stay byte for byte the same as the formula in the peer script. Index 1000 gives 7000 +
    // 1 = 7001, and its low eight bits are 89. The i / 1000 term shifts the pattern, which would
    // otherwise repeat every 256 bytes.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(((i * 7) + (i / 1000)) & 0xFF);
    return out;
}

// One archive for the whole suite, written by Python's zipfile (see zip_peer.py for what it holds).
class ZipResourceProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir();
        archive = (dir->path() / "story.zip").string();
        auto script = (testsupport::SourceDir() / "tests/storage/resources/zip_peer.py").string();
        auto result = testsupport::Run({testsupport::kPython, script, archive});
        // A failed script ends the set-up here and its output becomes the message; readable then
        // stays null, which the delete in TearDownTestSuite accepts.
        ASSERT_EQ(result.exitCode, 0) << result.out;
        readable = new nlohmann::json(nlohmann::json::parse(result.out));
    }
    static void TearDownTestSuite() {
        delete readable;
        delete dir;
    }
    void SetUp() override { platform::Log::SetQuiet(true); }
    void TearDown() override {
        // The provider that tests assign is static and would outlive the fixture, so it is reset
        // before the next test can see it.
        ResourceProvider::Reset();
        platform::Log::SetQuiet(false);
    }

    static std::optional<Bytes> Load(const std::shared_ptr<ResourceProvider>& provider, const std::string& name) {
        int calls = 0;
        std::optional<Bytes> out;
        // The callback writes to locals by reference, so it has to run before LoadData returns.
        // The count below checks that it ran exactly once, for missing entries too.
        ResourceProvider::LoadData(provider, name, ResourceProvider::DataCallback([&](std::optional<Bytes> data) {
            ++calls;
            out = std::move(data);
        }));
        EXPECT_EQ(calls, 1) << name;  // inside the call
        return out;
    }
    static std::vector<std::string> List(const std::string& subPath, bool fullPaths = false) {
        std::optional<std::vector<std::string>> out;
        EXPECT_TRUE(ResourceProvider::List(subPath, [&](auto paths) { out = std::move(paths); }, fullPaths));
        // The placeholder marks a callback that never handed over a list, so that case cannot pass
        // for an empty listing.
        return out.value_or(std::vector<std::string>{"<nothing>"});
    }

    static testsupport::TempDir* dir;
    static std::string archive;
    static nlohmann::json* readable;
    platform::LogCapture log;
};

testsupport::TempDir* ZipResourceProviderTest::dir = nullptr;
std::string ZipResourceProviderTest::archive;
nlohmann::json* ZipResourceProviderTest::readable = nullptr;

TEST_F(ZipResourceProviderTest, ServesEveryEntryAsItWasWritten) {
    auto provider = std::make_shared<ZipResourceProvider>(archive);
    ASSERT_TRUE(provider->IsOpen());
    // Without a minimum count, an empty JSON object would let the loop below pass without checking
    // anything.
    ASSERT_GE(readable->size(), 8u);
    for (const auto& [name, hex] : readable->items()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Load(provider, name), FromHex(hex.get<std::string>()));
    }
    EXPECT_EQ(Load(provider, "big.bin"), BigContent());
    EXPECT_EQ(Load(provider, "bz.txt")->size(), 1100u);  // bzip2
}

TEST_F(ZipResourceProviderTest, MatchesNamesWithoutRegardToCase) {
    auto provider = std::make_shared<ZipResourceProvider>(archive);
    EXPECT_EQ(Load(provider, "Music/Theme.OGG"), Load(provider, "music/theme.ogg"));
    EXPECT_EQ(Load(provider, "README.txt"), B("hello zip"));
    EXPECT_EQ(Load(provider, "\u00fcN\u00cfC\u00d6D\u00c9/\u00e4.TXT"), B("umlaut"));
    EXPECT_EQ(Load(provider, "\u97f3\u697d/\u30c6\u30fc\u30de.txt"), B("\u66f2"));
    // Of names equal but for case, and of names written twice, the first in the archive is served.
    EXPECT_EQ(Load(provider, "dup.txt"), B("first"));
    EXPECT_EQ(Load(provider, "DUP.TXT"), B("first"));
}

TEST_F(ZipResourceProviderTest, DirectoriesAndUnknownNamesAreMissing) {
    auto provider = std::make_shared<ZipResourceProvider>(archive);
    // A directory is missing with or without its slash, and a backslash in a requested name does
    // not stand in for a slash.
    for (const char* name : {"music/", "music", "nope.txt", "music\\theme.ogg", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Load(provider, name).has_value());
    }
    // Starts with a value so that the last check proves ResolvePath clears it when it returns
    // false.
    std::optional<std::string> location = "stale";
    ResourceProvider::provider = provider;
    EXPECT_FALSE(ResourceProvider::ResolvePath("music/theme.ogg", location));
    EXPECT_FALSE(location.has_value());
}

TEST_F(ZipResourceProviderTest, EntriesThatWouldLeaveTheRootAreLeftOut) {
    auto provider = std::make_shared<ZipResourceProvider>(archive);
    ResourceProvider::provider = provider;
    // Backslashes count as separators in this check: sub goes one level down, the first .. returns
    // to the root and the second leaves it.
    for (const char* name : {"../x", "/abs.txt", "sub\\..\\..\\y"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(log.HasLine(std::string("Skipped zip entry outside the archive root: ") + name));
        EXPECT_FALSE(Load(provider, name).has_value());
        auto all = List("");
        EXPECT_EQ(std::find(all.begin(), all.end(), name), all.end());
    }
}

TEST_F(ZipResourceProviderTest, DamagedEntriesAreMissingWithAnError) {
    auto provider = std::make_shared<ZipResourceProvider>(archive);
    for (const char* name : {"corrupt.bin", "stored_corrupt.bin", "liar.bin"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so the message found below comes from this load and not from an
        // earlier one.
        log.Clear();
        EXPECT_FALSE(Load(provider, name).has_value());
        EXPECT_TRUE(log.Contains(std::string("Unable to read zip entry ") + name + " error: "));
    }
    // The size that the data cannot hold is refused before anything is allocated for it.
    log.Clear();
    Load(provider, "liar.bin");
    EXPECT_TRUE(log.Contains("does not fit its compressed data"));
    // The rest of the archive is still served.
    EXPECT_EQ(Load(provider, "readme.txt"), B("hello zip"));
}

TEST_F(ZipResourceProviderTest, ListsByLowerCasedPrefixInArchiveOrder) {
    ResourceProvider::provider = std::make_shared<ZipResourceProvider>(archive);
    // The prefix is matched without regard to case and cut off: "Music/" turns music/theme.ogg
    // into theme.ogg. With full paths it is put back in the caller's spelling, hence the capital
    // M.
    EXPECT_EQ(List("Music/"), (std::vector<std::string>{"theme.ogg", "b/c.ogg"}));
    EXPECT_EQ(List("Music/", true), (std::vector<std::string>{"Music/theme.ogg", "Music/b/c.ogg"}));
    // A repeated name is listed once, at its first place. Damaged entries are listed as well,
    // since their damage only shows when they are loaded.
    EXPECT_EQ(List(""), (std::vector<std::string>{"music/theme.ogg", "music/b/c.ogg", "readme.txt",
                                                  "\u97f3\u697d/\u30c6\u30fc\u30de.txt",
                                                  "\u00fcn\u00efc\u00f6d\u00e9/\u00e4.txt", "dup.txt", "corrupt.bin",
                                                  "stored_corrupt.bin", "bz.txt", "empty.txt", "big.bin",
                                                  "liar.bin"}));
}

TEST_F(ZipResourceProviderTest, StreamAndBytesFormsServeTheSame) {
    auto bytes = B(testsupport::ReadFile(archive));
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    std::shared_ptr<ResourceProvider> fromStream = std::make_shared<ZipResourceProvider>(stream);
    std::shared_ptr<ResourceProvider> fromBytes = std::make_shared<ZipResourceProvider>(bytes);
    // Comparing optionals tells a missing entry from an empty one, so corrupt.bin has to fail in
    // all three forms and empty.txt has to give the same result in each.
    for (const char* name : {"Music/Theme.OGG", "dup.txt", "big.bin", "empty.txt", "corrupt.bin"}) {
        SCOPED_TRACE(name);
        auto expected = Load(std::make_shared<ZipResourceProvider>(archive), name);
        EXPECT_EQ(Load(fromStream, name), expected);
        EXPECT_EQ(Load(fromBytes, name), expected);
    }
}

TEST_F(ZipResourceProviderTest, AnArchiveThatCannotBeReadServesNothing) {
    auto notZip = (dir->path() / "not.zip").string();
    testsupport::WriteFile(notZip, "this is not a zip archive at all, just some text");
    auto missing = (dir->path() / "missing.zip").string();
    // Begins with the signature of a zip local file header but has no central directory, so the
    // signature alone must not be enough to open it.
    std::istringstream garbage("PK\x03\x04 garbage");

    auto fromFile = std::make_shared<ZipResourceProvider>(notZip);
    EXPECT_TRUE(log.HasLine("Unable to read zip file " + notZip + " error: Not a zip archive"));
    auto fromMissing = std::make_shared<ZipResourceProvider>(missing);
    // Only the start of the message is checked here, not the reason given for the missing file.
    EXPECT_TRUE(log.Contains("Unable to read zip file " + missing + " error: "));
    auto fromStream = std::make_shared<ZipResourceProvider>(garbage);
    EXPECT_TRUE(log.HasLine("Unable to read zip, error: Not a zip archive"));
    auto fromNothing = std::make_shared<ZipResourceProvider>(Bytes{});
    auto emptyFile = (dir->path() / "empty.zip").string();
    testsupport::WriteFile(emptyFile, "");
    auto fromEmptyFile = std::make_shared<ZipResourceProvider>(emptyFile);
    EXPECT_TRUE(log.HasLine("Unable to read zip file " + emptyFile + " error: Not a zip archive"));

    for (const auto& provider : {fromFile, fromMissing, fromStream, fromNothing, fromEmptyFile}) {
        EXPECT_FALSE(provider->IsOpen());
        EXPECT_FALSE(Load(provider, "a.txt").has_value());
        ResourceProvider::provider = provider;
        // A provider that failed to open still answers with an empty list; the "<nothing>"
        // placeholder would fail this comparison.
        EXPECT_EQ(List(""), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace player
