// The web resource provider against the story server on loopback: the sample story's real files, a cache
// named by hash, checked downloads with their retries, customer keys and the concurrency gate.

#include "storage/resources/WebResourceProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransport.h"
#include "StoryGenerator.h"
#include "storage/resources/CacheCipher.h"
#include "storage/resources/PooledFileBuffer.h"
#include "storage/resources/TextureLoader.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"
#include "support/WebStory.h"
#include "util/Md5.h"

namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using player::PooledFileBuffer;
using player::ResourceProvider;
using player::WebResourceEntry;
using player::WebResourceProvider;
using storyserver::CustomHash;
using storyserver::Fault;
using storyserver::StoryServer;
using testsupport::PumpFramesUntil;

using Progress = std::tuple<int32_t, int32_t, bool, bool>;

// What one load reported: how often its callback ran, and the bytes of the last successful call.
// Empty bytes with one call mean a reported failure.
struct Loaded {
    int calls = 0;
    std::optional<Bytes> bytes;
};

Bytes ReadBytes(const fs::path& path) {
    std::string text = testsupport::ReadFile(path);
    return Bytes(text.begin(), text.end());
}

// Makes the parent folders first, so tests can put files into a cache or seed folder that no
// provider has created yet.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Gives each test its own cache folder and, once Serve has run, a server and its entries. The
// usual order is to serve a story, build a provider from the entries, then load or download while
// frames are pumped.
class WebResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        // The request runner, its limit, the retry count and the free space query are static, so a
        // test may change them freely; they are reset both before and after.
        WebResourceProvider::ResetStatics();
        ResourceProvider::Reset();
        cache = (dir.path() / "cache").string();
    }
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);
        // Some tests use only a hand-made table and never start a server.
        if (server) server->Stop();
        WebResourceProvider::ResetStatics();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }

    void Serve(const fs::path& story) {
        StoryServer::Options options;
        options.storyDir = story.string();
        server = std::make_unique<StoryServer>(options);
        server->Start();
        storyDir = story;
        // Read after the start, since the addresses contain the port the server got.
        entries = testsupport::EntriesOf(*server);
    }
    void ServeSampleStory() { Serve(testsupport::BuildDir() / "sample-story"); }
    // A story of a few files of random bytes, with server.json when given.
    void ServeSmallStory(const std::string& serverJson = "") {
        fs::path story = dir.path() / "story";
        storyserver::GenerateStory(story.string(), 40000, 4, 3);
        // Written before the server is created, so that its settings, such as customer keys, are
        // there when it opens the story.
        if (!serverJson.empty()) testsupport::WriteFile(story / "server.json", serverJson);
        Serve(story);
    }

    std::shared_ptr<WebResourceProvider> Provider(bool allowRemote = true) {
        // Uses the entries as they stand, so a test that wants other sizes, hashes or flags builds
        // its provider from a changed table instead.
        return std::make_shared<WebResourceProvider>(entries, allowRemote, cache);
    }
    const WebResourceEntry& Entry(const std::string& name) const {
        for (const auto& e : entries)
            if (e.name == name) return e;
        // Throwing ends the test with the missing name; a reference to nothing could not be
        // returned.
        throw std::runtime_error("no entry " + name);
    }
    fs::path CacheFile(const WebResourceEntry& e) const {
        // Only for entries whose hash can name a file: for others the name is empty and must not
        // be dereferenced.
        return fs::path(cache) / *WebResourceProvider::CacheFileName(e);
    }
    Bytes Original(const std::string& name) const { return ReadBytes(storyDir / name); }

    // One load through the static operation, pumped until its callback ran.
    Loaded Load(const std::shared_ptr<ResourceProvider>& provider, const std::string& name) {
        // Shared with the callback, so a report that came after this function gave up would still
        // write to living memory.
        auto out = std::make_shared<Loaded>();
        ResourceProvider::LoadData(provider, name,
                                   ResourceProvider::BufferCallback([out](const uint8_t* data, size_t size,
                                                                          std::function<void()> release) {
                                       ++out->calls;
                                       // The buffer is only lent, so its bytes are copied before
                                       // release gives it back. A failed load passes null and adds
                                       // no bytes.
                                       if (data) out->bytes.emplace(data, data + size);
                                       if (release) release();
                                   }));
        EXPECT_TRUE(PumpFramesUntil([&] { return out->calls > 0; }));
        platform::FrameLoop::Step(0.02f);  // a second report would come here
        return *out;
    }

    // Runs a whole download and returns its reports in order, each as kilobytes done, kilobytes in
    // total, disk full, finished.
    std::vector<Progress> DownloadAndWait(WebResourceProvider& provider, const std::vector<std::string>& names,
                                          int32_t preserveMb = 0) {
        auto calls = std::make_shared<std::vector<Progress>>();
        provider.Download(
            names, [calls](int32_t done, int32_t total, bool full, bool finished) {
                calls->emplace_back(done, total, full, finished);
            },
            preserveMb);
        // The fourth value marks the last report. It is awaited instead of a number of reports,
        // because a refused or empty run sends just one.
        EXPECT_TRUE(PumpFramesUntil([&] { return !calls->empty() && std::get<3>(calls->back()); }));
        return *calls;
    }

    // Limits the fault to story files, so other addresses of the server still answer normally.
    void AddFileFault(Fault fault) {
        fault.path = "/files/*";
        server->AddFault(std::move(fault));
    }
    // Counted by hash, so a test can ask about one file however many others were loaded.
    size_t Requests(const WebResourceEntry& e) const { return server->files()->requestCount(e.hash); }

    testsupport::TempDir dir;
    std::string cache;
    fs::path storyDir;
    std::unique_ptr<StoryServer> server;
    std::vector<WebResourceEntry> entries;
};

