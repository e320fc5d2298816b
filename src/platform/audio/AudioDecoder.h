#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/services/ByteStream.h"

namespace platform {

// Turns WAV, AIFF, Ogg Vorbis and MP3 data into clips, through libsndfile.
class AudioDecoder {
public:
    // A whole clip holds at most this many bytes of decoded samples.
    static constexpr int64_t kMaxDecodedBytes = int64_t(256) << 20;

    // The clip in `stream` (read from its start), or nothing, with one warning in the log that carries
    // libsndfile's message. The container found must be `format`. Whole (streamWhilePlaying false): every
    // sample is decoded now and the clip's length is what was decoded, not what the header says.
    // Streaming: the clip reads the stream while it plays, so the stream must stay open as long as the
    // clip lives; with releaseSource the clip closes it when destroyed, and a whole decode closes it once
    // done. Decoding is done on the calling thread either way, `background` or not.
    static std::shared_ptr<AudioClip> Decode(std::shared_ptr<ByteStream> stream, AudioFormat format,
                                             const std::string& name, bool streamWhilePlaying, bool background,
                                             bool releaseSource);
};

}  // namespace platform
