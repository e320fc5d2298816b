// The native video player facade and its back ends: the back-end choice, loads and their callbacks, play and
// pause before readiness, the deferred release, the global volume, and the engine back end's ".mp4" rule,
// cache copies (named as md5sum names them) and web addresses from a loopback server.

#include "scene/nodes/NativeVideoPlayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "audio/Audio.h"
#include "engine/PlaybackSettings.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/Log.h"
#include "scene/nodes/NativeVideoPlayer_Android.h"
#include "scene/nodes/NativeVideoPlayer_VLC.h"
#include "scene/nodes/NativeVideoPlayer_Vantor.h"
#include "support/AudioPeers.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/VideoClips.h"

namespace {

using namespace player;
namespace fs = std::filesystem;

// A back end that does what the test says and keeps a journal of the calls.
struct FakeImpl : NativeVideoPlayerImpl {
    // Belongs to the fixture and is shared by all fakes of a test, so it shows the order of calls
    // across players.
    std::vector<std::string>* journal;
    // LoadFile and LoadUrl answer with loads, LoadData with loadsData. The latter is false by
    // default, which sends bytes down the cache file path.
    bool loads = true, loadsData = false, ready = false;
    std::shared_ptr<platform::Texture> texture;
    // No test sets −1, so any other value shows that the facade has passed a volume on.
    float volume = -1;

    explicit FakeImpl(std::vector<std::string>* j) : journal(j) {}
    void Note(std::string s) { journal->push_back(std::move(s)); }
    std::shared_ptr<platform::Texture> GetTexture() override { return texture; }
    // The comma notes the call first and then returns the prepared answer, so refused loads are in
    // the journal too.
    bool LoadFile(const std::string&, bool) override { return Note("LoadFile"), loads; }
    bool LoadUrl(const std::string&, bool) override { return Note("LoadUrl"), loads; }
    bool LoadData(const platform::Bytes&, bool) override { return Note("LoadData"), loadsData; }
    bool IsReady() override { return ready; }
    // Kept as a value and not noted, so that tests comparing the whole journal see only loads and
    // playback.
    void SetVolume(float v) override { volume = v; }
    void Play() override { Note("Play"); }
    void Pause() override { Note("Pause"); }
    void Stop() override { Note("Stop"); }
    void Update() override {}
    void Close() override { Note("Close"); }
    // This name appears in the facade's log lines about calls a back end does not implement.
    const char* TypeName() const override { return "FakeImpl"; }
};

class NativeVideoPlayerTest : public ::testing::Test {
protected:
    // The world, mixer, paths and the player's chosen back end are global, so they are reset
    // before each test as well as after it. The cache folder is only named here and not created; a
    // load has to make it.
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::AudioMixer::main().ResetForTests();
        NativeVideoPlayer::ResetForTests();
        platform::Paths::SetTemporaryCachePath((dir.path() / "cache" / "videos").string());
        file = dir.path() / "present.mp4";
        // The fake never reads the file, but the facade turns down a path that does not exist
        // before a back end sees it.
        testsupport::WriteFile(file, "not looked at by a fake");
    }
    // A failed ASSERT leaves a test at once, possibly with a recording still running, so the
    // output is closed here too.
    void TearDown() override {
        platform::AudioOutput::Close();
        platform::World::Reset();
        NativeVideoPlayer::ResetForTests();
        platform::AudioMixer::main().ResetForTests();
        platform::Paths::Reset();
        platform::Log::SetQuiet(false);
    }
    static void Frames(int n, float dt = 1.0f / 30) {
        for (int i = 0; i < n; ++i) platform::FrameLoop::Step(dt);
    }
    // Every player gets a fake; the last one made is `fake`.
    void UseFakes(std::function<void(FakeImpl&)> setup = nullptr) {
        // The setup is captured by value because the factory runs later, whenever a player loads.
        // It is applied before the facade gets the fake. The fixture keeps its own reference, so a
        // fake can still be looked at after its player has let it go.
        NativeVideoPlayer::UseFactoryForTests([this, setup] {
            auto impl = std::make_shared<FakeImpl>(&journal);
            if (setup) setup(*impl);
            fake = impl;
            fakes.push_back(impl);
            return impl;
        });
    }
    // The digest comes from an outside tool, so it does not depend on the code under test. The
    // first 32 characters of the output are the digest; the file name follows.
    std::string Md5sum(const fs::path& path) {
        auto r = testsupport::Run({"md5sum", path.string()});
        EXPECT_EQ(r.exitCode, 0);
        return r.out.substr(0, 32);
    }
    // Tells a file left alone from one put in its place, which would have another inode even with
    // the same content.
    static ino_t Inode(const fs::path& path) {
        struct stat s {};
        EXPECT_EQ(stat(path.c_str(), &s), 0) << path;
        return s.st_ino;
    }