TEST_F(WebResourceTest, ColdDownloadFillsTheCacheAndANewProviderLoadsItWithoutRequests) {
    ServeSampleStory();
    std::vector<std::string> assets;
    // Keeps names that begin with one of the four folders; rfind with position 0 tests the start
    // of the name only.
    for (const auto& e : entries)
        for (const char* folder : {"images/", "audio/", "chapters/", "scenes/"})
            if (e.name.rfind(folder, 0) == 0) assets.push_back(e.name);
    ASSERT_GE(assets.size(), 8u) << "the sample story's pictures, sounds, chapter and scene";

    auto cold = Provider();
    // Asked before the download, since the size covers only what the cache lacks and falls to 0
    // afterwards.
    const int32_t total = cold->GetDownloadSizeKb(assets);
    auto progress = DownloadAndWait(*cold, assets);
    // One report comes before each file and one at the end. With two files of 3 and 5 KB that
    // would be 0 of 8, 3 of 8 and then 8 of 8 finished.
    ASSERT_EQ(progress.size(), assets.size() + 1);
    int32_t done = 0;
    for (size_t i = 0; i < assets.size(); ++i) {
        EXPECT_EQ(progress[i], Progress(done, total, false, false)) << "before file " << i;
        done += Entry(assets[i]).size;
    }
    EXPECT_EQ(progress.back(), Progress(total, total, false, true));
    for (const auto& name : assets) {
        const auto& e = Entry(name);
        EXPECT_EQ(ReadBytes(CacheFile(e)), Original(name)) << name;
        // The first 32 characters are the MD5 in hex; some files, such as videos, have an
        // extension after it.
        EXPECT_EQ(CacheFile(e).filename().string().substr(0, 32), e.hash);
    }
    EXPECT_EQ(cold->GetDownloadSizeKb(assets), 0);

    // Cleared between the two providers, so that the zero checked further down counts only what
    // the second one asked for.
    server->files()->ResetCounters();
    auto warm = Provider();
    for (const auto& name : assets) {
        auto loaded = Load(warm, name);
        EXPECT_EQ(loaded.calls, 1);
        EXPECT_EQ(loaded.bytes, Original(name)) << name;
    }
    // A picture decodes from the cache as from anywhere.
    std::shared_ptr<platform::Texture2D> sky;
    for (const auto& name : assets)
        if (name.rfind("images/", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".png") {
            // Takes the first PNG among the assets and loads it through the warm provider, given
            // explicitly since no current provider is set here.
            player::TextureLoader::Load(name, [&](auto texture) { sky = texture; }, warm);
            break;
        }
    ASSERT_TRUE(PumpFramesUntil([&] { return sky != nullptr; }));
    EXPECT_GT(sky->width(), 0);
    player::TextureLoader::Release(sky);
    std::vector<Progress> again = DownloadAndWait(*warm, assets);
    // With nothing missing there is no report per file, just a final one with a total of 0.
    EXPECT_EQ(again, std::vector<Progress>({{0, 0, false, true}}));
    EXPECT_EQ(server->files()->requestCount(), 0u) << "everything came from the cache";

    // Leftovers go; every entry's copy and sub-folders stay.
    const auto& first = Entry(assets[0]);
    // Three kinds of stray file: an unfinished download of a known entry, a hash no entry has, and
    // a foreign name that the caller asks to keep.
    testsupport::WriteFile(fs::path(cache) / (first.hash + ".tmp"), "half");
    testsupport::WriteFile(fs::path(cache) / "0123456789abcdef0123456789abcdef", "old");
    testsupport::WriteFile(fs::path(cache) / "kept-by-the-caller", "k");
    fs::create_directories(fs::path(cache) / "folder");
    warm->RemoveStaleFiles(std::set<std::string>{"kept-by-the-caller"});
    EXPECT_FALSE(fs::exists(fs::path(cache) / (first.hash + ".tmp")));
    EXPECT_FALSE(fs::exists(fs::path(cache) / "0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(fs::exists(fs::path(cache) / "kept-by-the-caller"));
    EXPECT_TRUE(fs::is_directory(fs::path(cache) / "folder"));
    for (const auto& name : assets) EXPECT_TRUE(fs::exists(CacheFile(Entry(name)))) << name;
    // Without the list of names to keep, the same foreign file counts as stale.
    warm->RemoveStaleFiles();
    EXPECT_FALSE(fs::exists(fs::path(cache) / "kept-by-the-caller"));
}

TEST_F(WebResourceTest, TheFreeSpaceCheckStopsARunBeforeItStarts) {
    ServeSmallStory();
    auto provider = Provider();
    auto names = testsupport::NamesOf(entries);
    const int32_t total = provider->GetDownloadSizeKb(names);
    std::string asked;
    // Replaces the real disk query. Its answer is in megabytes, and the path it receives must be
    // the cache folder.
    WebResourceProvider::freeSpaceQuery = [&](const std::string& path) -> std::optional<int64_t> {
        asked = path;
        return 0;
    };
    // The run ends with a single report that is full and finished at once, with nothing done,
    // although the total is still given.
    EXPECT_EQ(DownloadAndWait(*provider, names), std::vector<Progress>({{0, total, true, true}}));
    EXPECT_EQ(asked, cache);
    // A full disk is told apart from a free one only by what it answers: 5 MB free, 4 MB kept aside.
    WebResourceProvider::freeSpaceQuery = [](const std::string&) -> std::optional<int64_t> { return 5; };
    // Of the 5 MB, 4 are to stay free. The 1 MB left is still counted as too little, though the
    // story is far smaller than that.
    EXPECT_EQ(DownloadAndWait(*provider, names, 4), std::vector<Progress>({{0, total, true, true}}));
    WebResourceProvider::freeSpaceQuery = [](const std::string&) -> std::optional<int64_t> { return -1; };
    EXPECT_EQ(DownloadAndWait(*provider, names).back(), Progress(total, total, false, true)) << "unknown: go on";
    // One request per file in all, so the two refused runs before it asked the server for nothing.
    EXPECT_EQ(server->files()->requestCount(), entries.size());

    // The query still answers "unknown", which let the run above go on, so the refusal here comes
    // from having no cache folder to download into.
    auto uncached = std::make_shared<WebResourceProvider>(entries, true);
    EXPECT_EQ(DownloadAndWait(*uncached, names), std::vector<Progress>({{0, total, true, true}}));
}

TEST_F(WebResourceTest, NamesCachePathsAndListings) {
    const std::string h = player::Md5Hex("cached");
    // The columns are name, hash, address, customer key, whether the cached copy is enciphered,
    // and size in KB. No load is made in this test, so nothing has to listen at these addresses.
    std::vector<WebResourceEntry> table = {
        {"images/bg.png", h, "http://127.0.0.1:9/bg", std::nullopt, false, 1},
        {"video/op.mp4", "11111111111111111111111111111111", "http://127.0.0.1:9/op", "", false, 1},
        {"video/ed.MP4", "22222222222222222222222222222222", "http://127.0.0.1:9/ed", std::nullopt, false, 1},
        {"secret/a.png", "33333333333333333333333333333333", "http://127.0.0.1:9/a", "k", false, 1},
        {"odd/hash.png", "../../escape", "http://127.0.0.1:9/odd", std::nullopt, false, 1},
    };
    auto provider = std::make_shared<WebResourceProvider>(table, true, cache);
    ResourceProvider::provider = provider;

    // Lookup ignores case and treats a backslash as a slash.
    ASSERT_TRUE(provider->Find("Images\\Bg.PNG"));
    EXPECT_EQ(provider->Find("Images\\Bg.PNG")->url, "http://127.0.0.1:9/bg");
    // A video keeps its extension in the cache, but the match is on lower case: "op.mp4" keeps it
    // and "ed.MP4" gets the bare hash.
    EXPECT_EQ(WebResourceProvider::CacheFileName(table[1]), "11111111111111111111111111111111.mp4");
    EXPECT_EQ(WebResourceProvider::CacheFileName(table[2]), "22222222222222222222222222222222");
    // The hash of this entry would lead out of the cache folder, so it gets no file name at all.
    EXPECT_EQ(WebResourceProvider::CacheFileName(table[4]), std::nullopt) << "only a hash names a file";

    struct Case {
        const char* name;
        bool result;
        std::optional<std::string> location;
    };
    // The first entry's hash is the MD5 of exactly this text, so the copy is valid. The file
    // written next has other content than its hash says.
    testsupport::WriteFile(fs::path(cache) / h, "cached");
    testsupport::WriteFile(fs::path(cache) / table[2].hash, "not the file of that hash");
    // Only a copy that has its MD5 is a place to open; an uncached file has none (its address would be
    // opened unchecked), so callers load it through the checked download.
    const Case cases[] = {
        {"images/BG.png", true, (fs::path(cache) / h).string()},
        {"video/op.mp4", true, std::nullopt},
        {"video/ed.MP4", true, std::nullopt},
        {"secret/a.png", true, std::nullopt},
        {"odd/hash.png", true, std::nullopt},
        {"nothing/here.png", true, std::nullopt},
    };
    for (const auto& c : cases) {
        // Starts with a value, so a case that expects no location also proves that the call
        // cleared the old one.
        std::optional<std::string> location = "stale";
        // The result is true even for a name that is not in the table: it says that the provider
        // has answered, while the location says whether there is a file to open.
        EXPECT_EQ(ResourceProvider::ResolvePath(c.name, location), c.result) << c.name;
        EXPECT_EQ(location, c.location) << c.name;
    }
    EXPECT_FALSE(fs::exists(fs::path(cache) / table[2].hash)) << "a damaged copy is dropped";
    auto local = std::make_shared<WebResourceProvider>(table, false, cache);
    ResourceProvider::provider = local;
    std::optional<std::string> location;
    EXPECT_TRUE(ResourceProvider::ResolvePath("video/op.mp4", location));
    EXPECT_EQ(location, std::nullopt) << "no address without download rights";

    std::optional<std::vector<std::string>> listed;
    EXPECT_TRUE(ResourceProvider::List("VIDEO", [&](auto paths) { listed = paths; }));
    // The prefix matches in any case and is cut off, the slash after it stays, and the rest comes
    // back in lower case: "video/ed.MP4" becomes "/ed.mp4".
    EXPECT_EQ(listed, std::vector<std::string>({"/op.mp4", "/ed.mp4"}));
    EXPECT_TRUE(ResourceProvider::List("video", [&](auto paths) { listed = paths; }, true));
    EXPECT_EQ(listed, std::vector<std::string>({"/op.mp4", "/ed.mp4"})) << "rooted entries stay as they are";
    EXPECT_TRUE(ResourceProvider::List("", [&](auto paths) { listed = paths; }));
    EXPECT_EQ(listed->size(), table.size());

    std::vector<std::string> names = {"images/bg.png", "unknown", "video/op.mp4", "odd/hash.png"};
    // Names outside the table are dropped and the cached picture is skipped. An entry that cannot
    // be cached counts as missing every time.
    auto missing = provider->MissingEntries(names);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].name, "video/op.mp4");
    EXPECT_EQ(missing[1].name, "odd/hash.png");
}

TEST_F(WebResourceTest, CachedCopiesAreLentInTheSharedArrayOrGivenAPrivateOne) {
    {
        // The scopes matter: the shared array counts as lent until its buffer is destroyed, so
        // each block must end before the next can borrow it.
        PooledFileBuffer first(1000);
        ASSERT_TRUE(first.usesShared());
        // The shared array grows in whole steps of 1 MiB, so 1000 bytes get 1,048,576. The file's
        // own size is in length, not in the size of the array.
        EXPECT_EQ(first.array()->size(), 1u << 20);
        PooledFileBuffer nested(1000);
        EXPECT_FALSE(nested.usesShared()) << "the shared array is lent out";
        // A private array has exactly the file's size, since nobody will use it again.
        EXPECT_EQ(nested.array()->size(), 1000u);
    }
    auto shared = PooledFileBuffer::sharedArray;
    {
        // Exactly 1 MiB does not fit the present 1 MiB array under the strict rule, so the shared
        // array is replaced, here by one of the same size.
        PooledFileBuffer exact(1 << 20);
        EXPECT_TRUE(exact.usesShared());
        EXPECT_NE(exact.array(), shared) << "the shared array must be longer than the file";
        EXPECT_EQ(exact.array()->size(), 1u << 20);
    }
    {
        // One byte above 3 MiB rounds up to 4 MiB. The larger array then stays as the shared one
        // for later loads.
        PooledFileBuffer grown(3 * (1 << 20) + 1);
        EXPECT_EQ(grown.array()->size(), 4u << 20);
        EXPECT_EQ(PooledFileBuffer::sharedArray, grown.array());
    }
    {
        // A negative length gives an empty buffer with no data, not an allocation of a huge size.
        PooledFileBuffer none(-1);
        EXPECT_EQ(none.data(), nullptr);
        EXPECT_EQ(none.length(), 0);
    }

    // Through the provider: a small copy in the shared array, 5,000,000 bytes in a private one.
    Bytes small(5000, 9), large(5000000, 7);
    // Changes every 4099th byte, so the content is not uniform and a copy that was shifted or put
    // together wrongly would differ.
    for (size_t i = 0; i < large.size(); i += 4099) large[i] = static_cast<uint8_t>(i);
    // Sizes are in KB, rounded up: 5000 / 1024 gives 5 and 5,000,000 / 1024 gives 4883. The
    // addresses are empty because both copies are already in the cache.
    std::vector<WebResourceEntry> table = {{"small.bin", player::Md5Hex(small.data(), small.size()), "", {}, false, 5},
                                           {"large.bin", player::Md5Hex(large.data(), large.size()), "", {}, false, 4883}};
    WriteBytes(fs::path(cache) / table[0].hash, small);
    WriteBytes(fs::path(cache) / table[1].hash, large);
    // Without download rights the bytes can come only from the copies written above.
    auto provider = std::make_shared<WebResourceProvider>(table, false, cache);
    for (const auto& [name, expected, inShared] :
         {std::tuple{"small.bin", &small, true}, std::tuple{"large.bin", &large, false}}) {
        bool called = false;
        ResourceProvider::LoadData(provider, name,
                                   ResourceProvider::BufferCallback([&](const uint8_t* data, size_t size, auto release) {
                                       called = true;
                                       ASSERT_TRUE(data);
                                       EXPECT_EQ(size, expected->size());
                                       // Compares addresses, not content: the small file must lie
                                       // in the shared array itself, the large one must not.
                                       EXPECT_EQ(data == PooledFileBuffer::sharedArray->data(), inShared) << name;
                                       EXPECT_TRUE(std::equal(data, data + size, expected->begin()));
                                       EXPECT_TRUE(release);
                                   }));
        EXPECT_TRUE(called) << "a cached load completes inside the call";
        // The callback did not call release, so the array must come back without it; otherwise
        // later loads would all need private arrays.
        EXPECT_FALSE(PooledFileBuffer::sharedInUse) << "given back when the callback returns";
    }
    // The data form hands on a copy of exactly the file.
    std::optional<Bytes> copy;
    // This form may keep its bytes, so it must not expose the shared array, which is longer than
    // the file and will be used again.
    ResourceProvider::LoadData(provider, "small.bin", ResourceProvider::DataCallback([&](auto data) { copy = data; }));
    EXPECT_EQ(copy, small);
}

TEST_F(WebResourceTest, CustomerKeysAreSentAsTheObjectStoreExpects) {
    const std::string key = "k3y-of-32-one-byte-characters-ok";
    fs::path story = dir.path() / "story";
    storyserver::GenerateStory(story.string(), 30000, 3, 5);
    std::string keyed = "images/file0.png";
    // Tells the server to ask for this key when the picture is requested. The other files stay
    // open.
    testsupport::WriteFile(story / "server.json", R"({"keys": {")" + keyed + R"(": ")" + key + R"("}})");
    Serve(story);

    // Without the key: refused (400) five times, nothing delivered or cached.
    auto noKeys = std::make_shared<WebResourceProvider>(testsupport::EntriesOf(*server, false), true, cache);
    EXPECT_EQ(Load(noKeys, keyed).bytes, std::nullopt);
    // The first attempt and four retries.
    EXPECT_EQ(Requests(Entry(keyed)), 5u);
    EXPECT_FALSE(fs::exists(CacheFile(Entry(keyed))));

    auto withKeys = Provider();
    EXPECT_EQ(Load(withKeys, keyed).bytes, Original(keyed));
    auto requests = server->Requests("/files/" + Entry(keyed).hash + ".png");  // the address keeps the extension
    // The five refused requests and the one that carried the key; the last of them is examined.
    ASSERT_EQ(requests.size(), 6u);
    const auto& sent = requests.back();
    EXPECT_EQ(sent.status, 200);
    // Python works out the expected headers on its own, so the provider's Base64 and MD5 are not
    // checked against themselves.
    auto python = testsupport::Run(
        {testsupport::kPython, "-c",
         "import base64,hashlib,sys\nk=sys.argv[1].encode()\nprint(base64.b64encode(k).decode())\n"
         "print(base64.b64encode(hashlib.md5(k).digest()).decode())",
         key});
    ASSERT_EQ(python.exitCode, 0);
    // The output is two lines. The first ends at the first newline, the second starts one
    // character later, and the newline at its end is removed.
    std::string keyBase64 = python.out.substr(0, python.out.find('\n'));
    std::string md5Base64 = python.out.substr(keyBase64.size() + 1);
    md5Base64.pop_back();
    EXPECT_EQ(sent.Header("x-amz-server-side-encryption-customer-algorithm"), "AES256");
    EXPECT_EQ(sent.Header("x-amz-server-side-encryption-customer-key"), keyBase64);
    EXPECT_EQ(sent.Header("x-amz-server-side-encryption-customer-key-MD5"), md5Base64);

    // Picks an entry without a key, whatever order the table has.
    std::string plain = entries[0].name == keyed ? entries[1].name : entries[0].name;
    EXPECT_EQ(Load(withKeys, plain).bytes, Original(plain));
    auto unkeyed = server->Requests("/files/" + Entry(plain).hash + fs::path(plain).extension().string());
    ASSERT_EQ(unkeyed.size(), 1u);
    for (const char* header : {"x-amz-server-side-encryption-customer-algorithm",
                               "x-amz-server-side-encryption-customer-key",
                               "x-amz-server-side-encryption-customer-key-MD5"})
        EXPECT_FALSE(unkeyed[0].Header(header)) << "no key, no headers: " << header;

    // A key never goes out in the clear to another host.
    std::optional<Bytes> refused = Bytes{1};
    bool called = false;
    WebResourceProvider::Download("http://storage.example/file", 4, key, [&](auto bytes) {
        called = true;
        refused = bytes;
    });
    // No frames were pumped, so the address was refused before any request was made.
    EXPECT_TRUE(called);
    EXPECT_EQ(refused, std::nullopt);
}

TEST_F(WebResourceTest, TheContentHashHeaderIsComparedExactly) {
    struct Case {
        const char* what;
        CustomHash mode;
        bool delivered;
        size_t requests;
    };
    // An upper-case hash is a mismatch even though it names the same value, so all five attempts
    // are spent. A missing header is accepted, and the MD5 from the entry still guards the
    // content.
    const Case cases[] = {
        {"equal", CustomHash::Lower, true, 1},
        {"upper case", CustomHash::Upper, false, 5},
        {"absent", CustomHash::None, true, 1},
    };
    ServeSmallStory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->files()->SetCustomHash(c.mode);
        server->files()->ResetCounters();
        // Without this, the copy stored by the first case would answer the later ones and no
        // request would be made.
        fs::remove_all(cache);
        auto provider = Provider();
        const auto& e = entries[0];
        auto loaded = Load(provider, e.name);
        EXPECT_EQ(loaded.calls, 1);
        EXPECT_EQ(loaded.bytes.has_value(), c.delivered);
        EXPECT_EQ(Requests(e), c.requests);
        EXPECT_EQ(fs::exists(CacheFile(e)), c.delivered);
        // One more frame gives a retry too many the chance to show up.
        platform::FrameLoop::Step(0.02f);
        EXPECT_EQ(Requests(e), c.requests) << "then none";
    }
}

