// The engine's video player on FFmpeg: the pictures of a headless run against ffmpeg's own decode, the
// sound in the frame-clocked recording against ffmpeg's decode, loops, ends, seeks, preparation results
// that come only in LateUpdate, clear errors, and the fenced opening.

#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioOutput.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/video/VideoDecoder.h"
#include "support/AudioPeers.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/VideoClips.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// One step lasts as long as one picture of the clip, so after n steps of play picture n is due and
// the tests can count in frames.
constexpr float kDt = 1.0f / videotest::kRate;

// Drives players by stepping the frame loop by hand, then compares what their textures hold with
// pictures that ffmpeg decoded from the same clip. The players made by Player report their errors
// into one shared list.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        World::Reset();
        AudioMixer::main().ResetForTests();
    }
    void TearDown() override {
        // Ends a recording that a failed assertion may have left open. The members, the folder
        // with the recording among them, are destroyed only after TearDown.
        AudioOutput::Close();
        World::Reset();
        AudioMixer::main().ResetForTests();
        Log::SetQuiet(false);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Step(kDt);
    }

    // Play on awake is turned off so that each test chooses the frame in which the clock starts.
    VideoPlayer* Player(const fs::path& clip, bool loop = false) {
        auto* p = Object::Create("video")->AddComponent<VideoPlayer>();
        p->SetPlayOnAwake(false);
        p->SetUrl(clip.string());
        p->SetLooping(loop);
        // The handler writes into the fixture through this, so the world with its players is reset
        // in TearDown, while the list still exists.
        p->AddErrorHandler([this](VideoPlayer&, const std::string& message) { errors.push_back(message); });
        return p;
    }
    // Prepared in the first frame's LateUpdate (headless runs wait for it).
    VideoPlayer* Prepared(const fs::path& clip, bool loop = false) {
        // An ASSERT cannot stand in a function that returns a value, so a failed preparation is
        // recorded with its first error and the caller still gets the player.
        VideoPlayer* p = Player(clip, loop);
        p->Prepare();
        Frames(1);
        EXPECT_TRUE(p->isPrepared()) << (errors.empty() ? "" : errors[0]);
        return p;
    }
    // Gives the largest difference in any channel between the player's texture and ffmpeg's
    // picture. Frames count from 0, and the texture's rows are put top first before the two are
    // compared.
    static int Difference(VideoPlayer* p, const fs::path& clip, int frame) {
        auto raw = p->texture()->GetRawTextureData();
        return videotest::MaxChannelDifference(videotest::TopRowFirst(raw, p->width(), p->height()),
                                               videotest::FfmpegFrame(clip, frame));
    }

    // Filled by every player made through Player, in the order the errors come. A test with
    // several cases clears it before each one.
    std::vector<std::string> errors;
    LogCapture log;
    testsupport::TempDir dir;
};