    testsupport::TempDir dir;
    fs::path file;
    std::vector<std::string> journal;
    std::shared_ptr<FakeImpl> fake;
    std::vector<std::shared_ptr<FakeImpl>> fakes;
    platform::LogCapture log;
};

// Neither of the other back ends is available here, which leaves the engine's own.
TEST_F(NativeVideoPlayerTest, TheEngineBackEndIsChosenOnceWithItsLogLine) {
    EXPECT_EQ(platform::DeviceInfo::GraphicsDeviceType(), platform::GraphicsDeviceType::Software);
    EXPECT_FALSE(NativeVideoPlayer_Android::IsAvailable());
    EXPECT_FALSE(NativeVideoPlayer_VLC::IsAvailable());
    NativeVideoPlayer a, b;
    // Loading a missing file is enough to trigger the choice. The second player must not log it
    // again, and as the whole log is compared, the failed loads themselves must stay silent.
    EXPECT_FALSE(a.Load(dir.path() / "none.mp4", false, nullptr));
    EXPECT_FALSE(b.Load(dir.path() / "none.mp4", false, nullptr));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"NativeVideoPlayer: using Vantor implementation"});
    EXPECT_NE(std::dynamic_pointer_cast<NativeVideoPlayer_Vantor>(NativeVideoPlayer::Create()), nullptr);
}

TEST_F(NativeVideoPlayerTest, FailedLoadsRunTheCallbackAsEachFormSays) {
    UseFakes();
    struct Case {
        const char* name;
        // Each entry passes an argument of an exact type, which selects the overload of Load: an
        // empty string is a path, a null pointer is data.
        std::function<bool(NativeVideoPlayer&, NativeVideoPlayer::Action)> load;
        // An empty path fails without a callback, while absent data and a missing file run it
        // once, so a caller cannot count on the callback after every failed load.
        int callbacks;
    };
    const Case cases[] = {
        {"an empty path", [](auto& p, auto cb) { return p.Load(std::string(), false, cb); }, 0},
        {"no data", [](auto& p, auto cb) { return p.Load(std::shared_ptr<const platform::Bytes>(), false, cb); }, 1},
        {"a missing file", [&](auto& p, auto cb) { return p.Load((dir.path() / "gone.mp4").string(), false, cb); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeVideoPlayer p;
        int callbacks = 0;
        EXPECT_FALSE(c.load(p, [&] { ++callbacks; }));
        EXPECT_EQ(callbacks, c.callbacks);
        // A failed load leaves neither a back end nor a scene object behind.
        EXPECT_EQ(p.impl(), nullptr);
        EXPECT_EQ(p.holder(), nullptr);
    }
    // Replaces the first factory with one whose fakes refuse both files and addresses.
    UseFakes([](FakeImpl& f) { f.loads = false; });
    NativeVideoPlayer p;
    int callbacks = 0;
    // The address is never contacted, as the fake only notes the call.
    EXPECT_FALSE(p.Load("https://example.invalid/a.mp4", false, [&] { ++callbacks; }));
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(log.HasLine("NativeVideoPlayer: LoadUrl is not implemented by FakeImpl, using fallback"));
    EXPECT_FALSE(p.Load(file.string(), false, [&] { ++callbacks; }));
    // The count runs on from the load before, so this refused file added exactly one callback.
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(p.impl(), nullptr);
}

// Follows one player from load to pause. Being ready and having a texture are separate steps: the
// first runs the callback, the second makes the player prepared and lets the waiting request
// through.
TEST_F(NativeVideoPlayerTest, PlayAndPauseBeforeReadinessWaitForTheFirstTexture) {
    UseFakes();
    NativeVideoPlayer p;
    int ready = 0;
    ASSERT_TRUE(p.Load(file.string(), false, [&] { ++ready; }));
    ASSERT_NE(p.holder(), nullptr);
    EXPECT_EQ(p.holder()->name(), "VideoPlayer");
    EXPECT_FALSE(p.prepared());
    // Only the last request before readiness counts, so these three calls reach the back end as a
    // single Play.
    p.Play();
    p.Pause();
    p.Play();
    Frames(2);
    EXPECT_EQ(journal, std::vector<std::string>{"LoadFile"});  // nothing reached the back end yet
    fake->ready = true;  // ready, but without a texture: the callback runs, the player keeps asking
    Frames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(p.prepared());
    // Readiness was already reported, so the texture completes the preparation without running the
    // callback again.
    fake->texture = platform::Texture2D::Create(16, 8);
    Frames(1);
    EXPECT_TRUE(p.prepared());
    EXPECT_EQ(ready, 1);
    // The size is that of the texture, 16 × 8, since the fake offers no other source for it.
    EXPECT_EQ(p.GetWidth(), 16);
    EXPECT_EQ(p.GetHeight(), 8);
    EXPECT_EQ(journal, (std::vector<std::string>{"LoadFile", "Play"}));
    p.Pause();
    // The player is already paused, so the second call stops at the facade.
    p.Pause();
    EXPECT_EQ(journal.back(), "Pause");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Pause"), 1);
}

// Close stops playback and drops the back end from the player at once, but the back end's own
// Close waits for the fourth frame.
TEST_F(NativeVideoPlayerTest, ClosingKeepsTheBackEndForFourFramesAndRunsAPendingCallback) {
    UseFakes();
    NativeVideoPlayer p;
    int ready = 0;
    ASSERT_TRUE(p.Load(file.string(), false, [&] { ++ready; }));
    p.Play();
    // This reference turns false when the object is destroyed, which makes its end visible from
    // outside.
    platform::Ref<platform::Object> holder(p.holder());
    Frames(1);
    p.Close();
    EXPECT_EQ(ready, 1);  // closed before it was ready
    EXPECT_EQ(journal, (std::vector<std::string>{"LoadFile", "Stop"}));
    EXPECT_EQ(p.impl(), nullptr);
    // In the first three frames the back end must stay open and its holder alive.
    for (int frame = 1; frame <= 3; ++frame) {
        Frames(1);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "Close"), 0) << frame;
        EXPECT_TRUE(holder);
    }
    Frames(1);
    EXPECT_EQ(journal.back(), "Close");
    // The holder is looked at one frame after the back end's Close, which must not be repeated in
    // that frame.
    Frames(1);
    EXPECT_FALSE(holder);  // the holder goes with it
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Close"), 1);
    EXPECT_TRUE(NativeVideoPlayer::openPlayers()->empty());
}

