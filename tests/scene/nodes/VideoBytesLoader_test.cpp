// The video loaders over the web provider: a video is a file of the drama like any other, so it is
// downloaded against its MD5 and cached, and a cached copy is handed out to be opened only while it still
// has that MD5. The server here can swap the clip for another one.

#include "scene/nodes/VideoBytesLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransport.h"
#include "storage/resources/WebResourceProvider.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/VideoClips.h"
#include "support/WebPump.h"
#include "util/Md5.h"

namespace player {
namespace {

namespace fs = std::filesystem;

class VideoLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        WebResourceProvider::ResetStatics();
        good = testsupport::ReadFile(videotest::Clip(64, 48, 0.5));
        swapped = testsupport::ReadFile(videotest::Clip(96, 64, 0.5));
        http.server().Get("/files/op.mp4", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(serveSwapped ? swapped : good, "video/mp4");
        });
        http.Start();
        entry = {"videos/op.mp4", Md5Hex(good), http.Url("/files/op.mp4"), std::nullopt, false,
                 static_cast<int32_t>(good.size() / 1024 + 1)};
        cache = (dir.path() / "cache").string();
        ResourceProvider::provider = std::make_shared<WebResourceProvider>(std::vector<WebResourceEntry>{entry}, true, cache);
        copy = fs::path(cache) / (entry.hash + ".mp4");
    }
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);
        http.Stop();
        ResourceProvider::Reset();
        WebResourceProvider::ResetStatics();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }

    template <class L>
    std::shared_ptr<L> Loaded() {
        auto loader = std::make_shared<L>();
        int calls = 0;
        loader->Load({entry.name}, [&] { ++calls; });
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        return loader;
    }
    // What the loader hands the player: the bytes themselves, or those of the file it would open.
    template <class L>
    static std::optional<std::string> Played(const L& loader) {
        if (!loader.asset) return std::nullopt;
        if (loader.asset->path) return testsupport::ReadFile(*loader.asset->path);
        if (loader.asset->data) return std::string(loader.asset->data->begin(), loader.asset->data->end());
        return std::nullopt;
    }
    bool CopyIsGood() const { return fs::exists(copy) && testsupport::ReadFile(copy) == good; }

    testsupport::TempDir dir;
    testsupport::LoopbackHttp http;
    std::string good, swapped, cache;
    fs::path copy;
    WebResourceEntry entry;
    std::atomic<bool> serveSwapped{false};
    std::atomic<int> requests{0};
};

TEST_F(VideoLoaderTest, ASwappedVideoAtTheServerIsRefusedByItsMd5AndNothingIsPlayed) {
    serveSwapped = true;
    auto file = Loaded<VideoFileLoader>();
    EXPECT_FALSE(file->asset) << "no place to open, no bytes";
    EXPECT_EQ(requests, 5) << "five attempts, each refused";
    auto bytes = Loaded<VideoBytesLoader>();
    EXPECT_FALSE(bytes->asset);
    EXPECT_FALSE(fs::exists(copy)) << "nothing cached";
}

TEST_F(VideoLoaderTest, AVideoIsFetchedIntoTheCacheAndOpenedFromItOnlyWhileItsCopyIsWhole) {
    // Not yet cached: fetched, checked and cached; this first time the player gets the bytes.
    auto first = Loaded<VideoFileLoader>();
    ASSERT_TRUE(first->asset);
    EXPECT_FALSE(first->asset->path) << "never the web address";
    EXPECT_TRUE(Played(*first) == good);
    EXPECT_TRUE(CopyIsGood());
    EXPECT_EQ(requests, 1);

    // Cached: the file to open is the copy, with no request.
    auto cached = Loaded<VideoFileLoader>();
    ASSERT_TRUE(cached->asset && cached->asset->path);
    EXPECT_EQ(fs::path(*cached->asset->path), copy);
    EXPECT_EQ(requests, 1);

    // Swapped in the cache: refused by its MD5, fetched again, and the copy mended.
    for (bool loops : {false, true}) {
        SCOPED_TRACE(loops ? "looping (bytes)" : "not looping (file)");
        testsupport::WriteFile(copy, swapped);
        requests = 0;
        std::optional<std::string> played =
            loops ? Played(*Loaded<VideoBytesLoader>()) : Played(*Loaded<VideoFileLoader>());
        ASSERT_TRUE(played);
        EXPECT_TRUE(*played == good) << "the swapped clip is never played";
        EXPECT_EQ(requests, 1);
        EXPECT_TRUE(CopyIsGood());
    }
}

}  // namespace
}  // namespace player
