#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/ByteStream.h"

namespace platform {

// The containers the decoder reads; also the type of an audio download.
enum class AudioFormat { Wav, Mp3, Aiff, OggVorbis };
const char* AudioFormatName(AudioFormat format);

// A sound: either its samples decoded whole into memory (interleaved floats, -1 to 1), or a streaming clip
// that decodes its source while it plays. Clips are shared: sources, playing voices and their loader hold
// them; the loader ends a clip with Destroy, after which it plays as silence (a voice still playing it goes
// on silently, keeping its position) and its samples and, when it owns it, its source are freed.
// Main thread, except what the mixer reads under its lock.
class AudioClip {
public:
    // `data` holds channels × frames floats.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency, std::vector<float> data);
    // A clip of `samples` frames read from `source` while it plays; `releaseSource` hands the source to the
    // clip, which closes it when destroyed.
    static std::shared_ptr<AudioClip> CreateStreaming(std::string name, int channels, int frequency, int64_t samples,
                                                      AudioFormat format, std::shared_ptr<ByteStream> source,
                                                      bool releaseSource);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int64_t samples() const { return samples_; }  // frames, in the clip's own rate
    float length() const;                         // seconds
    bool streaming() const { return streaming_; }
    AudioFormat format() const { return format_; }

    void Destroy();
    bool destroyed() const { return destroyed_.load(std::memory_order_acquire); }

    // The mixer's view: the samples of a whole clip (read under the mixer's lock; empty once destroyed) and
    // the source of a streaming one.
    const std::vector<float>& data() const { return data_; }
    const std::shared_ptr<ByteStream>& source() const { return source_; }

private:
    AudioClip() = default;

    std::string name_;
    int channels_ = 1;
    int frequency_ = 48000;
    int64_t samples_ = 0;
    bool streaming_ = false;
    AudioFormat format_ = AudioFormat::Wav;
    std::vector<float> data_;
    std::shared_ptr<ByteStream> source_;
    bool ownsSource_ = false;
    std::atomic<bool> destroyed_{false};
};

}  // namespace platform
