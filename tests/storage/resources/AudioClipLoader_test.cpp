/*
 * Tests how sounds become clips when they come from a folder, a zip archive or a web server, both
 * decoded whole and streamed. A test installs a provider in the static ResourceProvider::provider,
 * calls Load on a loader and then inspects its asset and openStream. Folder and zip loads report
 * inside the call, while web loads need frames pumped until the callback has run. Release destroys
 * the clip and closes its stream, so tests keep their own handles to see that happen. Provider,
 * world and mixer are shared by the whole process, so the fixture resets them around each test.
 */
#include "storage/resources/AudioClipLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "storage/resources/LocalFolderProvider.h"
#include "storage/resources/StreamingAudioClipLoader.h"
#include "storage/resources/WebResourceProvider.h"
#include "storage/resources/ZipResourceProvider.h"
#include "platform/web/WebTransport.h"
#include "support/AudioPeers.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"
#include "util/Md5.h"

namespace player {

namespace fs = std::filesystem;
using platform::AudioFormat;

class AudioClipLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::AudioMixer::main().ResetForTests();
        // MakeSounds writes music/theme.ogg, so the folder has to exist first.
        fs::create_directories(dir.path() / "music");
        ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.path().string());
    }
    // The output is closed first: a test that stops at a failed ASSERT while recording would
    // otherwise leave it open for the next one. The provider is reset here too, before the
    // temporary folder it is rooted in goes away with the fixture.
    void TearDown() override {
        platform::AudioOutput::Close();
        ResourceProvider::Reset();
        platform::World::Reset();
        platform::AudioMixer::main().ResetForTests();
        platform::Log::SetQuiet(false);
    }
    fs::path Path(const std::string& name) const { return dir.path() / name; }

    // The resource set's use: one Load, which must report exactly once.
    template <class L>
    std::shared_ptr<L> Loaded(const std::string& name) {
        auto loader = std::make_shared<L>();
        int calls = 0;
        // The callback writes to a local by reference and the count is checked right after Load,
        // so this helper only suits providers that answer inside the call. Web loads count their
        // calls themselves and pump frames.
        loader->Load({name}, [&] { ++calls; });
        EXPECT_EQ(calls, 1) << name;
        return loader;
    }

    // Sounds of every format, under the names a story would give them.
    void MakeSounds() {
        audiotest::SoxSynth(Path("a.wav"), {"-r", "44100", "-c", "2", "-b", "16"}, {"0.3", "sine", "440"});
        audiotest::SoxSynth(Path("music/theme.ogg"), {"-r", "44100", "-c", "2"}, {"0.5", "sine", "330"});
        // AIFF data under a name with no extension: only the leading bytes can tell its format.
        audiotest::SoxSynth(Path("noext"), {"-t", "aiff", "-r", "22050", "-c", "1"}, {"0.2", "sine", "550"});
        // The upper-case extension is deliberate. It checks that the clip keeps the name exactly
        // as asked and, in the URL test, that the extension is matched in any case.
        audiotest::Tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=0.4:sample_rate=44100", "-c:a",
                         "libmp3lame", "-f", "mp3", Path("voice.MP3").string()});
    }

    testsupport::TempDir dir;
    platform::LogCapture log;
};

