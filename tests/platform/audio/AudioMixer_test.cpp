#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/FileStream.h"
#include "platform/services/Log.h"
#include "support/AudioPeers.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Sources in a fresh world, recorded by the frame clock into a WAV file that sox reads back.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        World::Reset();
        AudioMixer::main().ResetForTests();
        ASSERT_TRUE(AudioOutput::StartRecording(Path("out.wav").string()));
    }
    void TearDown() override {
        AudioOutput::Close();
        World::Reset();
        AudioMixer::main().ResetForTests();
        Log::SetQuiet(false);
    }

    fs::path Path(const std::string& name) const { return dir.path() / name; }
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) FrameLoop::Step(dt);
    }
    AudioSource* Source(float volume = 1.0f) {
        auto* s = Object::Create("source")->AddComponent<AudioSource>();
        s->SetVolume(volume);
        return s;
    }
    // sox makes it; the decoder reads it whole or streaming.
    std::shared_ptr<AudioClip> Make(const std::string& file, const std::vector<std::string>& format,
                                    const std::vector<std::string>& synth, bool streaming = false) {
        audiotest::SoxSynth(Path(file), format, synth);
        return Load(file, streaming);
    }
    std::shared_ptr<AudioClip> Load(const std::string& file, bool streaming = false) {
        AudioFormat as = file.ends_with(".ogg") ? AudioFormat::OggVorbis : AudioFormat::Wav;
        auto clip = AudioDecoder::Decode(FileStream::Open(Path(file).string()), as, file, streaming, false, true);
        EXPECT_TRUE(clip) << file;
        return clip;
    }
    // The recording so far, as stored.
    std::vector<float> Recorded() {
        EXPECT_TRUE(AudioOutput::Close());
        return audiotest::ReadFloatWav(Path("out.wav"));
    }
    static std::vector<float> Left(const std::vector<float>& stereo) {
        std::vector<float> out;
        for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
        return out;
    }
    static std::vector<float> Cut(std::vector<float> v, size_t n) {
        v.resize(n, 0.0f);
        return v;
    }

    testsupport::TempDir dir;
    LogCapture log;
};

TEST_F(MixerTest, TwoSourcesMixAsSoxMixesThem) {
    auto a = Make("a.wav", {"-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32"},
                  {"0.5", "sine", "440", "sine", "660", "vol", "0.8"});
    auto b = Make("b.wav", {"-r", "48000", "-c", "2", "-b", "16"}, {"0.3", "square", "220", "vol", "0.5"});
    Source(0.7f)->PlayOneShot(a);  // a one-shot and a played clip mix alike
    auto* sb = Source(0.35f);
    sb->SetClip(b);
    sb->Play();
    Frames(6);
    auto mixed = Recorded();
    audiotest::Tool({"sox", "-m", "-v", "0.7", Path("a.wav").string(), "-v", "0.35", Path("b.wav").string(), "-e",
                     "floating-point", "-b", "32", Path("ref.wav").string()});
    auto reference = audiotest::SoxSamples(Path("ref.wav"));
    ASSERT_EQ(mixed.size(), 6u * 4800 * 2);
    EXPECT_LE(audiotest::MaxDifference(mixed, Cut(reference, mixed.size())), 1e-6);
}

TEST_F(MixerTest, LoopRepeatsTheClipFromItsFirstSample) {
    // 1777 frames: the loop ends inside blocks, never on their edges.
    auto clip = Make("c.wav", {"-r", "48000", "-c", "1", "-b", "16"}, {"1777s", "sine", "300:900"});
    auto* s = Source();
    s->SetClip(clip);
    s->SetLoop(true);
    s->Play();
    Frames(4, 1.0f / 30);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 4 * 1600 % 1777);
    auto out = Recorded();
    audiotest::Tool({"sox", Path("c.wav").string(), "-e", "floating-point", "-b", "32", Path("rep.wav").string(),
                     "repeat", "4"});
    auto reference = audiotest::SoxSamples(Path("rep.wav"));
    ASSERT_EQ(out.size(), 4u * 1600 * 2);
    EXPECT_LE(audiotest::MaxDifference(Left(out), Cut(reference, 6400)), 1e-6);
    for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << "mono is heard on both sides";
}