TEST_F(WebResourceTest, AFlakyNetworkCostsTimeNeverData) {
    struct Case {
        const char* what;
        Fault fault;
        int count;
        CustomHash mode;
        bool delivered;
        size_t requests;
        int32_t declaredKb = -1;  // replaces the entry's size
    };
    Fault cut;
    // The connection ends after 1000 bytes, far short of the file, so an incomplete body must not
    // pass as a success.
    cut.cutAfter = 1000;
    Fault slow;
    slow.delaySeconds = 2.5;
    Fault unavailable;
    unavailable.httpStatus = 503;
    Fault flipped;
    // One changed byte leaves the length right. Since that case sends no content hash, only the
    // entry's MD5 can notice it.
    flipped.flipByte = 17;
    // Five attempts are made at most: one fault costs one extra request, while five faults use up
    // every attempt and the load fails.
    const Case cases[] = {
        {"one cut", cut, 1, CustomHash::Lower, true, 2},
        {"five cuts", cut, 5, CustomHash::Lower, false, 5},
        {"a stall beyond the limit", slow, 1, CustomHash::Lower, true, 2},
        {"503", unavailable, 1, CustomHash::Lower, true, 2},
        {"a flipped byte with no content hash", flipped, 1, CustomHash::None, true, 2},
        {"a body far beyond its size", Fault{}, 0, CustomHash::None, false, 5, 1},
    };
    fs::path story = dir.path() / "story";
    // Three files that share about 3600 KB, so the largest exceeds 1 MiB, which the oversize case
    // needs.
    storyserver::GenerateStory(story.string(), 3 * 1200 * 1024, 3, 11);
    Serve(story);
    // The stall of 2.5 lies above the second limit of 1 but below the first of 10, so it is the
    // second one that ends the request.
    platform::WebRequest::SetDefaultTimeouts(10, 1);
    // The largest file, so that a declared size of 1 KB puts it beyond its cap.
    size_t largest = 0;
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].size > entries[largest].size) largest = i;
    // Moves the largest file to the front, where the cases change its declared size; all other
    // entries serve as bystanders.
    std::swap(entries[0], entries[largest]);
    const WebResourceEntry target = entries[0];
    // Sizes are in KB. With 1 KB declared, the file must be larger than this to lie beyond the
    // cap, or the last case would test nothing.
    ASSERT_GT(target.size, 1025 + 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the target's copy goes, so it has to be downloaded again in every case while the
        // others stay cached.
        fs::remove(CacheFile(target));
        auto table = entries;
        if (c.declaredKb >= 0) table[0].size = c.declaredKb;
        auto provider = std::make_shared<WebResourceProvider>(table, true, cache);
        // Makes sure the bystanders are in the cache before the counters are cleared and the
        // faults are set, so they take up no fault meant for the target.
        for (size_t i = 1; i < entries.size(); ++i) ASSERT_TRUE(Load(provider, entries[i].name).bytes);
        server->files()->SetCustomHash(c.mode);
        server->files()->ResetCounters();
        // Each fault added spoils one request, so the count is the number of attempts that fail in
        // a row.
        for (int i = 0; i < c.count; ++i) AddFileFault(c.fault);
        auto loaded = Load(provider, target.name);
        // Faults left unused would otherwise hit the next case.
        server->ClearFaults();
        EXPECT_EQ(loaded.calls, 1);
        EXPECT_EQ(Requests(target), c.requests);
        if (c.delivered) {
            EXPECT_EQ(loaded.bytes, Original(target.name));
            EXPECT_EQ(ReadBytes(CacheFile(target)), Original(target.name));
        } else {
            EXPECT_EQ(loaded.bytes, std::nullopt);
            EXPECT_FALSE(fs::exists(CacheFile(target)));
            // A failed download must leave neither a copy nor its unfinished temporary file.
            EXPECT_FALSE(fs::exists(CacheFile(target).string() + ".tmp"));
        }
        for (size_t i = 1; i < entries.size(); ++i)
            EXPECT_EQ(ReadBytes(CacheFile(entries[i])), Original(entries[i].name)) << "intact: " << entries[i].name;
    }
}