// The width of 1918 is no multiple of 4, unlike the other two. FFmpeg may pad its rows, so a copy
// that took the padded length for the width would shear the picture.
TEST_F(VideoPlayerTest, EachFrameShowsThePictureDueAsFfmpegDecodesIt) {
    struct Case {
        int width, height;
        std::vector<int> steps;  // frames after Play, cumulative
    };
    for (const Case& c : {Case{320, 240, {0, 1, 7, 20}}, Case{1920, 1080, {0, 12}}, Case{1918, 1080, {5}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        fs::path clip = videotest::Clip(c.width, c.height);
        VideoPlayer* p = Prepared(clip);
        ASSERT_NE(p->texture(), nullptr);
        EXPECT_EQ(p->width(), c.width);
        EXPECT_EQ(p->height(), c.height);
        EXPECT_EQ(p->texture()->format(), TextureFormat::RGBA32);
        EXPECT_FALSE(p->isPlaying());
        p->Play();
        int at = 0;
        for (int n : c.steps) {
            // The steps are cumulative, so only the rest is run: from 1 to 7 that is six frames. A
            // step of 0 runs none and checks the picture shown right after Play.
            Frames(n - at);
            at = n;
            EXPECT_NEAR(p->time(), n * kDt, 1e-4);
            EXPECT_LE(Difference(p, clip, n), 2) << "frame " << n;
            // The neighbours differ (the counter, the moving pattern): the comparison sees a wrong frame.
            EXPECT_GT(Difference(p, clip, n + 1), 40) << "frame " << n;
        }
        Destroy(p->object());
        Frames(1);
    }
}

// Four frames of play, five paused and three more of play must end at picture 7. A clock that ran
// on through the pause would end at 12.
TEST_F(VideoPlayerTest, PauseHoldsThePictureAndTheClock) {
    fs::path clip = videotest::Clip(320, 240);
    VideoPlayer* p = Prepared(clip);
    p->Play();
    Frames(4);
    p->Pause();
    Frames(5);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_NEAR(p->time(), 4 * kDt, 1e-4);
    EXPECT_LE(Difference(p, clip, 4), 2);
    p->Play();
    Frames(3);
    EXPECT_LE(Difference(p, clip, 7), 2);
}

TEST_F(VideoPlayerTest, LoopsStartOverEndsHoldTheLastPictureAndStopRestarts) {
    fs::path clip = videotest::Clip(320, 240, 1.0);  // 30 frames
    VideoPlayer* looped = Prepared(clip, true);
    looped->Play();
    // The pictures are numbered 0 to 29, so frame 30 is picture 0 again and frame 33 shows picture
    // 3.
    Frames(33);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_LE(Difference(looped, clip, 3), 2);

    VideoPlayer* once = Prepared(clip, false);
    once->Play();
    // Ten frames more than the clip has: without looping the player stops by itself and keeps
    // picture 29.
    Frames(40);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_LE(Difference(once, clip, 29), 2);
    // Stop puts the player back to the start, so two frames after the next Play picture 2 is due
    // and not the held 29.
    once->Stop();
    once->Play();
    Frames(2);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_LE(Difference(once, clip, 2), 2);
}

TEST_F(VideoPlayerTest, TheSoundInTheRecordingIsFfmpegsDecodeFromWherePlayBegan) {
    fs::path clip = videotest::Clip(320, 240, 2.0);
    // The recording starts before the player exists, so the frame spent in Prepared and the three
    // after it are written as silence.
    ASSERT_TRUE(AudioOutput::StartRecording((dir.path() / "out.wav").string()));
    VideoPlayer* p = Prepared(clip);
    EXPECT_TRUE(p->hasAudio());
    Frames(3);  // silence first
    // A position in the recording, in sample frames. The three marks taken this way divide the
    // file into silence, full level, ramp and half level.
    const int64_t began = AudioOutput::recordedFrames();
    p->Play();
    Frames(45);
    const int64_t changed = AudioOutput::recordedFrames();
    p->SetDirectAudioVolume(0, 0.5f);
    Frames(3);  // the change ramps across the next block
    const int64_t halved = AudioOutput::recordedFrames();
    Frames(6);
    // The file is read back only after Close has ended the recording.
    ASSERT_TRUE(AudioOutput::Close());
    std::vector<float> got = audiotest::ReadFloatWav(dir.path() / "out.wav");
    std::vector<float> want = videotest::FfmpegSound(clip);
    // With a start of 0 the loop over the silence would check nothing and still pass.
    ASSERT_GT(began, 0);
    for (int64_t i = 0; i < began * 2; ++i) ASSERT_EQ(got[i], 0.0f) << i;
    // Full level from the first sample of play, then half, sample for sample.
    double full = 0, half = 0;
    // The samples are interleaved stereo, so there are half as many sample frames as floats.
    const int64_t end = static_cast<int64_t>(got.size()) / 2;
    for (int64_t f = began; f < end; ++f)
        for (int ch = 0; ch < 2; ++ch) {
            // The first sample frame of play is held against the first of the clip: at began + 1,
            // channel 1 the index is 1 * 2 + 1 = 3. The 45 + 3 + 6 = 54 frames played stay within
            // the clip's 60.
            double want1 = want[static_cast<size_t>((f - began) * 2 + ch)];
            double g = got[static_cast<size_t>(f * 2 + ch)];
            // Samples between the marks changed and halved belong to neither comparison, because
            // the level is still moving there. Keeping the maximum lets a single wrong sample fail
            // the test.
            if (f < changed) full = std::max(full, std::abs(g - want1));
            if (f >= halved) half = std::max(half, std::abs(g - 0.5 * want1));
        }
    EXPECT_LT(full, 1e-5);
    EXPECT_LT(half, 1e-5);
}

// Neither success nor failure may show before the frame runs: right after Prepare the good player
// has no texture and the broken one has reported nothing.
TEST_F(VideoPlayerTest, PreparationResultsArriveOnlyInLateUpdate) {
    fs::path clip = videotest::Clip(320, 240);
    VideoPlayer* p = Player(clip);
    p->Prepare();
    EXPECT_FALSE(p->isPrepared());
    EXPECT_EQ(p->texture(), nullptr);
    VideoPlayer* broken = Player(videotest::RandomBytes(4096, "noise.mp4"));
    broken->Prepare();
    EXPECT_TRUE(errors.empty());
    Frames(1);
    EXPECT_TRUE(p->isPrepared());
    // Both players write to the same list, so one entry means that only the broken one failed.
    ASSERT_EQ(errors.size(), 1u);
    // A handler that unsubscribes hears nothing more; a later preparation is heard again.
    broken->Prepare();
    // The player that failed before reports once more for its second Prepare, which takes the list
    // from 1 to 2.
    Frames(1);
    EXPECT_EQ(errors.size(), 2u);
}

// Each file fails with exactly one error, made of its own path, a colon and the reason.
TEST_F(VideoPlayerTest, BadFilesFailWithClearMessages) {
    fs::path clip = videotest::Clip(320, 240, 2.0);
    struct Case {
        fs::path file;
        std::string message;  // after "<path>: "
    };
    const Case cases[] = {
        {videotest::Cut(clip, 0.5, "cut-before-index.mp4"), "Invalid data found when processing input"},
        {videotest::RandomBytes(20000, "random.mp4"), "Invalid data found when processing input"},
        {videotest::AudioOnly(), "no video stream"},
        {dir.path() / "missing.mp4", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        errors.clear();
        VideoPlayer* p = Player(c.file);
        p->Prepare();
        Frames(1);
        EXPECT_FALSE(p->isPrepared());
        // Fatal, because the next line reads the first entry and the list could be empty.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.file.string() + ": " + c.message);
    }
}

// Here the index stands before the picture data, so the half that is left can still be opened and
// played, unlike the cut file in the test of bad files.
TEST_F(VideoPlayerTest, AFaststartFileCutInItsDataPlaysWhatIsThere) {
    fs::path whole = videotest::Clip(320, 240, 2.0, true);
    fs::path cut = videotest::Cut(whole, 0.5, "faststart-cut.mp4");
    VideoPlayer* p = Prepared(cut);
    p->Play();
    Frames(10);
    EXPECT_LE(Difference(p, whole, 10), 2);
    // With the ten before, 80 frames are run, more than the whole clip's 60. The time tells the
    // two ends apart: the last picture of the whole clip is due at 59/30, about 1.97 s, which is
    // above the limit of 1.9.
    Frames(70);
    EXPECT_FALSE(p->isPlaying());  // ended where the data ends
    EXPECT_LT(p->time(), 1.9);
}

TEST_F(VideoPlayerTest, OpeningIsFencedToMp4FilesAndVerifiedPeers) {
    fs::path clip = videotest::Clip(320, 240);
    // A playlist and a concat script that name the real clip, each saved as ".mp4", and a path that
    // FFmpeg would read as a protocol: none of them reaches the clip.
    testsupport::WriteFile(dir.path() / "playlist.mp4",
                           "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + clip.string() + "\n#EXT-X-ENDLIST\n");
    testsupport::WriteFile(dir.path() / "concat.mp4", "ffconcat version 1.0\nfile '" + clip.string() + "'\n");
    // The first two are files whose content points elsewhere, the last two are FFmpeg protocol
    // prefixes in front of a real path. Each must end in one error and no prepared player.
    for (const std::string& url : {(dir.path() / "playlist.mp4").string(), (dir.path() / "concat.mp4").string(),
                                   "concat:" + clip.string(), "subfile,,start,0,end,0,,:" + clip.string()}) {
        SCOPED_TRACE(url);
        errors.clear();
        VideoPlayer* p = Player(url);
        p->Prepare();
        Frames(1);
        EXPECT_FALSE(p->isPrepared());
        EXPECT_EQ(errors.size(), 1u);
    }

    // An https peer with a certificate nobody vouches for is refused.
    std::string key = (dir.path() / "key.pem").string(), cert = (dir.path() / "cert.pem").string();
    // Makes a self-signed certificate for this run, valid for one day, which no certificate
    // authority has signed.
    auto made = testsupport::Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"});
    ASSERT_EQ(made.exitCode, 0);
    testsupport::LoopbackHttp https(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
    // The server offers the same kind of clip that the plain loopback test plays, so the refusal
    // comes from the certificate and not from the file.
    https.server().set_mount_point("/", clip.parent_path().string());
    https.Start();
    errors.clear();
    VideoPlayer* p = Player(https.Url("/" + clip.filename().string(), "https"));
    p->Prepare();
    Frames(1);
    EXPECT_FALSE(p->isPrepared());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(VideoPlayerTest, PlaysFromALoopbackServerWithRangeRequests) {
    fs::path clip = videotest::Clip(320, 240);  // index at the end: the demuxer seeks for it
    testsupport::LoopbackHttp http;
    int ranges = 0;
    // Only counts: returning Unhandled lets the request go on to the mounted folder, which serves
    // the file.
    http.server().set_pre_routing_handler([&](const httplib::Request& request, httplib::Response&) {
        if (request.has_header("Range")) ++ranges;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.server().set_mount_point("/", clip.parent_path().string());
    http.Start();
    VideoPlayer* p = Prepared(http.Url("/" + clip.filename().string()));
    p->Play();
    Frames(6);
    EXPECT_LE(Difference(p, clip, 6), 2);
    EXPECT_GT(ranges, 0);
}

TEST_F(VideoPlayerTest, MemoryInputDecodesTheSamePictures) {
    fs::path clip = videotest::Clip(320, 240);
    std::string bytes = testsupport::ReadFile(clip);
    std::string error;
    auto decoder = VideoDecoder::OpenMemory(std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end()), error);
    ASSERT_NE(decoder, nullptr) << error;
    VideoDecoder::Frame frame;
    // Four calls give pictures 0 to 3, and the frame object keeps the last one, due at 3/30 = 0.1
    // s.
    for (int n = 0; n <= 3; ++n) ASSERT_EQ(decoder->NextFrame(frame), VideoDecoder::Result::Frame);
    EXPECT_NEAR(frame.time, 3.0 / videotest::kRate, 1e-6);
    EXPECT_LE(videotest::MaxChannelDifference(videotest::TopRowFirst(frame.rgba, 320, 240), videotest::FfmpegFrame(clip, 3)), 2);
    // A hundred zero bytes are no video container: the result is null, and the error text has
    // "memory" where a file's error has its path.
    EXPECT_EQ(VideoDecoder::OpenMemory(std::make_shared<std::vector<uint8_t>>(100, 0), error), nullptr);
    EXPECT_EQ(error, "memory: Invalid data found when processing input");
}

}  // namespace