TEST_F(NativeVideoPlayerTest, TheGlobalVolumeReachesOpenAndLaterPlayers) {
    UseFakes();
    NativeVideoPlayer first;
    ASSERT_TRUE(first.Load(file.string(), false, nullptr));
    // The fake member moves on to the newest player, so the first one is kept here.
    auto firstImpl = fake;
    // The volume is handed over during the load, without a frame being stepped.
    EXPECT_EQ(firstImpl->volume, 1.0f);
    NativeVideoPlayer::SetGlobalVolume(0.25f);
    EXPECT_EQ(firstImpl->volume, 0.25f);
    NativeVideoPlayer later;
    ASSERT_TRUE(later.Load(file.string(), false, nullptr));
    // A player loaded after the change starts with the current volume and not with 1.
    EXPECT_EQ(fake->volume, 0.25f);
    NativeVideoPlayer::SetGlobalVolume(1.5f);  // passed on as given
    EXPECT_EQ(firstImpl->volume, 1.5f);
    EXPECT_EQ(fake->volume, 1.5f);
    EXPECT_EQ(NativeVideoPlayer::openPlayers()->size(), 2u);
}

TEST_F(NativeVideoPlayerTest, BytesGoToACacheFileNamedByTheirDigest) {
    UseFakes();  // a back end that cannot load from memory
    // A real clip is used only as a source of bytes; the fake does not decode it.
    std::string content = testsupport::ReadFile(videotest::Clip(320, 240));
    auto bytes = std::make_shared<const platform::Bytes>(content.begin(), content.end());
    testsupport::WriteFile(dir.path() / "copy.mp4", content);
    // The expected name is worked out by md5sum from a copy of the same bytes, and the facade's
    // own digest is then held against it.
    const fs::path cached = dir.path() / "cache" / "videos" / (Md5sum(dir.path() / "copy.mp4") + ".mp4");
    EXPECT_EQ(NativeVideoPlayer::ContentHash(*bytes), cached.stem().string());

    NativeVideoPlayer p;
    // Neither "cache" nor "videos" exists yet, so the load has to create both levels.
    ASSERT_TRUE(p.Load(bytes, false, nullptr));  // the folder is made
    EXPECT_EQ(testsupport::ReadFile(cached), content);
    EXPECT_TRUE(log.HasLine("NativeVideoPlayer: LoadData is not implemented by FakeImpl, using fallback"));
    const ino_t first = Inode(cached);
    ASSERT_TRUE(p.Load(bytes, false, nullptr));
    EXPECT_EQ(Inode(cached), first);  // reused, not written again
    // The name still fits but the content does not, so the next load has to look inside the file
    // and write it again.
    testsupport::WriteFile(cached, "something else");
    ASSERT_TRUE(p.Load(bytes, false, nullptr));
    EXPECT_EQ(testsupport::ReadFile(cached), content);

    // A cache that cannot be written fails the load, with the callback.
    platform::Paths::SetTemporaryCachePath((file / "under-a-file").string());
    int ready = 0;
    // The cache path now lies beneath a regular file, where no folder can be made.
    EXPECT_FALSE(p.Load(bytes, false, [&] { ++ready; }));
    EXPECT_EQ(ready, 1);
    // No fake was ever ready, so this true does not come from a texture: after a failed load there
    // is nothing left to wait for.
    EXPECT_TRUE(p.prepared());
}