// A cached copy is written as every file is, through the file service's temporary file and rename: a
// write stopped before its rename stores no copy (the download is delivered all the same), and the next
// write of that copy clears what the stopped one left.
TEST_F(WebResourceTest, ACachedCopyIsWrittenThroughTheFileServicesAtomicWrite) {
    ServeSmallStory();
    const WebResourceEntry& e = entries[0];
    const std::string copy = CacheFile(e).string();
    int stopped = 0;
    // The hook is asked at the steps of a file write, and true stops the write there. Only this
    // copy is stopped, after its temporary file is written and before the rename.
    platform::Files::SetFaultHook([&](std::string_view step, const std::string& path) {
        if (step != "temp-written" || path != copy) return false;
        ++stopped;
        return true;
    });
    auto provider = Provider();
    EXPECT_EQ(Load(provider, e.name).bytes, Original(e.name));
    // Removed before the second load so that its write can finish, and because the hook refers to
    // locals of this test.
    platform::Files::SetFaultHook(nullptr);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(platform::Files::List(cache).size(), 1u) << "the stopped write's temporary file";
    // Nothing was stored under the real name, so this load downloads again, and this time its
    // write completes.
    EXPECT_EQ(Load(provider, e.name).bytes, Original(e.name));
    EXPECT_EQ(ReadBytes(copy), Original(e.name));
    EXPECT_EQ(platform::Files::List(cache), std::vector<std::string>{CacheFile(e).filename().string()});
}