// Four leading bytes decide, and MP3 is the answer for whatever has no known signature. So a WebP
// file counts as WAV because it also starts with RIFF, while FLAC data, empty input, the three
// bytes "Ogg" and lower-case "oggs" all fall through to MP3. The decoder is left to refuse what
// was guessed wrongly.
TEST_F(AudioClipLoaderTest, TheFormatIsTheLeadingBytes) {
    struct Case {
        std::string bytes;
        AudioFormat format;
    } cases[] = {
        {"OggS\x00\x02", AudioFormat::OggVorbis}, {"RIFF....WAVE", AudioFormat::Wav},
        {"RIFF....WEBP", AudioFormat::Wav},       {"FORM....AIFF", AudioFormat::Aiff},
        {"ID3\x04", AudioFormat::Mp3},            {"\xFF\xFB\x90\x00", AudioFormat::Mp3},
        {"fLaC", AudioFormat::Mp3},               {"Ogg", AudioFormat::Mp3},
        {"", AudioFormat::Mp3},                   {"oggs", AudioFormat::Mp3},
    };
    for (auto& c : cases) {
        auto* b = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(AudioClipLoader::DetectAudioFormat(b, c.bytes.size()), c.format) << c.bytes;
    }
    const uint8_t riff[] = {'R', 'I', 'F', 'F'};
    EXPECT_TRUE(AudioClipLoader::StartsWithAscii(riff, 4, "RIFF"));
    EXPECT_TRUE(AudioClipLoader::StartsWithAscii(riff, 4, "RI"));
    EXPECT_TRUE(AudioClipLoader::StartsWithAscii(riff, 0, ""));
    // The length passed in is the limit, not the array: the fourth byte is there and would match,
    // but with length 3 the prefix is too long.
    EXPECT_FALSE(AudioClipLoader::StartsWithAscii(riff, 3, "RIFF"));
    EXPECT_FALSE(AudioClipLoader::StartsWithAscii(riff, 4, "RIFX"));
}

TEST_F(AudioClipLoaderTest, WebUrlsAndTheirDownloadTypes) {
    for (auto [path, web] : {std::pair{"http://h/a.ogg", true}, {"https://h/a", true}, {"HTTP://h/a", false},
                             {"ftp://h/a", false}, {"music/a.ogg", false}, {"", false}})
        EXPECT_EQ(AudioClipLoader::IsWebUrl(path), web) << path;
    // Here the fallback is Ogg Vorbis, not MP3 as for leading bytes. Only ".wav", ".aiff" and
    // ".mp3" lead elsewhere, so ".aif" is taken for Ogg. The extension belongs to the last path
    // segment: the dots in "h.example/a" and "x.mp3/a" do not count.
    struct Case {
        std::string url;
        AudioFormat type;
    } cases[] = {
        {"https://h/a.wav", AudioFormat::Wav},      {"https://h/a.WAV", AudioFormat::Wav},
        {"https://h/a.aiff", AudioFormat::Aiff},    {"https://h/a.aif", AudioFormat::OggVorbis},
        {"https://h/a.mp3", AudioFormat::Mp3},      {"https://h/A.Mp3", AudioFormat::Mp3},
        {"https://h/a.ogg", AudioFormat::OggVorbis}, {"https://h/a.OGG", AudioFormat::OggVorbis},
        {"https://h/a", AudioFormat::OggVorbis},    {"https://h.example/a", AudioFormat::OggVorbis},
        {"https://h/x.mp3/a", AudioFormat::OggVorbis},
    };
    for (auto& c : cases) EXPECT_EQ(AudioClipLoader::WebAudioType(c.url), c.type) << c.url;
}

