#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Behaviour.h"

namespace platform {

// Plays clips on its object, through the main mixer: one clip with Play (looping or not), any number of
// overlapping one-shots with PlayOneShot; Stop ends them all. Its volume (0 to 1) scales them all. A
// source that is disabled, or whose object is deactivated or destroyed, stops.
class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops what Play started (one-shots go on) and starts from its beginning next time.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1; not a number gives 0

    // Plays the clip from timeSamples (0 unless set since the last start), restarting it when it plays.
    void Play();
    void Stop();
    // The clip once, overlapping everything else on this source, at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    bool isPlaying() const;  // the clip of Play is playing
    // The position of the clip of Play in frames of the clip's own rate; set while stopped, it is where
    // the next Play starts.
    int64_t timeSamples() const;
    void SetTimeSamples(int64_t frame);

protected:
    void OnDisable() override;

private:
    AudioMixer& mixer() const { return AudioMixer::main(); }

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    AudioMixer::VoiceId voice_ = 0;
    int64_t startAt_ = 0;
};

}  // namespace platform
