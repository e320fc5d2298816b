#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

// The software mixer every source plays through: 48 kHz stereo float. Each playing clip is a voice; clips
// of other rates are resampled with libswresample, mono is heard on both sides. A voice starts at its
// volume; a volume change after that ramps across the next rendered block, and a stopped voice that was
// heard ramps down to silence over kStopRampFrames (5 ms), so neither ever clicks.
//
// Exposed parameters are in decibels: "MasterVolume" (0 dB at first) scales every voice, and −80 dB or
// below is exact silence. A value that is not finite is refused, and the last one stays.
//
// Threads: everything but Render is for the main thread. Render runs on the output's thread (the sound
// device's, or the main thread when the output renders by the frame clock) under the audio lock.
class AudioMixer {
public:
    // Samples that something else produces while they play (a video's sound), already in the mixer's
    // format. Read runs on the output's thread under the audio lock, so it must only take locks of its own.
    class SampleFeed {
    public:
        virtual ~SampleFeed() = default;
        // Exactly `frames` stereo frames into `out`: silence where there is nothing yet.
        virtual void Read(float* out, int64_t frames) = 0;
        // Nothing more will come.
        virtual bool ended() = 0;
    };

    static constexpr int kFrequency = 48000;
    static constexpr int kChannels = 2;
    static constexpr float kSilenceDecibels = -80.0f;
    static constexpr const char* kMasterVolume = "MasterVolume";
    static constexpr int64_t kStopRampFrames = kFrequency / 200;

    static AudioMixer& main();

    bool SetFloat(const std::string& name, float decibels);  // false: not exposed, or not finite
    bool GetFloat(const std::string& name, float& decibels) const;
    // The linear gain of a level in decibels.
    static float Gain(float decibels);

    // The next `frames` frames of the mix into `out` (interleaved stereo, overwritten).
    void Render(float* out, int64_t frames);
    // Forgets the voices that have ended. Main thread.
    void Collect();
    size_t voiceCount() const;

    // ---- Voices, for AudioSource ----
    using VoiceId = uint64_t;
    struct VoiceStart {
        std::shared_ptr<AudioClip> clip;
        const void* owner = nullptr;  // the source, whose volume and Stop reach all its voices
        bool oneShot = false;
        bool loop = false;
        float volume = 1.0f;  // the source's
        float scale = 1.0f;   // of a one-shot
        int64_t start = 0;    // the first frame, in the clip's rate
    };
    // 0 when the clip cannot be played (none, or a stream that will not open).
    VoiceId StartVoice(const VoiceStart& start);
    // Stopping ends a voice for its owner at once (it no longer plays, has a position or takes a volume);
    // what was heard of it fades out over the next kStopRampFrames.
    // A voice that plays a feed until it ends or is stopped. With `bypassMaster`, "MasterVolume" does not
    // scale it: its owner applies the main volume itself, as an engine's direct output does. 0 for no feed.
    VoiceId StartFeedVoice(std::shared_ptr<SampleFeed> feed, const void* owner, float volume, bool bypassMaster);
    void StopVoice(VoiceId id);
    void StopVoicesOf(const void* owner);
    void SetVolumeOf(const void* owner, float volume);
    void SetLoop(VoiceId id, bool loop);
    bool IsPlaying(VoiceId id) const;
    // Where the voice is in its clip (frames of the clip's rate), or -1 when it is not playing.
    int64_t PositionOf(VoiceId id) const;
    void Seek(VoiceId id, int64_t frame);

    // Tests: every voice gone, the parameters at their defaults.
    void ResetForTests();

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    struct Voice;

private:
    Voice* Find(VoiceId id) const;  // a voice that is not stopping
    static bool BeginStop(Voice& v);

    std::vector<std::unique_ptr<Voice>> voices_;
    std::map<std::string, float> parameters_;
    VoiceId nextId_ = 1;
    // Scratch of Render, kept to spare the device's thread allocations.
    std::vector<float> voiceOut_, input_, resampled_;
};

}  // namespace platform