TEST_F(WebResourceTest, ADamagedCachedCopyIsFetchedAgainAndReplaced) {
    ServeSmallStory();
    auto provider = Provider();
    for (const auto& e : entries) ASSERT_TRUE(Load(provider, e.name).bytes);
    const auto& damaged = entries[1];
    Bytes bytes = ReadBytes(CacheFile(damaged));
    // Flips a single bit and keeps the length, so only a check of the content can find the damage.
    bytes[100] ^= 0x40;
    WriteBytes(CacheFile(damaged), bytes);
    server->files()->ResetCounters();

    // Without download rights the damaged copy cannot be replaced, which shows the check and the
    // removal on their own.
    auto local = Provider(false);
    EXPECT_EQ(Load(local, damaged.name).bytes, std::nullopt) << "never delivered";
    EXPECT_FALSE(fs::exists(CacheFile(damaged))) << "and dropped";

    // The load above removed the damaged copy, so it is put back for the provider that may
    // download.
    WriteBytes(CacheFile(damaged), bytes);
    EXPECT_EQ(Load(provider, damaged.name).bytes, Original(damaged.name));
    EXPECT_EQ(Requests(damaged), 1u);
    EXPECT_EQ(ReadBytes(CacheFile(damaged)), Original(damaged.name));
    for (const auto& e : entries) EXPECT_EQ(ReadBytes(CacheFile(e)), Original(e.name)) << e.name;
    // One request in total: the intact copies were neither asked for again nor touched.
    EXPECT_EQ(server->files()->requestCount(), 1u);
}

