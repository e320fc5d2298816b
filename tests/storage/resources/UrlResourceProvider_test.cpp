// Providers by address: the plain one with its shared gate, and the one that keeps downloads on disk.

#include "storage/resources/UrlResourceProvider.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "StoryGenerator.h"
#include "app/screens/PictureCaches.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/World.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransport.h"
#include "storage/resources/CachedWebFileProvider.h"
#include "storage/resources/TextureLoader.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"
#include "support/WebStory.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "util/Base64.h"

namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using player::CachedWebFileProvider;
using player::ResourceProvider;
using player::UrlResourceProvider;
using storyserver::StoryServer;
using testsupport::PumpFramesUntil;

// Checks how a name becomes an address. Without a base it passes unchanged, a relative name is
// joined with exactly one slash, and an absolute address must lie under the base unless foreign
// ones are allowed.
TEST(UrlResourceProvider, ResolvesNamesAgainstItsBase) {
    const std::string b = "https://cdn.example/banners";
    struct Case {
        std::optional<std::string> base;
        bool foreign;
        std::string name;
        std::optional<std::string> location;
    };
    // Sharing the base's first characters is not enough: after the base the address must end or go
    // on with "/" or "?". So "banners?v=2" passes, while "bannersevil/a.png" and
    // "cdn.example.evil" are refused.
    const Case cases[] = {
        {std::nullopt, false, "anything at all", "anything at all"},
        {b, false, "img/a.png", b + "/img/a.png"},
        {b + "/", false, "img/a.png", b + "/img/a.png"},
        {b, false, b + "/img/a.png", b + "/img/a.png"},
        {b, false, b + "?v=2", b + "?v=2"},
        {b, false, b, b},
        {b, false, "https://elsewhere.example/a.png", std::nullopt},
        {b, true, "https://elsewhere.example/a.png", "https://elsewhere.example/a.png"},
        {b, false, "https://cdn.example/bannersevil/a.png", std::nullopt},
        {"https://cdn.example", false, "https://cdn.example.evil/a.png", std::nullopt},
        {b, false, "/rooted/a.png", "/rooted/a.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlResourceProvider::Resolve(c.base, c.foreign, c.name), c.location) << c.name;

    struct Uri {
        const char* text;
        bool absolute;
    };
    // The scheme may be in either case and must start with a letter. A web address also needs "//"
    // and a host that is neither empty nor contains a space, and a drive path such as "C:/drive"
    // does not count as a scheme.
    const Uri uris[] = {{"http://a.example/x", true},  {"HTTPS://a.example:8443", true}, {"http://[::1]:80/", true},
                        {"mailto:someone@example", true}, {"http:/a", false},             {"http://:80/", false},
                        {"http://a b/", false},          {"img/a.png", false},           {"C:/drive", false},
                        {"1http://a/", false},           {"", false},                    {"http:", false}};
    for (const auto& u : uris) EXPECT_EQ(UrlResourceProvider::IsAbsoluteUri(u.text), u.absolute) << u.text;

    // A base without a scheme is dropped at construction, leaving the provider as if none had been
    // given, while the foreign flag is kept.
    UrlResourceProvider notABase("cdn.example/banners", true);
    EXPECT_EQ(notABase.baseUrl(), std::nullopt);
    EXPECT_TRUE(notABase.allowForeignUrls());
    EXPECT_EQ(notABase.maxConnections, 8);
}

class UrlProviderTest : public ::testing::Test {
protected:
    // The runner, the current provider, the picture caches and the request defaults are all
    // static, so they are reset before the server starts and no count or setting from an earlier
    // test leaks in.
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        player::UrlDownloadRunner::Reset();
        ResourceProvider::Reset();
        player::PictureCaches::Reset();
        story = dir.path() / "story";
        storyserver::GenerateStory(story.string(), 100000, 10, 21);
        StoryServer::Options options;
        options.storyDir = story.string();
        server = std::make_unique<StoryServer>(options);
        server->Start();
        // The entries are read from the running server because their addresses contain its port.
        // Original uses the same index to find the file on disk.
        entries = testsupport::EntriesOf(*server);
    }
    // The transport is cleared before the server it talks to stops, and logging becomes audible
    // again only after everything else is reset.
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);
        server->Stop();
        player::UrlDownloadRunner::Reset();
        player::PictureCaches::Reset();
        player::LoadingModalUI::ResetForTests();
        platform::Paths::Reset();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }
    std::optional<Bytes> Load(const std::shared_ptr<ResourceProvider>& provider, const std::string& name) {
        // The outer optional says whether the callback ran, the inner one whether it brought
        // bytes. With a single optional, a failed load would look like one still running and the
        // pump would wait until it gave up.
        std::optional<std::optional<Bytes>> result;
        ResourceProvider::LoadData(provider, name, ResourceProvider::DataCallback([&](auto bytes) { result = bytes; }));
        EXPECT_TRUE(PumpFramesUntil([&] { return result.has_value(); }));
        return result ? *result : std::nullopt;
    }
    Bytes Original(size_t i) const {
        std::string text = testsupport::ReadFile(story / entries[i].name);
        return Bytes(text.begin(), text.end());
    }

    testsupport::TempDir dir;
    fs::path story;
    std::unique_ptr<StoryServer> server;
    std::vector<player::WebResourceEntry> entries;
};