// The two resamplers' filters differ only where the signal starts and stops; at 22.05 kHz those few
// milliseconds weigh more, so the comparison leaves them out.
TEST_F(MixerTest, OtherRatesAreResampledAsSoxDoes) {
    for (std::string rate : {"44100", "22050"}) {
        SCOPED_TRACE(rate);
        size_t edge = rate == "44100" ? 0 : 240;
        auto clip = Make("r" + rate + ".wav", {"-r", rate, "-c", "1", "-e", "floating-point", "-b", "32"},
                         {"0.25", "sine", "440", "sine", "3000", "remix", "-", "vol", "0.5"});
        Source()->PlayOneShot(clip);
        Frames(3);
        auto out = Left(Recorded());
        audiotest::Tool({"sox", Path("r" + rate + ".wav").string(), "-e", "floating-point", "-b", "32",
                         Path("ref.wav").string(), "rate", "48000"});
        auto reference = audiotest::SoxSamples(Path("ref.wav"));
        ASSERT_GT(reference.size(), 11900u);
        const size_t n = reference.size();
        for (size_t i = n + 100; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "the clip has ended";
        out = Cut(out, n);
        EXPECT_LT(audiotest::RmsDifferenceDb({out.begin() + edge, out.end() - edge},
                                             {reference.begin() + edge, reference.end() - edge}),
                  -80.0);
        ASSERT_TRUE(AudioOutput::StartRecording(Path("out.wav").string()));
    }
}

TEST_F(MixerTest, ExposedMasterVolumeInDecibels) {
    auto& mixer = AudioMixer::main();
    float v = 1;
    EXPECT_TRUE(mixer.GetFloat("MasterVolume", v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(mixer.SetFloat("Music", -3.0f));
    EXPECT_FALSE(mixer.GetFloat("Music", v));
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        EXPECT_TRUE(mixer.SetFloat("MasterVolume", -6.0206f));
        EXPECT_FALSE(mixer.SetFloat("MasterVolume", bad));
        EXPECT_TRUE(mixer.GetFloat("MasterVolume", v));
        EXPECT_EQ(v, -6.0206f);  // the last finite value stays
    }
    EXPECT_EQ(AudioMixer::Gain(-80.0f), 0.0f);
    EXPECT_EQ(AudioMixer::Gain(-897.0f), 0.0f);
    EXPECT_GT(AudioMixer::Gain(-79.9f), 0.0f);

    auto clip = Make("a.wav", {"-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32"},
                     {"0.2", "sine", "440", "vol", "0.9"});
    Source()->PlayOneShot(clip);
    Frames(1);
    mixer.SetFloat("MasterVolume", -80.0f);  // the next block ramps down to silence, then silence
    Frames(2);
    auto out = Recorded();
    auto reference = audiotest::SoxSamples(Path("a.wav"));
    for (size_t i = 0; i < 9600; ++i) ASSERT_NEAR(out[i], reference[i] * 0.5f, 1e-6) << i;
    for (size_t i = 19200; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(MixerTest, AVoiceStartsAtItsVolumeAndChangesRampAcrossTheNextBlock) {
    auto dc = AudioClip::Create("dc", 1, 48000, std::vector<float>(48000, 0.5f));
    auto* s = Source(0.8f);
    s->SetClip(dc);
    s->Play();
    Frames(1);
    s->SetVolume(0.2f);
    Frames(2);
    s->SetVolume(7.0f);  // clamped to 1
    EXPECT_EQ(s->volume(), 1.0f);
    Frames(1);
    auto out = Left(Recorded());
    ASSERT_EQ(out.size(), 4u * 4800);
    for (size_t i = 0; i < 4800; ++i) ASSERT_EQ(out[i], 0.4f) << i;
    for (size_t i = 0; i < 4800; ++i) {
        float t = static_cast<float>(i + 1) / 4800.0f;
        ASSERT_NEAR(out[4800 + i], 0.5f * (0.8f * (1 - t) + 0.2f * t), 1e-7) << i;
    }
    for (size_t i = 9600; i < 14400; ++i) ASSERT_EQ(out[i], 0.1f) << i;
    EXPECT_EQ(out.back(), 0.5f);
    EXPECT_LT(out[14400], 0.11f);
}

TEST_F(MixerTest, SourcesPlayStopAndOverlap) {
    auto clip = AudioClip::Create("dc", 1, 48000, std::vector<float>(7200, 0.25f));
    auto* s = Source();
    s->PlayOneShot(clip);
    s->PlayOneShot(clip);  // overlapping: twice as loud
    Frames(1);
    s->SetClip(clip);
    s->SetTimeSamples(7000);  // where Play starts
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 7000);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());  // 200 frames to its end
    EXPECT_EQ(s->timeSamples(), 0);
    s->PlayOneShot(clip);
    s->Play();
    Frames(1);
    s->Stop();  // ends the one-shot too
    Frames(1);
    s->Play();
    s->SetEnabled(false);  // a disabled source stops
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(log.HasLine("Can not play a disabled audio source"));
    Frames(1);
    auto out = Left(Recorded());
    ASSERT_EQ(out.size(), 5u * 4800);
    for (size_t i = 0; i < 4800; ++i) ASSERT_EQ(out[i], 0.5f) << i;
    for (size_t i = 4800; i < 9600; ++i) ASSERT_EQ(out[i], i < 5000 ? 0.75f : i < 7200 ? 0.5f : 0.0f) << i;
    for (size_t i = 9600; i < 14400; ++i) ASSERT_EQ(out[i], 0.5f) << i;
    // Stop: both ramp down together over five milliseconds; the Play that the disabling stopped before it
    // was heard leaves nothing.
    const size_t ramp = AudioMixer::kStopRampFrames;
    for (size_t i = 0; i < ramp; ++i) ASSERT_FLOAT_EQ(out[14400 + i], 0.5f * static_cast<float>(ramp - i - 1) / ramp) << i;
    for (size_t i = 14400 + ramp; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

// A stop that is not a fade never drops straight to silence: what was heard goes down to nothing over five
// milliseconds, in steps no larger than its level shared over them, and is gone from its source at once.
TEST_F(MixerTest, AStopRampsWhatWasHeardDownOverFiveMilliseconds) {
    audiotest::SoxSynth(Path("tone.wav"), {"-r", "48000", "-c", "2"}, {"1", "sine", "300"});
    auto tone = Load("tone.wav");
    auto* music = Source(0.3f);
    music->SetClip(tone);
    music->SetLoop(true);
    music->Play();
    Frames(1, 0.05f);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->timeSamples(), 0);
    music->SetVolume(1.0f);  // reaches nothing that is fading out
    Frames(1, 0.05f);
    auto* cut = Source(0.3f);  // a source destroyed while it plays fades out the same way
    cut->SetClip(tone);
    cut->Play();
    Frames(1, 0.05f);
    platform::Destroy(cut->object());
    Frames(2, 0.05f);
    EXPECT_EQ(AudioMixer::main().voiceCount(), 0u);
    auto out = Left(Recorded());
    ASSERT_EQ(out.size(), 5u * 2400);
    const auto& w = tone->data();
    const size_t block = 2400, ramp = AudioMixer::kStopRampFrames;
    for (size_t at : {block, 3 * block}) {  // each voice had played one block when it stopped
        SCOPED_TRACE(at);
        EXPECT_GT(std::abs(out[at - 1]), 0.0f);
        for (size_t i = 0; i < ramp; ++i) {
            float g = 0.3f * static_cast<float>(ramp - i - 1) / ramp;
            ASSERT_NEAR(out[at + i], w[2 * (block + i)] * g, 1e-6f) << i;
            // No step: a 300 Hz sine itself moves 4% of its level from one sample to the next.
            ASSERT_LE(std::abs(out[at + i] - out[at + i - 1]), 0.3f * 0.05f) << i;
        }
        for (size_t i = at + ramp; i < at + block; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    }
}

// A voice that takes over from its own source's stopped one (a restart, the same track handed on to a
// newly loaded clip) ramps in while the old one ramps out: a steady level stays steady, no bump, no dip.
TEST_F(MixerTest, ARestartCrossFadesWithWhatItStops) {
    auto steady = AudioClip::Create("steady", 1, 48000, std::vector<float>(48000, 0.5f));
    auto again = AudioClip::Create("steady", 1, 48000, std::vector<float>(48000, 0.5f));
    auto* s = Source();
    s->SetClip(steady);
    s->Play();
    Frames(1, 0.05f);
    s->Play();  // from the start again
    Frames(1, 0.05f);
    int64_t at = s->timeSamples();
    s->Stop();
    s->SetClip(again);
    s->SetTimeSamples(at);
    s->Play();
    Frames(1, 0.05f);
    auto out = Left(Recorded());
    ASSERT_EQ(out.size(), 3u * 2400);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.5f, 1e-6f) << i;
}

TEST_F(MixerTest, StreamingClipsPlayLoopAndSeekAsWholeOnes) {
    for (std::string file : {"s.wav", "s.ogg"}) {
        SCOPED_TRACE(file);
        audiotest::SoxSynth(Path(file), {"-r", "48000", "-c", "2"}, {"0.13", "sine", "500", "sine", "700", "vol", "0.5"});
        auto whole = Load(file);
        auto streamed = Load(file, true);
        ASSERT_TRUE(streamed->streaming());
        EXPECT_EQ(streamed->samples(), whole->samples());
        auto* s = Source();
        s->SetClip(streamed);
        s->SetLoop(true);
        s->Play();
        Frames(2);
        s->SetTimeSamples(1000);
        Frames(1);
        EXPECT_EQ(s->timeSamples(), (1000 + 4800) % whole->samples());
        auto out = Recorded();
        const auto& w = whole->data();
        const auto n = static_cast<size_t>(whole->samples());
        for (size_t f = 0; f < 9600; ++f)
            ASSERT_EQ(out[2 * f], w[2 * (f % n)]) << f;
        for (size_t f = 0; f < 4800; ++f)
            ASSERT_EQ(out[2 * (9600 + f) + 1], w[2 * ((1000 + f) % n) + 1]) << f;
        s->Stop();
        Frames(1);  // its fade-out, before the next recording
        ASSERT_TRUE(AudioOutput::StartRecording(Path("out.wav").string()));
    }
}

TEST_F(MixerTest, ADestroyedClipPlaysAsSilenceAndKeepsItsPlace) {
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "streaming" : "whole");
        audiotest::SoxSynth(Path("d.wav"), {"-r", "44100", "-c", "1"}, {"1", "sine", "440"});
        auto source = FileStream::Open(Path("d.wav").string());
        auto clip = AudioDecoder::Decode(source, AudioFormat::Wav, "d", streaming, false, true);
        ASSERT_TRUE(clip);
        auto* s = Source();
        s->SetClip(clip);
        s->Play();
        Frames(1);
        clip->Destroy();
        EXPECT_FALSE(source->isOpen());
        Frames(2);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->timeSamples(), 3 * 4410, 64);
        auto out = Recorded();
        EXPECT_NE(out[2000], 0.0f);
        for (size_t i = 9600; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
        s->Stop();
        ASSERT_TRUE(AudioOutput::StartRecording(Path("out.wav").string()));
    }
}

TEST_F(MixerTest, TheRecordingIsAsLongAsTheRun) {
    Frames(7, 1.0f / 30);
    EXPECT_EQ(AudioOutput::recordedFrames(), 7 * 1600);
    EXPECT_EQ(Recorded().size(), 7u * 1600 * 2);
    EXPECT_EQ(audiotest::Tool({"soxi", "-r", Path("out.wav").string()}), "48000\n");
    EXPECT_EQ(AudioOutput::kind(), AudioOutput::Kind::Null);
}

// SDL's disk driver stands in for a sound device: it calls the mixer from its own thread at the pace of a
// device and writes what it gets to a file, so the worker must have decoded the stream ahead.
TEST_F(MixerTest, TheDeviceThreadPlaysStreamsTheWorkerDecodes) {
    AudioOutput::Close();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", Path("device.raw").c_str(), 1);
    audiotest::SoxSynth(Path("s.ogg"), {"-r", "44100", "-c", "2"}, {"0.2", "sine", "500", "sine", "700", "vol", "0.5"});
    auto whole = Load("s.ogg");
    auto streamed = Load("s.ogg", true);
    ASSERT_TRUE(AudioOutput::OpenDevice());
    EXPECT_EQ(AudioOutput::kind(), AudioOutput::Kind::Device);
    auto* s = Source();
    s->SetClip(streamed);
    s->Play();
    // The device thread plays it at its own pace, however loaded the machine: it ends when it ends.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !s->isPlaying(); }));
    AudioOutput::Close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // The same clip through the frame clock, as the reference.
    ASSERT_TRUE(AudioOutput::StartRecording(Path("out.wav").string()));
    s->SetClip(whole);
    s->Play();
    Frames(3);
    auto reference = Recorded();
    auto device = audiotest::Floats(testsupport::ReadFile(Path("device.raw")));
    size_t first = 0;
    while (first < device.size() && device[first] == 0.0f) ++first;
    first &= ~size_t(1);
    ASSERT_GE(device.size(), first + 2 * 9600);
    size_t lead = 0;
    while (reference[lead] == 0.0f) lead += 2;
    for (size_t i = 0; i < 2 * 9600; ++i) ASSERT_NEAR(device[first + i], reference[lead + i], 1e-6) << i;
}

// Music and a bell that sum to 1.16: the recording keeps the float mix as it is, so tests compare samples,
// while what reaches the sound device (SDL's disk driver) stays at or below full scale.
TEST_F(MixerTest, AMixAboveFullScaleReachesTheDeviceAtOrBelowItAndIsRecordedAsMixed) {
    audiotest::SoxSynth(Path("music.wav"), {"-r", "48000", "-c", "2"}, {"0.3", "sine", "440", "vol", "0.6"});
    audiotest::SoxSynth(Path("bell.wav"), {"-r", "48000", "-c", "2"}, {"0.3", "sine", "440", "vol", "0.56"});
    auto music = Load("music.wav"), bell = Load("bell.wav");
    auto loudest = [](const std::vector<float>& v) {
        float m = 0;
        for (float x : v) m = std::max(m, std::abs(x));
        return m;
    };
    auto* a = Source();
    auto* b = Source();
    a->PlayOneShot(music);
    b->PlayOneShot(bell);
    Frames(4);
    EXPECT_NEAR(loudest(Recorded()), 1.16f, 0.01f);

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", Path("device.raw").c_str(), 1);
    ASSERT_TRUE(AudioOutput::OpenDevice());
    a->PlayOneShot(music);
    b->PlayOneShot(bell);
    // The disk driver asks at a device's pace: until both clips have gone through.
    EXPECT_TRUE(testsupport::WaitUntil([] {
        AudioMixer::main().Collect();
        return AudioMixer::main().voiceCount() == 0;
    }));
    AudioOutput::Close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    auto device = audiotest::Floats(testsupport::ReadFile(Path("device.raw")));
    ASSERT_GE(device.size(), 2u * 14400);
    float peak = loudest(device);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.95f) << "limited, not silenced";
    ASSERT_TRUE(AudioOutput::StartRecording(Path("out.wav").string()));  // for the fixture's end
}

}  // namespace
