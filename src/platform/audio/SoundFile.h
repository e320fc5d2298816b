#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/services/ByteStream.h"

namespace platform {

// One libsndfile reader over a byte stream, with its own position in the stream: a clip's decoder and each
// voice that plays a streaming clip have their own. Not thread-safe: one thread reads it at a time.
class SoundFile {
public:
    // The reader, or nothing with libsndfile's reason in `error`.
    static std::unique_ptr<SoundFile> Open(std::shared_ptr<ByteStream> stream, std::string& error);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames the header announces; nothing when libsndfile could not tell (a damaged end).
    std::optional<int64_t> frames() const { return frames_; }
    // The container that was found, when it is one the decoder reads.
    std::optional<AudioFormat> format() const { return format_; }
    const std::string& formatName() const { return formatName_; }

    // Up to `count` frames of interleaved floats; the number read, 0 at the end or on failure.
    int64_t Read(float* out, int64_t count);
    bool Seek(int64_t frame);
    // libsndfile's message for the last failure, empty when there was none.
    std::string Error() const;

    struct Cursor {
        std::shared_ptr<ByteStream> stream;
        int64_t offset = 0;
    };

private:
    SoundFile() = default;

    Cursor cursor_;
    void* file_ = nullptr;  // SNDFILE
    int channels_ = 0;
    int frequency_ = 0;
    std::optional<int64_t> frames_;
    std::optional<AudioFormat> format_;
    std::string formatName_;
};

}  // namespace platform