TEST_F(AudioClipLoaderTest, FolderClipsAreNamedAsAskedWholeOrStreamedFromTheFile) {
    MakeSounds();
    struct Case {
        std::string name;
        int channels, rate;
    } cases[] = {{"a.wav", 2, 44100}, {"music/theme.ogg", 2, 44100}, {"noext", 1, 22050}, {"voice.MP3", 1, 44100}};
    // Each sound is loaded by both loaders, so the whole clip serves as the reference for the
    // streamed one's length.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = Loaded<AudioClipLoader>(c.name);
        ASSERT_TRUE(whole->asset);
        EXPECT_EQ(whole->asset->name(), c.name);
        EXPECT_FALSE(whole->asset->streaming());
        EXPECT_FALSE(whole->openStream);
        EXPECT_EQ(whole->asset->channels(), c.channels);
        EXPECT_EQ(whole->asset->frequency(), c.rate);

        auto streamed = Loaded<StreamingAudioClipLoader>(c.name);
        ASSERT_TRUE(streamed->asset);
        EXPECT_EQ(streamed->asset->name(), c.name);
        EXPECT_TRUE(streamed->asset->streaming());
        // A folder resource has a real file, so the streaming loader keeps that file open in
        // openStream for as long as the clip may be read. The whole loader leaves the field empty,
        // as checked above.
        ASSERT_TRUE(streamed->openStream);
        EXPECT_TRUE(streamed->openStream->isOpen());
        EXPECT_EQ(streamed->openStream->path(), Path(c.name).string());
        if (!c.name.ends_with(".MP3")) {  // an MP3 header's length is only an estimate
            EXPECT_EQ(streamed->asset->samples(), whole->asset->samples());
        }

        // Release clears the loader's own fields, so the clip and the stream are held here to see
        // that they were really destroyed and closed, not just forgotten.
        auto clip = streamed->asset;
        auto stream = streamed->openStream;
        streamed->Release();
        EXPECT_TRUE(clip->destroyed());
        EXPECT_FALSE(stream->isOpen());
        EXPECT_FALSE(streamed->asset);
        EXPECT_FALSE(streamed->openStream);
        streamed->Release();  // twice is harmless
        whole->Release();
    }
    // None of these loads, nor the repeated Release, may log a line.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(AudioClipLoaderTest, ZipClipsStreamFromMemory) {
    MakeSounds();
    // The archive is flat: arcname keeps only the last part of each path, so music/theme.ogg is
    // stored as theme.ogg.
    audiotest::Tool({"python3", "-c",
                     "import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                     " for p in sys.argv[2:]: z.write(p, arcname=p.split('/')[-1])",
                     Path("pack.zip").string(), Path("a.wav").string(), Path("music/theme.ogg").string()});
    ResourceProvider::provider = std::make_shared<ZipResourceProvider>(Path("pack.zip").string());
    // "THEME.ogg" finds the entry theme.ogg, so zip names match without regard to case, yet the
    // clip carries the name as it was asked for.
    for (std::string name : {"a.wav", "THEME.ogg"}) {
        SCOPED_TRACE(name);
        auto streamed = Loaded<StreamingAudioClipLoader>(name);
        ASSERT_TRUE(streamed->asset);
        EXPECT_TRUE(streamed->asset->streaming());
        EXPECT_EQ(streamed->asset->name(), name);
        EXPECT_FALSE(streamed->openStream);  // nothing to close: the clip owns its bytes
        auto whole = Loaded<AudioClipLoader>(name);
        ASSERT_TRUE(whole->asset);
        EXPECT_EQ(whole->asset->samples(), streamed->asset->samples());
        auto clip = streamed->asset;
        streamed->Release();
        EXPECT_TRUE(clip->destroyed());
    }
}

