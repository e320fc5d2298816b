#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Keeps what reaches a sound device at or below full scale, which the mix itself may pass (music, a bell
// and the sea together). Below its ceiling a sample goes through as it is, only later by the look-ahead;
// above it the gain comes down ahead of the peak and back up after it, smoothly, so nothing clips and
// nothing clicks. Interleaved stereo at the mixer's rate; one instance per stream, on the stream's thread.
//
// The gain at each output sample is the mean, over the look-ahead, of the lowest gain any sample within
// the look-ahead needs (held, and let back up at the release rate), and every one of those is at most what
// the sample going out needs: so no output sample is above the ceiling.
class OutputLimiter {
public:
    static constexpr float kCeiling = 0.98f;         // about −0.2 dB of full scale
    static constexpr int kLookAheadFrames = 96;      // 2 ms at 48 kHz: also the delay it adds
    static constexpr float kReleaseSeconds = 0.08f;  // back up to unity, to about two-thirds, in this time

    OutputLimiter();
    // In place: `frames` stereo frames come out delayed by kLookAheadFrames and limited. A sample that is
    // not a number is silence.
    void Process(float* samples, int64_t frames);
    float gain() const { return smoothed_; }  // the gain of the last frame out

private:
    std::vector<float> delay_;  // the last kLookAheadFrames stereo frames in
    std::vector<float> needs_;  // the gain each of the last kLookAheadFrames + 1 frames in needs
    std::vector<float> held_;   // the last kLookAheadFrames held gains, for their mean
    int at_ = 0;                // where the next frame goes in the delay and the held gains
    int needAt_ = 0;
    double heldSum_;
    float released_ = 1.0f;
    float smoothed_ = 1.0f;
    float releaseStep_;
};

}  // namespace platform