TEST_F(UrlProviderTest, TenLoadsWithEightConnectionsPutNineInFlight) {
    // Must come before the loads: while answers are held back no request can finish, so the counts
    // below show the gate and not the speed of the server.
    server->files()->Hold();
    auto first = std::make_shared<UrlResourceProvider>();
    auto second = std::make_shared<UrlResourceProvider>();
    int delivered = 0;
    // Odd entries go to one provider and even ones to the other, five each. A success adds 1 and a
    // failure 100, so a total of exactly 10 means ten successes.
    for (size_t i = 0; i < entries.size(); ++i)
        ResourceProvider::LoadData(i % 2 ? first : second, entries[i].url,
                                   ResourceProvider::DataCallback([&](auto bytes) { delivered += bytes ? 1 : 100; }));
    // With a limit of 8 nine run at once, so the gate closes only when the count is above the
    // limit. Two separate counts of five would have let all ten through.
    EXPECT_EQ(player::UrlDownloadRunner::Shared().activeRequests, 9) << "one count for every provider";
    // Held at the server until nine arrived; the tenth must not come while they are held.
    EXPECT_TRUE(PumpFramesUntil([&] { return server->files()->inFlight() >= 9; }));
    // Something that must not happen cannot be waited for, so frames run for a short while to give
    // a tenth request the chance to appear.
    testsupport::PumpFramesFor(0.2);
    EXPECT_EQ(server->files()->inFlight(), 9);
    server->files()->Release();
    ASSERT_TRUE(PumpFramesUntil([&] { return delivered >= 10; }));
    EXPECT_EQ(delivered, 10);
    // The peak also covers the time after the release, so it shows that the tenth load started
    // only once another had finished.
    EXPECT_EQ(server->files()->peakInFlight(), 9);
    EXPECT_EQ(player::UrlDownloadRunner::Shared().object()->name(), "WebResProvider");
}

TEST_F(UrlProviderTest, FailuresAndRefusalsGiveNothing) {
    auto base = std::make_shared<UrlResourceProvider>(server->Url("/files"), false);
    EXPECT_EQ(Load(base, entries[0].hash), Original(0)) << "a relative name below the base";
    EXPECT_EQ(Load(base, "0123456789abcdef0123456789abcdef"), std::nullopt) << "404";
    bool early = false;
    // No frames are pumped here: the refusal needs no network, so the callback has already run
    // when the next line reads the flag.
    ResourceProvider::LoadData(base, "https://elsewhere.example/a.png",
                               ResourceProvider::DataCallback([&](auto bytes) { early = !bytes; }));
    EXPECT_TRUE(early) << "refused before the load returns";
    auto plain = std::make_shared<UrlResourceProvider>();
    bool empty = false;
    ResourceProvider::LoadData(plain, "", ResourceProvider::DataCallback([&](auto bytes) { empty = !bytes; }));
    EXPECT_TRUE(empty);
    // Starts with a value, so the empty result below proves that the callback ran and reported
    // that this provider cannot list.
    std::optional<std::vector<std::string>> listed = std::vector<std::string>{"x"};
    ResourceProvider::provider = plain;
    EXPECT_FALSE(ResourceProvider::List("", [&](auto paths) { listed = paths; }));
    EXPECT_EQ(listed, std::nullopt);
}