TEST_F(NativeVideoPlayerTest, TheEngineBackEndPlaysMp4InPlaceAndCopiesOtherNamesOnce) {
    fs::path clip = videotest::Clip(320, 240);
    // Only the name differs from the clip, so the digest of the clip also names the cached copy.
    fs::path upper = videotest::Copy(clip, "clip-upper.MOV");
    const fs::path cached = dir.path() / "cache" / "videos" / (Md5sum(clip) + ".mp4");
    struct Case {
        fs::path path;
        std::string played;
    };
    // The clip is played from its own path, while the other name leads to the cache. The repeated
    // case finds the copy already there and must end at the same path.
    for (const Case& c : {Case{clip, clip.string()}, Case{upper, cached.string()}, Case{upper, cached.string()}}) {
        SCOPED_TRACE(c.path.string());
        NativeVideoPlayer p;
        int ready = 0;
        ASSERT_TRUE(p.Load(c.path.string(), false, [&] { ++ready; }));
        // The facade returns the general interface; the cast gives access to the engine's player
        // and its settings.
        auto* vantor = dynamic_cast<NativeVideoPlayer_Vantor*>(p.impl().get());
        ASSERT_NE(vantor, nullptr);
        EXPECT_EQ(vantor->player()->url(), c.played);
        EXPECT_FALSE(vantor->player()->playOnAwake());
        EXPECT_EQ(vantor->player()->audioOutputMode(), platform::VideoAudioOutputMode::Direct);
        p.Play();
        Frames(4);
        EXPECT_EQ(ready, 1);
        EXPECT_TRUE(p.prepared());
        EXPECT_EQ(p.GetWidth(), 320);
        EXPECT_TRUE(vantor->player()->isPlaying());
        if (c.path == upper) {
            EXPECT_EQ(testsupport::ReadFile(cached), testsupport::ReadFile(clip));
        }
        // Stop, then Play, starts over.
        vantor->Stop();
        EXPECT_EQ(vantor->player()->time(), 0);
        // Stop and Play go straight to the back end here, past the facade and its own record of
        // what is playing.
        vantor->Play();
        Frames(1);
        // One frame of 1/30 second after the restart the time is 1/30, so nothing of the first run
        // remains.
        EXPECT_NEAR(vantor->player()->time(), 1.0 / 30, 1e-4);
    }
    // The loop has left the cached copy in place; a further load has to reuse that very file.
    const ino_t copy = Inode(cached);
    NativeVideoPlayer again;
    ASSERT_TRUE(again.Load(upper.string(), false, nullptr));
    EXPECT_EQ(Inode(cached), copy);
}

// The damaged file exists, so Load succeeds and the error only comes up in later frames. The
// callback still has to run, or whoever waits for the video would wait for good.
TEST_F(NativeVideoPlayerTest, APreparationErrorLeavesTheVideoBlankAfterOneCallback) {
    fs::path cut = videotest::Cut(videotest::Clip(320, 240, 2.0), 0.4, "cut-for-facade.mp4");
    NativeVideoPlayer p;
    int ready = 0;
    ASSERT_TRUE(p.Load(cut.string(), false, [&] { ++ready; }));
    p.Play();
    Frames(6);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(p.texture(), nullptr);
    EXPECT_FALSE(p.prepared());
    // The back end counts as ready although preparation failed, and the player stays unprepared
    // because no texture came.
    EXPECT_TRUE(p.impl()->IsReady());
    // Only the start of the line is compared, as the words after the path are the reason for the
    // error.
    EXPECT_TRUE(log.Contains("WaitForPrepare " + cut.string() + ": "));
}