TEST_F(WebResourceTest, SixRequestsInOneFrameWithTheLimitFourPutFiveInFlight) {
    fs::path story = dir.path() / "story";
    storyserver::GenerateStory(story.string(), 60000, 6, 13);
    Serve(story);
    // Answers are held from before the first load, so nothing can finish and free a place while
    // requests are counted.
    server->files()->Hold();
    auto provider = Provider();
    auto finished = std::make_shared<int>(0);
    // A failed load adds 100, so a total of 6 can only mean six successes.
    for (const auto& e : entries)
        ResourceProvider::LoadData(provider, e.name,
                                   ResourceProvider::DataCallback([finished](auto bytes) { *finished += bytes ? 1 : 100; }));
    // The limit is 4, yet a request may start while the count is not above it: the fifth starts at
    // a count of 4, the sixth finds 5 and waits.
    EXPECT_EQ(WebResourceProvider::GetRequestRunner().activeRequests, 5) << "the sixth waits at the gate";
    // Held at the server until five arrived; the sixth must not come while they are held.
    EXPECT_TRUE(PumpFramesUntil([&] { return server->files()->inFlight() >= 5; }));
    // Runs frames for a while so that a sixth request, if the gate let it out, would have time to
    // reach the server.
    testsupport::PumpFramesFor(0.2);
    EXPECT_EQ(server->files()->inFlight(), 5);
    server->files()->Release();
    ASSERT_TRUE(PumpFramesUntil([&] { return *finished >= 6; }));
    EXPECT_EQ(*finished, 6);
    EXPECT_EQ(server->files()->peakInFlight(), 5);
    // The count must return to 0, since a place that was not given back would narrow the gate for
    // every later download.
    EXPECT_EQ(WebResourceProvider::GetRequestRunner().activeRequests, 0);
}

TEST_F(WebResourceTest, OneRunnerOnItsObjectMadeAgainWhenDestroyed) {
    ServeSmallStory();
    auto& first = WebResourceProvider::GetRequestRunner();
    EXPECT_EQ(first.object()->name(), "WebResProvider");
    EXPECT_EQ(&WebResourceProvider::GetRequestRunner(), &first);
    WebResourceProvider::maxConcurrentDownloads = 2;
    // The runner already exists when the limit is changed, so it must take up the new value
    // without being made again.
    EXPECT_EQ(WebResourceProvider::GetRequestRunner().limit, 2);
    platform::Destroy(first.object());
    // Destruction takes effect with the next frame, so one frame runs before the runner is asked
    // for again.
    platform::FrameLoop::Step(0.02f);
    auto& second = WebResourceProvider::GetRequestRunner();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(second.object()->name(), "WebResProvider");
    // The new runner must also work, not just exist, so a real download goes through it.
    EXPECT_EQ(Load(Provider(), entries[0].name).bytes, Original(entries[0].name));
}

TEST_F(WebResourceTest, RetriesCountAttempts) {
    ServeSmallStory();
    Fault unavailable;
    unavailable.httpStatus = 503;
    // More failures than both rounds use, 1 + 3 requests, so the server cannot recover in the
    // middle of the test.
    unavailable.count = 10;
    AddFileFault(unavailable);
    // The number given is of retries after the first attempt: 0 makes one request and 2 makes
    // three.
    for (int retries : {0, 2}) {
        SCOPED_TRACE(retries);
        server->files()->ResetCounters();
        std::optional<std::optional<Bytes>> result;
        WebResourceProvider::Download(entries[0].url, retries, std::nullopt, [&](auto bytes) { result = bytes; });
        ASSERT_TRUE(PumpFramesUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, std::nullopt);
        EXPECT_EQ(server->files()->requestCount(), static_cast<size_t>(retries + 1));
    }
}

