#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/AsyncOperation.h"
#include "platform/web/WebRequest.h"

namespace platform {

// An audio clip fetched by URL with a web request and decoded whole, on the main thread, once the answer
// is in. The clip's type comes from the caller; data of another type fails as a decoding failure. An answer
// above kMaxBytes fails before it is decoded. Copies share the download.
class AudioDownload {
public:
    static constexpr int64_t kMaxBytes = int64_t{64} << 20;

    static AudioDownload Get(std::string url, AudioFormat type);

    // Starts the request; later calls return the same operation, done once the clip is decoded or the
    // download has failed.
    AsyncOperation Send();
    void Abort();

    bool isDone() const;
    bool succeeded() const;            // a clip was made
    const std::string& error() const;  // why not; empty otherwise
    // The decoded clip, named after the URL; none unless it succeeded.
    const std::shared_ptr<AudioClip>& clip() const;

private:
    struct State;
    explicit AudioDownload(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace platform