TEST_F(UrlProviderTest, TheDiskCacheStoresEachAddressOnceUnderItsBase64) {
    const fs::path folder = dir.path() / "cache" / "adbanners";
    auto provider = std::make_shared<CachedWebFileProvider>(folder.string());
    // The constructor makes the folder, parents included, before anything is downloaded.
    EXPECT_TRUE(fs::is_directory(folder));
    const std::string url = entries[0].url;
    EXPECT_EQ(Load(provider, url), Original(0));
    const fs::path entry = folder / *CachedWebFileProvider::EntryFileName(url);
    EXPECT_EQ(entry.filename().string(), player::base64::Encode(url));
    EXPECT_EQ(testsupport::ReadFile(entry), testsupport::ReadFile(story / entries[0].name));
    // A name with "_" at its end would be a leftover of the write; a finished store leaves the
    // entry alone.
    EXPECT_FALSE(fs::exists(entry.string() + "_"));
    EXPECT_EQ(Load(provider, url), Original(0));
    EXPECT_EQ(server->files()->requestCount(entries[0].hash), 1u) << "the second load is read from disk";

    // An address whose Base64 holds "/" is kept too, under "_".
    std::string slashy;
    for (std::string suffix = "?"; slashy.empty(); suffix += "?")
        if (player::base64::Encode(entries[1].url + suffix).find('/') != std::string::npos) slashy = entries[1].url + suffix;
    EXPECT_EQ(Load(provider, slashy), Original(1));
    EXPECT_EQ(Load(provider, slashy), Original(1));
    // The server counts by file hash and ignores the query, so one request means that the second
    // load came from disk.
    EXPECT_EQ(server->files()->requestCount(entries[1].hash), 1u);
    auto slashyName = *CachedWebFileProvider::EntryFileName(slashy);
    EXPECT_EQ(slashyName.find('/'), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / slashyName));

    // A failed download stores nothing, so the next load asks again.
    const std::string missing = server->Url("/files/0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Load(provider, missing), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / *CachedWebFileProvider::EntryFileName(missing)));
    EXPECT_EQ(Load(provider, missing), std::nullopt);
    EXPECT_EQ(server->files()->requestCount("0123456789abcdef0123456789abcdef"), 2u);

    // An entry that cannot be read is as good as none, and its write, failing, leaves nothing beside it;
    // a name too long for a file is never stored.
    fs::create_directories(folder / *CachedWebFileProvider::EntryFileName(entries[2].url));
    EXPECT_EQ(Load(provider, entries[2].url), Original(2));
    std::vector<std::string> names = platform::Files::List(folder.string());
    std::vector<std::string> expected = {*CachedWebFileProvider::EntryFileName(entries[2].url), entry.filename().string(),
                                         slashyName};
    // The comparison depends on order, and the file service lists names sorted, so the expected
    // names are sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "no temporary file left behind";
    // Base64 turns 300 characters into 400, well above the 255 bytes that common file systems
    // allow for a name.
    const std::string longUrl = entries[3].url + "?" + std::string(300, 'x');
    EXPECT_EQ(CachedWebFileProvider::EntryFileName(longUrl), std::nullopt);
    EXPECT_EQ(Load(provider, longUrl), Original(3));
    EXPECT_EQ(Load(provider, longUrl), Original(3));
    EXPECT_EQ(server->files()->requestCount(entries[3].hash), 2u);
}

TEST_F(UrlProviderTest, TheMenusPictureCachesLieInTheTemporaryCache) {
    // Set before the caches are first asked for, because they take their folders from this path.
    // The fixture resets both afterwards.
    platform::Paths::SetTemporaryCachePath((dir.path() / "tmpcache").string());
    auto announcements = player::PictureCaches::Announcements();
    // Both calls must give the same object, so that everyone who shows announcements shares one
    // cache.
    EXPECT_EQ(announcements, player::PictureCaches::Announcements());
    EXPECT_EQ(fs::path(announcements->cacheDirectory()), dir.path() / "tmpcache" / "announcements");
    EXPECT_EQ(fs::path(player::PictureCaches::AdBanners()->cacheDirectory()), dir.path() / "tmpcache" / "adbanners");
    EXPECT_TRUE(fs::is_directory(dir.path() / "tmpcache" / "announcements"));
    player::PictureCaches::Install();
    ASSERT_TRUE(player::LoadingModalUI::announcementProviderFactory);
    EXPECT_EQ(player::LoadingModalUI::announcementProviderFactory(), announcements) << "the loading dialog's source";

    // The texture loader reads a picture through it, from the network once and then from disk.
    fs::path pictures = testsupport::BuildDir() / "sample-story";
    // The fixture's story holds generated bytes, so its server is replaced by one for the sample
    // story with a picture that decodes. The fixture's entries still point to the old server and
    // are not used from here on.
    server->Stop();
    StoryServer::Options options;
    options.storyDir = pictures.string();
    server = std::make_unique<StoryServer>(options);
    server->Start();
    const storyserver::StoryFile* sky = server->files()->FindByName("images/sky.png");
    ASSERT_TRUE(sky);
    for (int i = 0; i < 2; ++i) {
        std::shared_ptr<platform::Texture2D> texture;
        bool called = false;
        // A flag separate from the texture lets the pump end on a failed load as well, which the
        // assertion then reports.
        player::TextureLoader::Load(storyserver::FileUrl(*server, *sky), [&](auto t) {
            called = true;
            texture = t;
        }, announcements);
        ASSERT_TRUE(PumpFramesUntil([&] { return called; }));
        ASSERT_TRUE(texture);
        EXPECT_GT(texture->width(), 0);
        // Destroys the first round's texture, so the second round has to load the picture again
        // instead of being handed the same object.
        player::TextureLoader::Release(texture);
    }
    EXPECT_EQ(server->files()->requestCount(sky->hash), 1u);
}

}  // namespace
