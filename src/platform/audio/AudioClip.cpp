/*
 * Builds clips in two forms, one holding decoded samples and one holding a source stream, and ends
 * them. Both factories replace a channel count or rate that is not positive, so later divisions by
 * them have a positive divisor. Destroy swaps the samples out under the lock shared with the
 * mixer, while closing an owned source happens after the lock is released.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioLock.h"

namespace platform {

namespace detail {
std::mutex& AudioMutex() {
    // Allocated once and never deleted, so the mutex outlives static destruction and threads still
    // running at exit can lock it.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
}  // namespace detail

const char* AudioFormatName(AudioFormat format) {
    switch (format) {
        case AudioFormat::Wav: return "WAV";
        case AudioFormat::Mp3: return "MP3";
        case AudioFormat::Aiff: return "AIFF";
        case AudioFormat::OggVorbis: return "Ogg Vorbis";
    }
    return "unknown";
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<float> data) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels > 0 ? channels : 1;
    clip->frequency_ = frequency > 0 ? frequency : 48000;
    // Integer division drops an incomplete last frame: 7 floats in 2 channels make 3 frames, and
    // the resize below trims the data to 6 floats.
    clip->samples_ = static_cast<int64_t>(data.size() / static_cast<size_t>(clip->channels_));
    data.resize(static_cast<size_t>(clip->samples_) * static_cast<size_t>(clip->channels_));
    clip->data_ = std::move(data);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateStreaming(std::string name, int channels, int frequency, int64_t samples,
                                                      AudioFormat format, std::shared_ptr<ByteStream> source,
                                                      bool releaseSource) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels > 0 ? channels : 1;
    clip->frequency_ = frequency > 0 ? frequency : 48000;
    clip->samples_ = samples > 0 ? samples : 0;
    clip->streaming_ = true;
    clip->format_ = format;
    clip->source_ = std::move(source);
    clip->ownsSource_ = releaseSource;
    return clip;
}

AudioClip::~AudioClip() {
    // Also runs after Destroy, so an owned source can get a second Close.
    if (ownsSource_ && source_) source_->Close();
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(samples_) / static_cast<double>(frequency_));
}

void AudioClip::Destroy() {
    // Declared outside the locked block so that the memory is freed after the mutex is released,
    // which keeps the mixer's wait short.
    std::vector<float> freed;
    {
        // The mixer reads the samples under this lock, so none is being read while they go.
        std::lock_guard<std::mutex> lock(detail::AudioMutex());
        if (destroyed_.load(std::memory_order_relaxed)) return;
        destroyed_.store(true, std::memory_order_release);
        freed.swap(data_);
    }
    // Readers of the stream (a voice's decoder, the decode-ahead worker) read nothing from here on.
    if (ownsSource_ && source_) source_->Close();
}

}  // namespace platform
