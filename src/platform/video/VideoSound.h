#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace platform {

// A video's sound on its way to the mixer: chunks placed on the video's own timeline (sample n is n / 48000
// seconds into the video), read from a position that follows the picture. The worker pushes, the mixer
// reads (under the audio lock, so this takes only its own), the main thread moves the position.
//
// A chunk goes straight after the one before unless its own time is more than kResyncSamples away (a loop,
// a gap in the file): so rounding never clicks, and sound and picture never drift apart.
class VideoSound : public AudioMixer::SampleFeed {
public:
    static constexpr int64_t kResyncSamples = 960;  // 20 ms

    // The worker.
    void Push(double time, bool follows, std::vector<float> samples);
    void MarkEnded();

    // The mixer: reads from the position on, silence where nothing is there (the position moves on anyway,
    // so late sound is dropped rather than heard late).
    void Read(float* out, int64_t frames) override;
    bool ended() override;

    // The main thread: where reading goes on from, and a fresh start (a seek) there.
    void SetPosition(int64_t sample);
    void Clear(int64_t position);
    int64_t position();
    // The end of what is buffered (the position when nothing is).
    int64_t bufferedEnd();

private:
    struct Chunk {
        int64_t start = 0;
        std::vector<float> data;  // stereo
        int64_t end() const { return start + static_cast<int64_t>(data.size() / 2); }
    };
    std::mutex mutex_;
    std::deque<Chunk> chunks_;
    int64_t position_ = 0;
    int64_t writeEnd_ = -1;  // -1: nothing pushed since the last clear
    bool producerEnded_ = false;
};

}  // namespace platform