TEST_F(NativeVideoPlayerTest, WebAddressesPlayOnlyWhenTheyEndInMp4) {
    fs::path clip = videotest::Clip(320, 240);
    testsupport::LoopbackHttp http;
    http.server().set_mount_point("/", clip.parent_path().string());
    http.Start();
    const std::string name = "/" + clip.filename().string();
    struct Case {
        std::string url;
        bool loads;
    };
    // The test is on the last characters of the whole address, with case: a query after ".mp4" or
    // an ending of ".MP4" is refused, even though the query form names a file the server has.
    for (const Case& c : {Case{http.Url(name), true}, Case{http.Url(name + "?v=2"), false},
                          Case{http.Url(name.substr(0, name.size() - 4) + ".MP4"), false}}) {
        SCOPED_TRACE(c.url);
        // Each case should find only its own lines in the log.
        log.Clear();
        NativeVideoPlayer p;
        int ready = 0;
        EXPECT_EQ(p.Load(c.url, false, [&] { ++ready; }), c.loads);
        if (!c.loads) {
            // No frame has been stepped, so the callback ran inside Load.
            EXPECT_EQ(ready, 1);
            EXPECT_TRUE(log.HasLine("NativeVideoPlayer: LoadUrl is not implemented by NativeVideoPlayer_Vantor, using fallback"));
            continue;
        }
        p.Play();
        Frames(3);
        EXPECT_EQ(ready, 1);
        ASSERT_TRUE(p.prepared());
        EXPECT_EQ(p.GetWidth(), 320);
    }
}

// Records the program's sound and compares it sample by sample with the sound ffmpeg takes from
// the same clip, multiplied by the expected level.
TEST_F(NativeVideoPlayerTest, TheVideoSoundTakesTheGlobalVolumeAndTheMainVolumeOnce) {
    fs::path clip = videotest::Clip(320, 240, 2.0);
    std::vector<float> want = videotest::FfmpegSound(clip);
    auto* object = platform::Object::Create("Audio");
    platform::AudioSource* s[4];
    // The reference lets the loop fill the array, whose four sources the audio module is given
    // next.
    for (auto*& source : s) source = object->AddComponent<platform::AudioSource>();
    auto* audio = object->AddComponent<Audio>(s[0], s[1], s[2], s[3], &platform::AudioMixer::main(), "MasterVolume");
    struct Case {
        const char* name;
        std::function<void()> set;
        float level;
    };
    // The second case leaves the global volume at 0.5, and the third sets a main volume of 0.5 on
    // top. The expected level is still 0.5 and not 0.25, so the two must not be multiplied.
    const Case cases[] = {
        {"full", [] { NativeVideoPlayer::SetGlobalVolume(1.0f); }, 1.0f},
        {"SetGlobalVolume(0.5)", [] { NativeVideoPlayer::SetGlobalVolume(0.5f); }, 0.5f},
        {"a main volume of 0.5 through the audio module",
         [audio] {
             PlaybackSettings settings;
             settings.mainVolume = 0.5f;
             audio->ApplySettings(settings);
         },
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // Recording starts before the player exists, so the file opens with a silent stretch that
        // the comparison has to skip.
        ASSERT_TRUE(platform::AudioOutput::StartRecording((dir.path() / "out.wav").string()));
        NativeVideoPlayer p;
        ASSERT_TRUE(p.Load(clip.string(), false, nullptr));
        Frames(3);  // ready, playing from the frame the texture came
        ASSERT_TRUE(p.prepared());
        p.Play();
        // Marks the place in the recording where the video's first sample belongs; the steps
        // before it only prepare the player.
        const int64_t began = platform::AudioOutput::recordedFrames();
        // 20 frames of 1/30 second are about 0.67 seconds, well within the 2 second clip, so the
        // reference does not run out.
        Frames(20);
        p.Close();
        // The recording has to be closed before the file is read back.
        ASSERT_TRUE(platform::AudioOutput::Close());
        std::vector<float> got = audiotest::ReadFloatWav(dir.path() / "out.wav");
        double most = 0;
        // The samples of two channels alternate, so frame numbers are doubled: if playback began
        // at frame 4800, sample 9600 of the recording is held against sample 0 of the reference.
        for (size_t i = static_cast<size_t>(began) * 2; i < got.size(); ++i)
            most = std::max(most, static_cast<double>(std::abs(got[i] - c.level * want[i - static_cast<size_t>(began) * 2])));
        EXPECT_LT(most, 1e-5);
    }
}

}  // namespace
