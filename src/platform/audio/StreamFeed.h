#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundFile.h"

namespace platform {

// The decoded samples of one voice that plays a streaming clip, decoded ahead of the mixer: by the
// decoding worker while a sound device plays (so the device's thread never reads a file), or by the mixer
// itself when it renders by the frame clock. Loops wrap here, at the end of the source. Once its clip is
// destroyed it reads nothing more.
class StreamFeed {
public:
    static std::shared_ptr<StreamFeed> Create(std::shared_ptr<AudioClip> clip, std::unique_ptr<SoundFile> file,
                                              int64_t start, bool loop);
    ~StreamFeed();

    // The consumer (the mixer). Up to `count` frames (interleaved in the clip's channels); `position` gets
    // the clip frame of the first. 0 when nothing is buffered; ended() tells whether more will come.
    int64_t Take(float* out, int64_t count, int64_t& position);
    bool ended();
    void Seek(int64_t frame);
    void SetLoop(bool loop) { loop_.store(loop, std::memory_order_relaxed); }

    // The producer: decodes until `frames` frames are buffered or the source ends.
    void Fill(int64_t frames);
    int64_t buffered();

    // The worker that fills every feed ahead of the device, about half a second each.
    static void StartWorker();
    static void StopWorker();
    static bool workerRunning();
    static void WakeWorker();

private:
    StreamFeed() = default;

    struct Chunk {
        int64_t start = 0;
        std::vector<float> data;
        size_t taken = 0;  // floats
    };

    std::shared_ptr<AudioClip> clip_;
    int channels_ = 1;

    std::mutex decodeMutex_;  // one decoder at a time
    std::unique_ptr<SoundFile> file_;
    int64_t readPosition_ = 0;  // under decodeMutex_

    std::mutex queueMutex_;
    std::deque<Chunk> chunks_;
    int64_t bufferedFrames_ = 0;
    bool sourceEnded_ = false;
    bool seekPending_ = false;
    int64_t seekTarget_ = 0;
    uint64_t generation_ = 0;  // raised by each seek, so a fill begun before it is dropped

    std::atomic<bool> loop_{false};
};

}  // namespace platform
