/*
 * Runs the texture loader against real picture files written to a temporary folder and read back
 * through a folder provider. The fixture installs that provider as the shared current one, so a
 * test first makes its files and then loads them by name. Loads here finish inside the call, which
 * lets the tests look at the result at once, without pumping frames. The cases cover formats,
 * sizes read from headers, the size limiter, failures that must still be reported, and who may
 * destroy a texture. The provider and the limiter are static state, so both are cleared after
 * every test.
 */
#include "storage/resources/TextureLoader.h"

#include <gtest/gtest.h>

#include "image/ImageFixtures.h"
#include "platform/services/Log.h"
#include "storage/resources/LocalFolderProvider.h"

namespace player {

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.path().string()); }
    // A limiter set by a test captures that test's locals by reference. Left in place, it would be
    // called by the next test's loads with those locals gone.
    void TearDown() override {
        ResourceProvider::Reset();
        TextureLoader::sizeLimiter = nullptr;
    }

    // Loads through the current provider; the callback must come exactly once.
    TextureLoader::TexturePtr LoadOnce(const std::string& name) {
        int calls = 0;
        TextureLoader::TexturePtr result;
        // The lambda writes to locals by reference, which holds only because the folder provider
        // answers before Load returns. With a provider that answers later, the count below would
        // still be 0.
        TextureLoader::Load(name, [&](TextureLoader::TexturePtr t) {
            ++calls;
            result = t;
        });
        EXPECT_EQ(calls, 1) << name;
        return result;
    }

    // Writes one picture into the folder the current provider reads, so its name can go straight
    // to LoadOnce. The output may carry a coder prefix, which does not become part of the file's
    // name.
    imagetest::Bytes Make(const std::string& output, int w, int h, const std::vector<std::string>& options = {}) {
        return imagetest::MakeImage(dir.path(), output, imagetest::RandomRgba(w, h, 7, true), w, h, options);
    }

    testsupport::TempDir dir;
};

TEST_F(TextureLoaderTest, EveryFormatByContentGivesANamedTexture) {
    struct Case {
        std::string file;  // written by ImageMagick (a coder prefix picks the format, whatever the name)
        std::vector<std::string> options;
        platform::TextureFormat format;
    } cases[] = {
        {"a.png", {}, platform::TextureFormat::RGBA32},
        {"b.jpg", {"-quality", "90"}, platform::TextureFormat::RGBA32},
        {"BMP3:c.bmp", {"-alpha", "off", "-type", "TrueColor"}, platform::TextureFormat::RGBA32},
        {"d.tga", {"-alpha", "off"}, platform::TextureFormat::RGB24},
        {"e.dds", {"-define", "dds:compression=dxt1", "-define", "dds:mipmaps=0"}, platform::TextureFormat::DXT1},
        {"PNG:f.bin", {}, platform::TextureFormat::RGBA32},  // unknown extension: by content
    };
    for (auto& c : cases) {
        Make(c.file, 12, 8, c.options);
        // Drops the coder prefix: in "BMP3:c.bmp" the colon is at 4, so the name starts at 5 and
        // is "c.bmp". Without a colon find gives npos, npos + 1 wraps to 0, and the whole name
        // stays.
        std::string name = c.file.substr(c.file.find(':') + 1);
        auto texture = LoadOnce(name);
        ASSERT_TRUE(texture) << name;
        EXPECT_EQ(texture->width(), 12) << name;
        EXPECT_EQ(texture->height(), 8) << name;
        EXPECT_EQ(texture->name(), name);
        EXPECT_EQ(texture->format(), c.format) << name;
        EXPECT_FALSE(texture->isReadable()) << name;
    }
}

TEST_F(TextureLoaderTest, WebPThroughTheRuntimeLibrary) {
    Make("w.png", 10, 6);
    // Needs the cwebp tool on the machine; the assertion ends the test here if encoding fails,
    // before a missing file could look like a loader failure.
    ASSERT_EQ(testsupport::Run({"cwebp", "-quiet", "-lossless", (dir.path() / "w.png").string(), "-o",
                                (dir.path() / "w.webp").string()})
                  .exitCode,
              0);
    auto texture = LoadOnce("w.webp");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 10);
    EXPECT_EQ(texture->height(), 6);
}

TEST_F(TextureLoaderTest, NothingForShortUnknownMissingAndHeicData) {
    testsupport::WriteFile(dir.path() / "fifteen", std::string(15, 'x'));
    // Sixteen zero bytes are one more than the file above has, but they carry no picture
    // signature.
    testsupport::WriteFile(dir.path() / "zeros", std::string(16, '\0'));
    EXPECT_FALSE(LoadOnce("fifteen"));
    EXPECT_FALSE(LoadOnce("zeros"));
    EXPECT_FALSE(LoadOnce("missing.png"));

    Make("h.png", 16, 16);
    auto heif = testsupport::Run({"heif-enc", "-q", "50", (dir.path() / "h.png").string(), "-o",
                                  (dir.path() / "h.heic").string()});
    ASSERT_EQ(heif.exitCode, 0);
    // Capture begins after the three earlier failures, so the exact comparison below sees just
    // what the HEIC load logs.
    platform::LogCapture log;
    EXPECT_FALSE(LoadOnce("h.heic"));
    EXPECT_EQ(log.Lines(platform::LogLevel::Error), std::vector<std::string>{"HEIC is not supported on this platform"});
}

