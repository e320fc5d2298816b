#include "platform/audio/AudioDecoder.h"

#include <optional>
#include <vector>

#include "platform/audio/SoundFile.h"
#include "platform/services/Log.h"

namespace platform {

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;
constexpr int64_t kChunkFrames = 4096;

void Warn(const std::string& name, const std::string& why) {
    Log::Warning("Unable to decode audio clip \"" + name + "\": " + why);
}

// Why the opened file cannot become a clip of `format`, or nothing when it can.
std::optional<std::string> Refusal(const SoundFile& file, AudioFormat format) {
    if (!file.format() || *file.format() != format)
        return "the data is " + file.formatName() + ", not " + AudioFormatName(format);
    if (file.channels() < 1 || file.channels() > kMaxChannels)
        return "unsupported channel count " + std::to_string(file.channels());
    if (file.frequency() < 1 || file.frequency() > kMaxFrequency)
        return "unsupported sample rate " + std::to_string(file.frequency());
    // Our streams can always seek, so libsndfile finds the end of an intact Ogg stream; not finding it
    // means the data was cut short.
    if (format != AudioFormat::Mp3 && !file.frames()) return "the data ends early (truncated)";
    return std::nullopt;
}

std::shared_ptr<AudioClip> DecodeWhole(SoundFile& file, const std::string& name) {
    const auto channels = static_cast<int64_t>(file.channels());
    const int64_t maxFloats = AudioDecoder::kMaxDecodedBytes / static_cast<int64_t>(sizeof(float));
    // Grown as it reads: a header can claim any length, and MP3 headers overstate it.
    std::vector<float> data;
    std::vector<float> chunk(static_cast<size_t>(kChunkFrames * channels));
    for (;;) {
        int64_t n = file.Read(chunk.data(), kChunkFrames);
        if (n <= 0) break;
        if (static_cast<int64_t>(data.size()) + n * channels > maxFloats) {
            Warn(name, "larger than 256 MiB when decoded");
            return nullptr;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n * channels));
    }
    std::string error = file.Error();
    if (!error.empty()) {
        Warn(name, error);
        return nullptr;
    }
    if (data.empty()) {
        Warn(name, "no samples could be decoded");
        return nullptr;
    }
    return AudioClip::Create(name, file.channels(), file.frequency(), std::move(data));
}

}  // namespace

std::shared_ptr<AudioClip> AudioDecoder::Decode(std::shared_ptr<ByteStream> stream, AudioFormat format,
                                                const std::string& name, bool streamWhilePlaying, bool /*background*/,
                                                bool releaseSource) {
    if (!stream) {
        Warn(name, "no data");
        return nullptr;
    }
    std::string error;
    auto file = SoundFile::Open(stream, error);
    std::shared_ptr<AudioClip> clip;
    if (!file) {
        Warn(name, error);
    } else if (auto refusal = Refusal(*file, format)) {
        Warn(name, *refusal);
    } else if (!streamWhilePlaying) {
        clip = DecodeWhole(*file, name);
    } else if (format != AudioFormat::Mp3 && *file->frames() <= 0) {
        Warn(name, "no samples");
    } else {
        // Each voice that plays it opens its own reader; this one only checked the data.
        clip = AudioClip::CreateStreaming(name, file->channels(), file->frequency(), file->frames().value_or(0),
                                          format, stream, releaseSource);
    }
    file.reset();
    // A whole clip no longer needs its source; a failed decode leaves the source to its owner.
    if (clip && !streamWhilePlaying && releaseSource) stream->Close();
    return clip;
}

}  // namespace platform
