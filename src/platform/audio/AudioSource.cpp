/*
 * Turns a source's state into mixer voices. voice_ holds the id of the voice Play started, while
 * one-shots are reached only through this source's address as owner. Volume and Stop go by owner
 * and so reach both kinds; loop, position and a clip change go by voice_ alone. startAt_ carries a
 * position into the next Play, which uses it up.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/services/Log.h"

namespace platform {

AudioSource::~AudioSource() { mixer().StopVoicesOf(this); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    if (voice_) mixer().StopVoice(voice_);
    voice_ = 0;
    startAt_ = 0;
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_) mixer().SetLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume) {
    // NaN is tested first because std::clamp would hand it back: every comparison with it is
    // false.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    mixer().SetVolumeOf(this, volume_);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    if (voice_) mixer().StopVoice(voice_);
    voice_ = 0;
    if (!clip_) return;
    AudioMixer::VoiceStart start;
    start.clip = clip_;
    start.owner = this;
    start.loop = loop_;
    start.volume = volume_;
    start.start = startAt_;
    voice_ = mixer().StartVoice(start);
    startAt_ = 0;
}

void AudioSource::Stop() {
    mixer().StopVoicesOf(this);
    voice_ = 0;
    startAt_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    AudioMixer::VoiceStart start;
    start.clip = std::move(clip);
    start.owner = this;
    start.oneShot = true;
    start.volume = volume_;
    start.scale = volumeScale;
    mixer().StartVoice(start);
}

// voice_ keeps its id after the clip has run out, so the mixer has the last word.
bool AudioSource::isPlaying() const { return voice_ && mixer().IsPlaying(voice_); }

int64_t AudioSource::timeSamples() const {
    if (voice_) {
        int64_t p = mixer().PositionOf(voice_);
        if (p >= 0) return p;
    }
    return startAt_;
}

void AudioSource::SetTimeSamples(int64_t frame) {
    int64_t limit = clip_ ? std::max<int64_t>(0, clip_->samples()) : 0;
    // With a clip of 48000 frames, 50000 becomes 48000 and -5 becomes 0; without a clip the limit
    // is 0.
    frame = std::clamp<int64_t>(frame, 0, limit);
    if (voice_ && mixer().IsPlaying(voice_))
        mixer().Seek(voice_, frame);
    else
        startAt_ = frame;
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace platform
