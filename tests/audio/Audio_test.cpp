// The audio module in the real engine, headless: chapters of audio commands played frame by frame, their
// clips made by sox and loaded from a folder, and what was heard read back from the recorded audio.wav.

#include "audio/Audio.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "commands/AudioCommands.h"
#include "commands/DialogueCommands.h"
#include "engine/EngineFixture.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "scene/nodes/NativeVideoPlayer.h"
#include "storage/resources/LocalFolderProvider.h"
#include "support/AudioPeers.h"
#include "support/TestSupport.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.0f / 30;
constexpr size_t kBlock = 1600;  // frames of 48 kHz in a frame of 1/30 s

template <class T>
std::shared_ptr<T> Cmd(std::string id, float time) {
    auto c = std::make_shared<T>();
    c->id = std::move(id);
    c->startTime = time;
    return c;
}
template <class T>
std::shared_ptr<T> Play(std::string id, float time, std::string name, float fade = 0) {
    auto c = Cmd<T>(std::move(id), time);
    c->name = std::move(name);
    if constexpr (requires { c->fadeTime; }) c->fadeTime = fade;
    return c;
}
template <class T>
std::shared_ptr<T> Stop(std::string id, float time, float fade) {
    auto c = Cmd<T>(std::move(id), time);
    c->fadeTime = fade;
    return c;
}
// Ends the timeline's segment there; the next segment starts at `next`.
std::shared_ptr<WaitInput> Wait(std::string id, float time, std::string next) {
    auto c = Cmd<WaitInput>(std::move(id), time);
    c->nextID = std::move(next);
    return c;
}

// The recording, frame by frame.
struct Heard {
    std::vector<float> samples;  // interleaved stereo
    size_t frames() const { return samples.size() / 2 / kBlock; }
    float L(size_t i) const { return samples[2 * i]; }
    float R(size_t i) const { return samples[2 * i + 1]; }
    float EndL(size_t frame) const { return L((frame + 1) * kBlock - 1); }  // frame counted from 0
    float EndR(size_t frame) const { return R((frame + 1) * kBlock - 1); }
    // Every sample of a channel in frames [from, to) equals v.
    bool Constant(int channel, size_t from, size_t to, float v) const {
        for (size_t i = from * kBlock; i < to * kBlock; ++i)
            if (samples[2 * i + channel] != v) return false;
        return true;
    }
    // A stop at the start of frame `from`: what was heard goes to v over the mixer's stop ramp, each sample
    // nearer v than the one before, then stays at v until frame `to`.
    bool StopsTo(int channel, size_t from, size_t to, float v) const {
        const size_t start = from * kBlock, ramp = platform::AudioMixer::kStopRampFrames;
        float last = start > 0 ? samples[2 * (start - 1) + channel] : v;
        for (size_t i = start; i < start + ramp && i < to * kBlock; ++i) {
            float now = samples[2 * i + channel];
            if (std::abs(now - v) > std::abs(last - v)) return false;
            last = now;
        }
        for (size_t i = start + ramp; i < to * kBlock; ++i)
            if (samples[2 * i + channel] != v) return false;
        return true;
    }
};

class AudioModuleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::AudioMixer::main().ResetForTests();
        ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.path().string());
        auto sox = [&](const std::string& name, const std::vector<std::string>& format, std::vector<std::string> synth) {
            audiotest::SoxSynth(dir.path() / name, format, synth);
        };
        // Music on the left, ambience on the right, each a steady level written by Python's wave module, so
        // a fade shows as the level and an overlap as both sides sounding at once.
        auto steady = [&](const std::string& name, std::vector<std::string> frame, const std::string& frames) {
            std::vector<std::string> argv = {
                testsupport::kPython, "-c",
                "import wave,struct,sys\n"
                "v=[int(x) for x in sys.argv[3:]]; w=wave.open(sys.argv[1],'wb'); w.setnchannels(len(v))\n"
                "w.setsampwidth(2); w.setframerate(48000); w.writeframes(struct.pack('<%dh'%len(v),*v)*int(sys.argv[2]))",
                Path(name), frames};
            argv.insert(argv.end(), frame.begin(), frame.end());
            audiotest::Tool(argv);
        };
        steady("left.wav", {"16384", "0"}, "144000");   // 0.5 on the left for 3 s
        steady("right.wav", {"0", "16384"}, "144000");  // 0.5 on the right
        steady("voice.wav", {"8192"}, "48000");         // 0.25 for 1 s
        sox("tone.wav", {"-r", "48000", "-c", "1", "-b", "16"}, {"0.9", "sine", "440", "vol", "0.5", "dcshift", "0.3"});
        tone = audiotest::SoxSamples(Path("tone.wav"));

        auto* object = platform::Object::Create("Audio");
        for (auto*& s : sources) s = object->AddComponent<platform::AudioSource>();
        audio = object->AddComponent<Audio>(sources[0], sources[1], sources[2], sources[3],
                                            &platform::AudioMixer::main(), "MasterVolume");
        Engine::RegisterModule(&dialogue, false, 0);
    }
    void TearDown() override {
        platform::AudioOutput::Close();
        EngineTest::TearDown();
        platform::AudioMixer::main().ResetForTests();
        NativeVideoPlayer::SetGlobalVolume(1.0f);
    }
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    // Plays the chapter's first state from a fresh recording; the clips load within the call.
    void Start(CommandList commands) {
        Engine::SetChapter(MakeChapter("c", {State("s", std::move(commands))}), nullptr);
        // What the case before stopped fades out before this one is heard, so no case starts in its ramp.
        std::vector<float> fading(2 * platform::AudioMixer::kStopRampFrames);
        platform::AudioMixer::main().Render(fading.data(), platform::AudioMixer::kStopRampFrames);
        platform::AudioMixer::main().Collect();
        ASSERT_TRUE(platform::AudioOutput::StartRecording(Path("audio.wav")));
        Engine::Load(std::nullopt, std::nullopt, nullptr);
        ASSERT_FALSE(Engine::IsPreparing());
        frame = 0;
    }
    // Frames of 1/30 s; `frame` counts the frames of the recording.
    void Run(int n = 1) {
        for (int i = 0; i < n; ++i, ++frame) Frames(1, kDt);
    }
    // Frames until the predicate holds after one; the frame (from 0) in which it came true.
    size_t StepUntil(const std::function<bool()>& holds, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            Run();
            if (holds()) return frame - 1;
        }
        ADD_FAILURE() << "never happened";
        return 0;
    }
    Heard Recorded() {
        EXPECT_TRUE(platform::AudioOutput::Close());
        return {audiotest::ReadFloatWav(Path("audio.wav"))};
    }
    nlohmann::json Fades(float fadeSeconds) {
        char dt[32];
        std::snprintf(dt, sizeof dt, "%.9g", kDt);
        return nlohmann::json::parse(audiotest::Tool(
            {testsupport::kPython, (testsupport::SourceDir() / "tests/audio/fade_levels.py").string(), dt,
             std::to_string(fadeSeconds)}));
    }
    LoopChannel& bgm() { return audio->bgmChannel(); }
    LoopChannel& ambience() { return audio->ambientChannel(); }

    testsupport::TempDir dir;
    std::vector<float> tone;
    platform::AudioSource* sources[4] = {};
    Audio* audio = nullptr;
    DialogueStandIn dialogue{journal};
    size_t frame = 0;
};

TEST_F(AudioModuleTest, MusicBeginsAtTheFirstSampleOfTheFrameItsEventFiredIn) {
    Start({Play<PlayBGM>("m", 0.3f, "tone.wav")});
    size_t fired = StepUntil([&] { return bgm().playing(); });
    EXPECT_GE(fired, 9u);
    Run(10);
    auto heard = Recorded();
    EXPECT_TRUE(heard.Constant(0, 0, fired, 0.0f));
    for (size_t i = 0; i < 10 * kBlock; ++i)
        ASSERT_EQ(heard.L(fired * kBlock + i), tone[i % tone.size()]) << i;  // looping, at full volume
}