TEST_F(AudioClipLoaderTest, FailuresDeliverNothingAndLeaveNoFileOpen) {
    audiotest::SoxSynth(Path("good.ogg"), {"-r", "44100", "-c", "2"}, {"1", "sine", "440"});
    audiotest::SoxSynth(Path("x.flac"), {"-r", "44100"}, {"0.2", "sine", "440"});
    audiotest::Tool({"convert", "-size", "8x8", "xc:blue", Path("p.png").string()});
    audiotest::Tool({"cwebp", "-quiet", Path("p.png").string(), "-o", Path("p.webp").string()});
    std::string ogg = testsupport::ReadFile(Path("good.ogg"));
    // Half of a valid file: it still starts with the Ogg signature, so it reaches the Ogg decoder
    // and fails there.
    testsupport::WriteFile(Path("cut.ogg"), ogg.substr(0, ogg.size() / 2));
    // Writes the first 0 to 3 characters of "RIFF", so each file is too short to hold a full
    // signature.
    for (int n = 0; n < 4; ++n) testsupport::WriteFile(Path(std::to_string(n) + ".wav"), std::string("RIFF", n));
    std::string noise;
    // A fixed pattern, the same on every run. It starts 0, 37, 74, 111, which matches no
    // signature, so the data goes to the MP3 decoder despite the .wav name.
    for (int i = 0; i < 3000; ++i) noise.push_back(static_cast<char>(i * 37 % 256));
    testsupport::WriteFile(Path("noise.wav"), noise);

    // Two kinds of failure are told apart. With a missing file, a path outside the root or fewer
    // than four bytes, no stream is left in the loader. When the decoder refuses the data, the
    // stream stays in openStream until Release, so the owner must call Release even after a load
    // that gave no asset.
    struct Case {
        std::string name;
        bool streamStaysOpen;  // a streaming load from a file that was read, then refused by the decoder
    } cases[] = {{"0.wav", false}, {"1.wav", false},   {"2.wav", false},     {"3.wav", false},
                 {"p.webp", true}, {"x.flac", true},   {"cut.ogg", true},    {"noise.wav", true},
                 {"missing.ogg", false}, {"../good.ogg", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = Loaded<AudioClipLoader>(c.name);
        EXPECT_FALSE(whole->asset);
        auto streamed = Loaded<StreamingAudioClipLoader>(c.name);
        EXPECT_FALSE(streamed->asset);
        EXPECT_EQ(static_cast<bool>(streamed->openStream), c.streamStaysOpen);
        // Held across Release, which is expected to close the file although there never was a
        // clip.
        auto stream = streamed->openStream;
        streamed->Release();
        if (stream) {
            EXPECT_FALSE(stream->isOpen());
        }
    }
}

// A clip dropped by its batch while a source still plays it (a cross-fade holds the old track) is heard as
// silence from then on; nothing reads the freed samples or the closed file.
TEST_F(AudioClipLoaderTest, AClipReleasedWhilePlayingFallsSilent) {
    MakeSounds();
    ASSERT_TRUE(platform::AudioOutput::StartRecording(Path("out.wav").string()));
    auto streamed = Loaded<StreamingAudioClipLoader>("music/theme.ogg");
    auto whole = Loaded<AudioClipLoader>("a.wav");
    auto* object = platform::Object::Create("sources");
    auto* music = object->AddComponent<platform::AudioSource>();
    music->SetClip(streamed->asset);
    music->SetLoop(true);
    music->Play();
    object->AddComponent<platform::AudioSource>()->PlayOneShot(whole->asset);
    // One step with both sounds playing comes before the release, so the recording has an audible
    // part to compare with. After 0.1 s the 0.5 s theme and the 0.3 s one-shot both have sound
    // left, so the silence that follows comes from the release and not from their ending.
    platform::FrameLoop::Step(0.1f);
    streamed->Release();
    whole->Release();
    for (int i = 0; i < 3; ++i) platform::FrameLoop::Step(0.1f);
    // Losing its clip does not stop the source: it still counts as playing and just gives silence.
    EXPECT_TRUE(music->isPlaying());
    ASSERT_TRUE(platform::AudioOutput::Close());
    auto out = audiotest::ReadFloatWav(Path("out.wav"));
    // Four steps of 0.1 s give 4800 frames each, which is 48000 frames a second, with two samples
    // a frame: 4 * 4800 * 2 = 38400 values. The first step fills 0 to 9599, so index 1000 lies
    // inside it and the silence must start at exactly 9600.
    ASSERT_EQ(out.size(), 4u * 4800 * 2);
    EXPECT_NE(out[1000], 0.0f);
    for (size_t i = 9600; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

// A provider that names every resource by a URL on the loopback server (and has no bytes of its own).
class UrlNamingProvider : public ResourceProvider {
public:
    explicit UrlNamingProvider(std::string base) : base_(std::move(base)) {}

protected:
    using ResourceProvider::LoadDataImplementation;
    // Answers at once with no data, so a clip can only come from the location given below.
    void LoadDataImplementation(const std::string&, DataCallback callback) override { callback(std::nullopt); }
    // Joins without adding a separator, so the base must end in a slash. The test passes
    // http.Url("/"), and "theme.ogg" becomes the server's /theme.ogg.
    bool ResolvePathImplementation(const std::string& path, std::optional<std::string>& location) override {
        location = base_ + path;
        return true;
    }

private:
    std::string base_;
};

// A URL is downloaded and decoded whole, whichever loader asks, typed by its extension: no extension (or
// another one) is taken for Ogg Vorbis.
TEST_F(AudioClipLoaderTest, UrlsAreDownloadedWholeAndTypedByTheirExtension) {
    MakeSounds();
    testsupport::LoopbackHttp http;
    std::map<std::string, std::string> files = {
        {"/a.wav", "a.wav"},     {"/voice.MP3", "voice.MP3"},  {"/theme.ogg", "music/theme.ogg"},
        {"/theme", "music/theme.ogg"}, {"/wrong.wav", "music/theme.ogg"}, {"/aiff", "noext"}};
    for (auto& [url, file] : files) {
        std::string bytes = testsupport::ReadFile(Path(file));
        // The handler is kept by the server and runs after this loop has moved on, so it captures
        // its own copy of the bytes. The neutral content type gives the loader no hint of the
        // format.
        http.server().Get(url, [bytes](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes, "application/octet-stream");
        });
    }
    http.Start();
    ResourceProvider::provider = std::make_shared<UrlNamingProvider>(http.Url("/"));

    struct Case {
        std::string name;
        bool clip;
    } cases[] = {{"a.wav", true},      {"voice.MP3", true},  {"theme.ogg", true}, {"theme", true},
                 {"wrong.wav", false},  // Ogg data under a WAV name
                 {"aiff", false},       // AIFF data taken for Ogg Vorbis
                 {"missing.ogg", false}};  // HTTP 404
    for (auto& c : cases) {
        // Both loaders must behave alike here: even the streaming one ends up with a clip that is
        // not streamed and with no open stream.
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(c.name + (streaming ? " streaming" : " whole"));
            std::shared_ptr<AudioClipLoader> loader = streaming ? std::make_shared<StreamingAudioClipLoader>()
                                                                : std::make_shared<AudioClipLoader>();
            int calls = 0;
            loader->Load({c.name}, [&] { ++calls; });
            ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return calls > 0; }));
            // One more frame after the first report, so that a second call of the callback would
            // be counted below.
            platform::FrameLoop::Step(0.02f);
            EXPECT_EQ(calls, 1);
            ASSERT_EQ(static_cast<bool>(loader->asset), c.clip);
            EXPECT_FALSE(loader->openStream);
            if (!c.clip) continue;
            EXPECT_EQ(loader->asset->name(), c.name);
            EXPECT_FALSE(loader->asset->streaming());
            EXPECT_GT(loader->asset->samples(), 0);
            loader->Release();
        }
    }
    platform::WebTransport::SetCurrent(nullptr);  // closes kept-alive connections before the server stops
}