TEST_F(WebResourceTest, AnEntryWithoutAHashNameIsNeverCached) {
    ServeSmallStory();
    auto table = entries;
    // The address still works, but the hash now contains a path and can no longer name a cache
    // file.
    table[0].hash = "../" + table[0].hash;
    auto provider = std::make_shared<WebResourceProvider>(table, true, cache);
    // Two loads, both delivered: being unable to cache must not make the file unavailable.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Load(provider, table[0].name).bytes, Original(table[0].name));
    // Counted under the untouched entry's hash, the one the server knows. A second request shows
    // that nothing was kept.
    EXPECT_EQ(Requests(entries[0]), 2u);
    // Either the folder was never made or it is empty; both mean that nothing was written.
    EXPECT_TRUE(!fs::exists(cache) || fs::is_empty(cache));
}

TEST_F(WebResourceTest, AnEncipheredCopyDeliversExactlyTheFile) {
    const std::string key = "0123456789abcdefghijklmnopqrstuv";
    fs::path story = dir.path() / "story";
    storyserver::GenerateStory(story.string(), 1000, 1, 17);
    testsupport::WriteFile(story / "server.json", R"({"keys": {"images/file0.png": ")" + key + R"("}})");
    Serve(story);
    auto table = entries;
    // The entry's customer key serves twice here: it is sent with the request and it enciphers the
    // cached copy.
    table[0].encryptInCache = true;
    auto provider = std::make_shared<WebResourceProvider>(table, true, cache);
    const Bytes plain = Original(table[0].name);
    EXPECT_EQ(Load(provider, table[0].name).bytes, plain);
    Bytes sealed = ReadBytes(CacheFile(table[0]));
    // Eight bytes of length come before the file, and the whole is rounded up to blocks of 32. A
    // file of 1000 bytes gives 1008, which rounds up to 1024.
    EXPECT_EQ(sealed.size(), (8 + plain.size() + 31) / 32 * 32);
    auto opened = player::CacheCipher::Decrypt(sealed, player::CacheCipher::kCacheIv, key,
                                               player::CacheCipher::CipherStrength::Bits256);
    ASSERT_TRUE(opened);
    // Deciphering gives whole blocks, so the length at the front is needed to tell the file from
    // the padding. The comparison skips those eight bytes and stops at the end of the file.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), opened->begin() + 8)) << "the file after its length";

    server->files()->ResetCounters();
    EXPECT_EQ(Load(provider, table[0].name).bytes, plain);
    // The second load deciphers the copy on disk and must return the same bytes without the
    // padding.
    EXPECT_EQ(server->files()->requestCount(), 0u);
    std::optional<std::string> location;
    ResourceProvider::provider = provider;
    EXPECT_TRUE(ResourceProvider::ResolvePath(table[0].name, location));
    EXPECT_EQ(location, std::nullopt) << "an enciphered copy is no file to open";

    // One changed bit near the front of the enciphered copy. The load must notice, download the
    // file again and still deliver the right bytes.
    sealed[5] ^= 1;
    WriteBytes(CacheFile(table[0]), sealed);
    EXPECT_EQ(Load(provider, table[0].name).bytes, plain);
    EXPECT_EQ(server->files()->requestCount(), 1u);
}

TEST_F(WebResourceTest, ASeedFolderFillsTheCacheWithoutRequests) {
    ServeSmallStory();
    fs::path seeds = dir.path() / "seeds";
    const auto& seeded = entries[2];
    // Seeds are found in sub-folders and by the hash in their name; the extension does not matter.
    WriteBytes(seeds / "deep" / (seeded.hash + ".whatever"), Original(seeded.name));
    WriteBytes(seeds / (entries[3].hash + ".png"), Bytes{1, 2, 3});  // wrong bytes: downloaded instead
    auto provider = std::make_shared<WebResourceProvider>(entries, true, cache, seeds.string());
    auto progress = DownloadAndWait(*provider, testsupport::NamesOf(entries));
    EXPECT_TRUE(std::get<3>(progress.back()));
    // Seeded files count towards the amount done, so the last report still reaches the total.
    EXPECT_EQ(std::get<0>(progress.back()), std::get<1>(progress.back()));
    EXPECT_EQ(Requests(seeded), 0u);
    // The seed's name was right but its bytes did not match the hash, so it must not be taken into
    // the cache.
    EXPECT_EQ(Requests(entries[3]), 1u);
    EXPECT_EQ(ReadBytes(CacheFile(seeded)), Original(seeded.name));
}

// Files behind redirects: an https server with its own certificate, and plain servers on two loopback
// hosts. Each server records what reached it; "/to/<n>/<address>" answers status n towards the address.
class WebRedirectTest : public WebResourceTest {
protected:
    // One request as a server received it, kept so the tests can see what was really sent after a
    // redirect.
    struct Seen {
        std::string path;
        httplib::Headers headers;
        bool HasKey() const { return headers.count("x-amz-server-side-encryption-customer-key") > 0; }
    };
    // A server and its record of requests. The mutex is needed because the server's own threads
    // add to the record while the test reads it.
    struct Host {
        std::unique_ptr<testsupport::LoopbackHttp> http;
        std::mutex mutex;
        std::vector<Seen> seen;
        // Returns a copy made under the lock, so the test can go through it while requests still
        // arrive.
        std::vector<Seen> All() {
            std::lock_guard lock(mutex);
            return seen;
        }
        void Clear() {
            std::lock_guard lock(mutex);
            seen.clear();
        }
    };