// Every fade step sets the source's volume to the level cubed; the last sample of each frame's block is
// heard at that volume, computed again in single precision by Python.
TEST_F(AudioModuleTest, FadeVolumesAreTheLevelCubedFrameByFrame) {
    auto levels = Fades(1.0f);
    Start({Play<PlayBGM>("a", 0.1f, "left.wav", 2.0f), Play<PlayBGM>("b", 2.0f, "right.wav", 2.0f)});
    // Nothing plays: a fade-in over half the fade time.
    size_t in = StepUntil([&] { return bgm().playing(); });
    Run(static_cast<int>(levels["in"].size()) + 1);
    EXPECT_EQ(bgm().level(), 1.0f);
    // Another track: out over one second, then the new one in over the next.
    size_t cross = StepUntil([&] { return bgm().level() < 1.0f; });
    size_t outSteps = levels["out"].size(), inSteps = levels["in"].size();
    Run(static_cast<int>(outSteps + inSteps + 2));
    auto heard = Recorded();

    for (size_t k = 0; k < inSteps; ++k) ASSERT_EQ(heard.EndL(in + k), 0.5f * float(levels["in"][k])) << k;
    for (size_t k = 0; k < outSteps; ++k) ASSERT_EQ(heard.EndL(cross + k), 0.5f * float(levels["out"][k])) << k;
    size_t newTrack = cross + outSteps;  // the step that finds the level at 0 stops the old track
    EXPECT_TRUE(heard.Constant(0, newTrack, heard.frames(), 0.0f));
    EXPECT_TRUE(heard.Constant(1, 0, newTrack, 0.0f));
    for (size_t k = 0; k < inSteps; ++k) ASSERT_EQ(heard.EndR(newTrack + k), 0.5f * float(levels["in"][k])) << k;
    EXPECT_TRUE(heard.Constant(1, newTrack + inSteps, heard.frames(), 0.5f));
}