// Sounds of a drama come through the web provider like every other file: downloaded against their MD5 and
// cached, and read back from the cache only when the copy still has that MD5. The server can swap the file.
TEST_F(AudioClipLoaderTest, AWebSoundIsCheckedByItsMd5WhetherDownloadedOrCached) {
    audiotest::SoxSynth(Path("good.wav"), {"-r", "44100", "-c", "1", "-b", "16"}, {"0.3", "sine", "440"});
    // Longer than the good sound, 0.7 s against 0.3 s, so the number of samples alone shows which
    // of the two was decoded.
    audiotest::SoxSynth(Path("swapped.wav"), {"-r", "44100", "-c", "1", "-b", "16"}, {"0.7", "square", "200"});
    const std::string good = testsupport::ReadFile(Path("good.wav"));
    const std::string swapped = testsupport::ReadFile(Path("swapped.wav"));
    const int64_t goodFrames = audiotest::SoxFrames(Path("good.wav"));
    // Atomic because the server runs its handlers on other threads while the test changes and
    // reads these values.
    std::atomic<bool> serveSwapped{true};
    std::atomic<int> requests{0};
    testsupport::LoopbackHttp http;
    http.server().Get("/files/voice.wav", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content(serveSwapped ? swapped : good, "audio/wav");
    });
    http.Start();
    const std::string cache = (dir.path() / "cache").string();
    // The MD5 is that of the good file, so the swapped one can never match. The last field is the
    // size in units of 1024 bytes, with one added so that it is never below the real size.
    const WebResourceEntry entry{"voices/hello.wav", Md5Hex(good), http.Url("/files/voice.wav"), std::nullopt, false,
                                 static_cast<int32_t>(good.size() / 1024 + 1)};
    ResourceProvider::provider = std::make_shared<WebResourceProvider>(std::vector<WebResourceEntry>{entry}, true, cache);
    // Cached files are named by their MD5, so the test can look at the copy, replace it or remove
    // it directly.
    const fs::path copy = fs::path(cache) / entry.hash;

    auto load = [&](bool streaming) {
        std::shared_ptr<AudioClipLoader> loader = streaming ? std::make_shared<StreamingAudioClipLoader>()
                                                            : std::make_shared<AudioClipLoader>();
        int calls = 0;
        loader->Load({entry.name}, [&] { ++calls; });
        EXPECT_TRUE(testsupport::PumpFramesUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        return loader;
    };
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "streaming" : "whole");
        // Swapped at the server: every attempt refused, nothing to play, nothing cached.
        serveSwapped = true;
        // The counter runs on from stage to stage, so it is set back before each load whose
        // requests are counted.
        requests = 0;
        auto refused = load(streaming);
        EXPECT_FALSE(refused->asset);
        EXPECT_EQ(requests, 5) << "five attempts";
        EXPECT_FALSE(fs::exists(copy));

        // The real file: played, and cached under its hash.
        serveSwapped = false;
        auto fetched = load(streaming);
        ASSERT_TRUE(fetched->asset);
        EXPECT_EQ(fetched->asset->samples(), goodFrames);
        EXPECT_EQ(fetched->asset->name(), entry.name);
        EXPECT_TRUE(testsupport::ReadFile(copy) == good) << "the cached copy is the real file";
        fetched->Release();

        // Swapped in the cache: refused by its MD5 and fetched again, never played.
        testsupport::WriteFile(copy, swapped);
        requests = 0;
        auto again = load(streaming);
        ASSERT_TRUE(again->asset);
        EXPECT_EQ(again->asset->samples(), goodFrames);
        // One request is enough: the bad copy is found out locally, and the server's file passes
        // at the first attempt.
        EXPECT_EQ(requests, 1);
        EXPECT_TRUE(testsupport::ReadFile(copy) == good) << "the cached copy is the real file";
        again->Release();

        // A sound copy that is whole is played from the cache with no request.
        requests = 0;
        auto cached = load(streaming);
        ASSERT_TRUE(cached->asset);
        // Only now do the two loaders differ: the copy on disk is a real file, so the streaming
        // loader can stream from it.
        EXPECT_EQ(cached->asset->streaming(), streaming);
        EXPECT_EQ(static_cast<bool>(cached->openStream), streaming) << "a streamed clip reads the checked copy";
        EXPECT_EQ(requests, 0);
        cached->Release();
        // Without this the second round would find a valid copy, and its first stage, which
        // expects five refused downloads and no cached file, would fail.
        fs::remove(copy);
    }
    // Drops the transport before http goes out of scope, as in the URL test above.
    platform::WebTransport::SetCurrent(nullptr);
}

}  // namespace player