    void SetUp() override {
        // The base comes first: it resets the request defaults and would undo the certificate
        // setting made below.
        WebResourceTest::SetUp();
        cert = (dir.path() / "cert.pem").string();
        std::string key = (dir.path() / "key.pem").string();
        ASSERT_EQ(testsupport::Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                                    "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"})
                      .exitCode,
                  0);
        // The certificate is self-signed, so requests accept the https server only when it is
        // named as the authority.
        platform::WebRequest::SetDefaultCaFile(cert);
        secure.http = std::make_unique<testsupport::LoopbackHttp>(
            std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
        plain.http = std::make_unique<testsupport::LoopbackHttp>();
        other.http = std::make_unique<testsupport::LoopbackHttp>();
        for (Host* host : {&secure, &plain, &other}) {
            host->http->server().Get(".*", [this, host](const httplib::Request& req, httplib::Response& res) {
                {
                    // Held just for the entry in the record, not while the answer is put together.
                    std::lock_guard lock(host->mutex);
                    host->seen.push_back({req.path, req.headers});
                }
                if (req.path.rfind("/to/", 0) == 0) {
                    size_t slash = req.path.find('/', 4);
                    res.status = std::stoi(req.path.substr(4, slash - 4));
                    res.set_header("Location", req.path.substr(slash + 1));
                    return;
                }
                // Any path that is not a redirect answers with the same file, so delivery depends
                // only on the way there.
                res.set_content(std::string(file.begin(), file.end()), "application/octet-stream");
            });
        }
        secure.http->Start();
        plain.http->Start();
        other.http->Start("127.0.0.2");
    }
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);
        // The servers go down before the base clears up, because their handlers refer to members
        // of this fixture.
        for (Host* host : {&secure, &plain, &other}) host->http.reset();
        WebResourceTest::TearDown();
    }

    // The file's entry at the address, with the customer key when given.
    std::vector<WebResourceEntry> At(const std::string& url, std::optional<std::string> key = std::nullopt) {
        // The hash is the file's true MD5, so a failed load in these tests comes from the redirect
        // rules and not from the content.
        return {{"sounds/a.ogg", WebResourceProvider::Md5Hex(file), url, std::move(key), false, 1}};
    }
    // Builds an address on the host that redirects to another one. The result can be the target of
    // a further call, which is how chains are made.
    static std::string Via(const Host& host, int status, const std::string& to, const std::string& scheme = "http") {
        return host.http->Url("/to/" + std::to_string(status) + "/" + to, scheme);
    }

    const Bytes file = Bytes(3000, 0x5A);
    const std::string key = "k3y-of-32-one-byte-characters-ok";
    std::string cert;
    Host secure, plain, other;
};

TEST_F(WebRedirectTest, AHopIsCheckedLikeTheFirstAddressAndNeverGoesFromHttpsDownToHttp) {
    struct Case {
        const char* what;
        std::string url;
        bool delivered;
        size_t plainRequests;  // what reached the plain http server on 127.0.0.1
    };
    const std::string plainFile = plain.http->Url("/file");
    // The last column counts the redirect and the file alike: http to http on the plain server
    // makes 2 requests, while a hop down from https must make 0, which proves it was refused
    // before being sent.
    const Case cases[] = {
        {"https to https on the same server", Via(secure, 302, secure.http->Url("/file", "https"), "https"), true, 0},
        {"http on loopback to https", Via(plain, 301, secure.http->Url("/file", "https")), true, 1},
        {"http on loopback to http on loopback", Via(plain, 307, plainFile), true, 2},
        {"https down to http, even on loopback", Via(secure, 302, plainFile, "https"), false, 0},
        {"https down to http through a 308", Via(secure, 308, plainFile, "https"), false, 0},
        {"http to a host off loopback", Via(plain, 302, "http://192.0.2.1/file"), false, 1},
        {"to another scheme", Via(plain, 302, "file:///etc/passwd"), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plain.Clear();
        // With no retries each request is made once, so a refused hop does not multiply the
        // counts.
        WebResourceProvider::downloadRetries = 0;
        // No cache folder is given, so every case has to go to the network although name and hash
        // are the same throughout.
        auto provider = std::make_shared<WebResourceProvider>(At(c.url), true);
        auto loaded = Load(provider, "sounds/a.ogg");
        EXPECT_EQ(loaded.bytes.has_value(), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(loaded.bytes, file);
        }
        EXPECT_EQ(plain.All().size(), c.plainRequests);
    }
}

TEST_F(WebRedirectTest, TheCustomerKeyGoesOnlyToTheHostItWasMeantFor) {
    WebResourceProvider::downloadRetries = 0;
    // Another host: the file comes, the key stays behind.
    auto away = std::make_shared<WebResourceProvider>(At(Via(plain, 302, other.http->Url("/file")), key), true);
    EXPECT_EQ(Load(away, "sounds/a.ogg").bytes, file);
    ASSERT_EQ(other.All().size(), 1u);
    EXPECT_FALSE(other.All()[0].HasKey()) << "no customer key on 127.0.0.2";
    EXPECT_TRUE(other.All()[0].headers.count("x-amz-server-side-encryption-customer-key-MD5") == 0);
    EXPECT_TRUE(plain.All().at(0).HasKey()) << "the first address is the key's own host";

    // The same host and port: the key goes along.
    plain.Clear();
    auto home = std::make_shared<WebResourceProvider>(At(Via(plain, 307, plain.http->Url("/file")), key), true);
    EXPECT_EQ(Load(home, "sounds/a.ogg").bytes, file);
    ASSERT_EQ(plain.All().size(), 2u);
    EXPECT_TRUE(plain.All()[1].HasKey());

    // Out to another host and back again: once left behind, it stays behind.
    plain.Clear();
    // The inner redirect goes from the other host back to the first, the outer one leads there, so
    // the file is asked for on the key's own host but after a detour.
    auto back = std::make_shared<WebResourceProvider>(
        At(Via(plain, 302, Via(other, 302, plain.http->Url("/file"))), key), true);
    EXPECT_EQ(Load(back, "sounds/a.ogg").bytes, file);
    // The first request is the redirect, which had the key; the second is the file after the
    // detour.
    ASSERT_EQ(plain.All().size(), 2u);
    EXPECT_FALSE(plain.All()[1].HasKey());
}

TEST_F(WebRedirectTest, ADownloadFollowsAFewHopsAndNoMore) {
    WebResourceProvider::downloadRetries = 0;
    auto chain = [&](int hops) {
        std::string url = plain.http->Url("/file");
        // Builds from the inside out: the file's address is wrapped once per hop, so one hop means
        // one redirect and then the file.
        for (int i = 0; i < hops; ++i) url = Via(plain, 302, url);
        return url;
    };
    // Three redirects and the file make four requests, the longest way that is still followed.
    auto three = std::make_shared<WebResourceProvider>(At(chain(3)), true);
    EXPECT_EQ(Load(three, "sounds/a.ogg").bytes, file);
    plain.Clear();
    auto four = std::make_shared<WebResourceProvider>(At(chain(4)), true);
    EXPECT_EQ(Load(four, "sounds/a.ogg").bytes, std::nullopt);
    // All four requests were answered with redirects: the first address and three hops. The file
    // itself was never asked for.
    EXPECT_EQ(plain.All().size(), 4u) << "the fourth redirect is not followed";
}

}  // namespace