// The edge cases of the channels and one-shots, each a chapter played from a fresh recording.
TEST_F(AudioModuleTest, ChannelsAndOneShotsAcrossReplays) {
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"the track already playing is kept: no restart, no fade",
         [&] {
             Start({Play<PlayBGM>("m", 0, "tone.wav"), Play<PlayBGM>("again", 0.5f, "tone.wav", 5.0f)});
             Run(40);
             EXPECT_FALSE(bgm().holdsFade());
             auto heard = Recorded();
             for (size_t i = 0; i < 40 * kBlock; ++i) ASSERT_EQ(heard.L(i), tone[i % tone.size()]) << i;
         }},
        {"a cross-fade of 2 s: out over 1 s, then in over 1 s, never both",
         [&] {
             Start({Play<PlayBGM>("a", 0, "left.wav"), Play<PlayBGM>("b", 0.5f, "right.wav", 2.0f)});
             Run(90);
             auto heard = Recorded();
             size_t leftEnds = 0, rightStarts = 0, rightFull = 0;
             for (size_t i = 0; i < heard.samples.size() / 2; ++i) {
                 ASSERT_FALSE(heard.L(i) != 0 && heard.R(i) != 0) << i;
                 if (heard.L(i) != 0) leftEnds = i + 1;
                 if (heard.R(i) != 0 && !rightStarts) rightStarts = i;
                 if (heard.R(i) == 0.5f && !rightFull) rightFull = i;
             }
             size_t fadeOutStart = 0;
             while (heard.L(fadeOutStart) == 0.5f) ++fadeOutStart;
             EXPECT_NEAR(double(leftEnds - fadeOutStart) / 48000, 1.0, 0.05);
             EXPECT_EQ(rightStarts % kBlock, 0u);  // the new track starts with the block after the old one
             EXPECT_LE(rightStarts - leftEnds, kBlock);
             EXPECT_NEAR(double(rightFull - rightStarts) / 48000, 1.0, 0.05);
         }},
        {"StopBGM under 0.05 s stops at once",
         [&] {
             Start({Play<PlayBGM>("a", 0, "left.wav"), Stop<StopBGM>("s", 0.3f, 0.04f)});
             size_t stopped = StepUntil([&] { return !bgm().playing(); });
             Run(2);
             auto heard = Recorded();
             EXPECT_TRUE(heard.Constant(0, 1, stopped, 0.5f));
             EXPECT_TRUE(heard.StopsTo(0, stopped, heard.frames(), 0.0f));
         }},
        {"StopBGM of 0.05 s fades",
         [&] {
             Start({Play<PlayBGM>("a", 0, "left.wav"), Stop<StopBGM>("s", 0.3f, 0.05f)});
             size_t fading = StepUntil([&] { return bgm().fadingOut(); });
             StepUntil([&] { return !bgm().playing(); });
             auto heard = Recorded();
             EXPECT_GT(heard.EndL(fading), 0.0f);
             EXPECT_LT(heard.EndL(fading), 0.5f);
             float level = 1 - kDt / 0.05f;
             EXPECT_FLOAT_EQ(heard.EndL(fading), 0.5f * level * level * level);
         }},
        {"a voice reached 10 s late never sounds, nor when replayed",
         [&] {
             Start({Wait("w", 0.2f, "v"), Play<PlayVoice>("v", 1.0f, "voice.wav"), Cmd<Step>("t", 11.0f)});
             Run(3);
             Engine::Jump("t", true, nullptr);  // forward past the voice: its event fires 10 s late
             Run(3);
             Engine::Jump("w", true, nullptr);  // back: the voice's event fires again on time
             StepUntil([&] { return !dialogue.waitingFor.empty(); });
             dialogue.Tap();
             Run(5);
             auto heard = Recorded();
             EXPECT_TRUE(heard.Constant(0, 0, heard.frames(), 0.0f));
         }},
        {"a backward jump keeps the music asked for before its target and stops what started after",
         [&] {
             Start({Play<PlayBGM>("a", 0, "left.wav"), Cmd<Step>("m", 0.1f), Wait("w", 0.2f, "b"),
                    Play<PlayAmbient>("b", 0.3f, "right.wav"), Cmd<Step>("n", 0.4f)});
             StepUntil([&] { return !dialogue.waitingFor.empty(); });
             dialogue.Tap();
             Run(5);
             ASSERT_TRUE(ambience().playing());
             size_t jump = frame;
             Engine::Jump("m", true, nullptr);
             EXPECT_TRUE(ambience().stopPending());
             EXPECT_FALSE(bgm().stopPending());
             Run(1);
             EXPECT_FALSE(ambience().playing());
             EXPECT_TRUE(bgm().playing());
             Run(3);
             auto heard = Recorded();
             EXPECT_TRUE(heard.Constant(0, 1, heard.frames(), 0.5f));  // unbroken
             EXPECT_EQ(heard.EndR(jump - 1), 0.5f);
             EXPECT_TRUE(heard.StopsTo(1, jump, heard.frames(), 0.0f));  // stopped on the next frame
         }},
        {"a track started with a fade only loses its handle at the first replay and stops at the second",
         [&] {
             Start({Cmd<Step>("m", 0.1f), Wait("w", 0.2f, "a"), Play<PlayBGM>("a", 0.3f, "left.wav", 2.0f)});
             StepUntil([&] { return !dialogue.waitingFor.empty(); });
             dialogue.Tap();
             Run(40);
             ASSERT_TRUE(bgm().holdsFade());
             Engine::Jump("m", true, nullptr);  // back from the second segment: a replay from the start
             EXPECT_FALSE(bgm().holdsFade());
             EXPECT_FALSE(bgm().stopPending());
             Run(2);
             EXPECT_TRUE(bgm().playing());
             Engine::Jump("m", false, nullptr);  // paused, into the current segment: another replay
             EXPECT_TRUE(bgm().stopPending());
             Engine::SetPaused(false);
             Run(1);
             EXPECT_FALSE(bgm().playing());
         }},
        {"seeks and loop wraps inside a later segment stop nothing",
         [&] {
             Start({Play<PlayBGM>("a", 0, "left.wav"), Wait("w", 0.2f, "p"), Cmd<Step>("p", 0.3f),
                    Cmd<Step>("q", 1.0f)});
             StepUntil([&] { return !dialogue.waitingFor.empty(); });
             dialogue.Tap();
             auto timeline = engine->currentAnimator();
             timeline->SetSpan(0.3f, 0.5f, true);
             Run(20);  // wraps three times
             timeline->Seek(0.4f);
             Run(5);
             EXPECT_TRUE(bgm().playing());
             auto heard = Recorded();
             EXPECT_TRUE(heard.Constant(0, 1, heard.frames(), 0.5f));
         }},
        {"a fade time that is not a finite number (damaged content) means at once",
         [&] {
             Start({Play<PlayBGM>("a", 0, "left.wav", NAN), Stop<StopBGM>("s", 0.3f, INFINITY),
                    Play<PlayAmbient>("b", 0.3f, "right.wav", -INFINITY)});
             Run(1);
             EXPECT_EQ(bgm().level(), 1.0f);
             EXPECT_FALSE(bgm().holdsFade());
             size_t stopped = StepUntil([&] { return !bgm().playing(); });
             EXPECT_FALSE(bgm().holdsFade());
             EXPECT_TRUE(ambience().playing());
             Run(1);
             auto heard = Recorded();
             EXPECT_TRUE(heard.Constant(0, 0, stopped, 0.5f));
             EXPECT_TRUE(heard.StopsTo(0, stopped, heard.frames(), 0.0f));
             EXPECT_TRUE(heard.Constant(1, stopped, heard.frames(), 0.5f));
         }},
        {"a missing clip fades the channel out over half the fade time; a missing effect plays nothing",
         [&] {
             Start({Play<PlayBGM>("a", 0, "left.wav"), Play<PlayBGM>("x", 0.3f, "missing.wav", 0.2f),
                    Play<PlaySFX>("e", 0.4f, "missing.wav")});
             size_t fading = StepUntil([&] { return bgm().fadingOut(); });
             size_t stopped = StepUntil([&] { return !bgm().playing(); });
             EXPECT_EQ(stopped - fading, Fades(0.1f)["out"].size());
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST_F(AudioModuleTest, OneShotsSoundOncePerBatchAndResetSilencesEverything) {
    Start({Play<PlaySFX>("e", 0, "voice.wav"), Play<PlayVoice>("v", 0, "voice.wav"),
           Play<PlayAmbient>("amb", 0, "right.wav"), Cmd<StopAllVoices>("sv", 0.5f)});
    Run(25);
    auto heard = Recorded();
    EXPECT_EQ(heard.EndL(0), 0.5f);   // the effect and the voice together
    EXPECT_EQ(heard.EndR(0), 1.0f);   // ... and the ambience (mono is heard on both sides)
    size_t stop = 0;
    while (stop + 1 < heard.frames() && heard.EndL(stop) == 0.5f) ++stop;
    EXPECT_GE(stop, 15u);
    EXPECT_TRUE(heard.StopsTo(0, stop, heard.frames(), 0.25f));  // the voices stopped, the effect goes on

    ASSERT_TRUE(platform::AudioOutput::StartRecording(Path("audio.wav")));
    Engine::Reset();
    EXPECT_FALSE(ambience().playing());
    Run(2);
    EXPECT_TRUE(Recorded().Constant(0, 0, 2, 0.0f));
}

TEST_F(AudioModuleTest, MainVolumeReachesTheMixerInDecibelsAndTheVideoPlayersAsItIs) {
    auto silentDb = Fades(1.0f)["silent_db"].get<float>();
    struct Case {
        float volume;
        float decibels;  // NaN: unchanged
        float heard;     // the level of a 0.5 track
    } cases[] = {
        {1.0f, 0.0f, 0.5f},       {0.0f, silentDb, 0.0f},     {1.7f, 0.0f, 0.5f},
        {0.5f, static_cast<float>(20 * std::log10(0.5)), 0.25f}, {NAN, NAN, 0.25f},
        {INFINITY, 0.0f, 0.5f},   {-1.0f, silentDb, 0.0f},
    };
    Start({Play<PlayBGM>("a", 0, "left.wav")});
    float last = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.volume);
        PlaybackSettings settings;
        settings.mainVolume = c.volume;
        Engine::ApplySettings(&settings);
        float db = 1;
        ASSERT_TRUE(platform::AudioMixer::main().GetFloat("MasterVolume", db));
        EXPECT_EQ(db, std::isnan(c.decibels) ? last : c.decibels);
        last = db;
        if (std::isnan(c.volume))
            EXPECT_TRUE(std::isnan(NativeVideoPlayer::globalVolume));
        else
            EXPECT_EQ(NativeVideoPlayer::globalVolume, c.volume);
        ASSERT_TRUE(platform::AudioOutput::StartRecording(Path("audio.wav")));
        Run(2);
        EXPECT_NEAR(Recorded().EndL(1), c.heard, 1e-6);
    }
}

}  // namespace
}  // namespace enginetest