// A picture that really measures 8 by 8 must not be mistaken for a failed decode because of its
// size.
TEST_F(TextureLoaderTest, ARealEightByEightPictureIsKept) {
    Make("eight.png", 8, 8);
    Make("eight.jpg", 8, 8);
    EXPECT_TRUE(LoadOnce("eight.png"));
    EXPECT_TRUE(LoadOnce("eight.jpg"));
}

TEST_F(TextureLoaderTest, ResolutionFromHeaders) {
    struct Case {
        std::string file;
        std::vector<std::string> options;
    } cases[] = {{"r.png", {}}, {"r.jpg", {}}, {"p.jpg", {"-interlace", "JPEG"}}};  // progressive: marker C2
    for (auto& c : cases) {
        auto bytes = Make(c.file, 33, 21, c.options);
        int w = 0, h = 0;
        ASSERT_TRUE(TextureLoader::GetResolution(bytes, w, h)) << c.file;
        EXPECT_EQ(w, 33);
        EXPECT_EQ(h, 21);
    }
    int w = 0, h = 0;
    // Forty bytes are enough to look at, but zeros match no header, so the answer is false rather
    // than a size of 0 by 0.
    EXPECT_FALSE(TextureLoader::GetResolution(imagetest::Bytes(40, 0), w, h));
}

TEST_F(TextureLoaderTest, SizeLimiterDownscales) {
    Make("big.png", 64, 32);
    std::string seen;
    // The limiter gets the picture's own size and changes it in place: 64 / 4 gives a width of 16,
    // and the height of 0 is raised to 1.
    TextureLoader::sizeLimiter = [&](const std::string& name, int& w, int& h) {
        seen = name;
        w /= 4;
        h = 0;  // below 1 becomes 1
    };
    auto texture = LoadOnce("big.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(seen, "big.png");
    EXPECT_EQ(texture->width(), 16);
    EXPECT_EQ(texture->height(), 1);
    EXPECT_EQ(texture->name(), "big.png");
}

// A texture that cannot be made at the size asked for is a failed load, reported once like any other.
TEST_F(TextureLoaderTest, AFailedDownscaleStillReportsOnce) {
    Make("big.png", 64, 32);
    TextureLoader::sizeLimiter = [](const std::string&, int& w, int& h) {
        w = 1;
        // One above the largest side a texture may have, so the picture itself is fine and only
        // making the scaled texture fails.
        h = platform::Texture2D::kMaxSize + 1;
    };
    platform::LogCapture log;
    EXPECT_FALSE(LoadOnce("big.png"));
    EXPECT_TRUE(log.Contains("Unable to decode texture big.png: "));

    auto loader = std::make_shared<TextureLoader>();
    int completions = 0;
    // The slot form has no texture argument: a failure shows as a completion that leaves the asset
    // empty.
    loader->Load({"big.png"}, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(loader->asset);
}

TEST_F(TextureLoaderTest, ReleaseSparesBuiltinTextures) {
    platform::LogCapture log;
    TextureLoader::Release(platform::Texture2D::whiteTexture());
    EXPECT_EQ(log.Lines(platform::LogLevel::Error), std::vector<std::string>{"Tried to destroy built-in texture"});
    EXPECT_FALSE(platform::Texture2D::whiteTexture()->IsDestroyed());
    // Releasing null must simply return, so callers need no check of their own.
    TextureLoader::Release(nullptr);

    Make("x.png", 4, 4);
    auto texture = LoadOnce("x.png");
    ASSERT_TRUE(texture);
    TextureLoader::Release(texture);
    // The test's own pointer keeps the object alive, so its destroyed state can still be asked for
    // after the release.
    EXPECT_TRUE(texture->IsDestroyed());
}

TEST_F(TextureLoaderTest, ResourceSetSlotStoresTheTextureAndAnExplicitProvider) {
    Make("slot.png", 5, 3);
    auto loader = std::make_shared<TextureLoader>();
    bool done = false;
    loader->Load({"slot.png"}, [&] { done = true; });
    EXPECT_TRUE(done);
    ASSERT_TRUE(loader->asset);
    EXPECT_EQ(loader->asset->width(), 5);
    // A second pointer tells two effects apart: the slot forgets its texture, and the texture
    // itself is destroyed, not just let go.
    auto held = loader->asset;
    loader->Release();
    EXPECT_FALSE(loader->asset);
    EXPECT_TRUE(held->IsDestroyed());

    // An explicit provider is used instead of the current one.
    testsupport::TempDir other;
    imagetest::MakeImage(other.path(), "only-here.png", imagetest::RandomRgba(2, 2, 1), 2, 2, {});
    TextureLoader::TexturePtr got;
    TextureLoader::Load("only-here.png", [&](TextureLoader::TexturePtr t) { got = t; },
                        std::make_shared<LocalFolderProvider>(other.path().string()));
    EXPECT_TRUE(got);
    // The explicit provider served that one call; the current provider is unchanged, and its
    // folder has no such file.
    EXPECT_FALSE(LoadOnce("only-here.png"));
}

}  // namespace player
