#pragma once

#include <cstdint>
#include <memory>

struct SwrContext;

namespace platform {

// Converts one voice's samples to the mixer's rate with libswresample. Mono and stereo keep their channels
// (the mixer spreads mono itself, at full level on both sides); more channels are mixed down to stereo.
// Its filter keeps some input back, so the output lags the input by delay() frames of the input's rate.
class Resampler {
public:
    static std::unique_ptr<Resampler> Create(int channels, int inRate, int outRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    int outChannels() const { return outChannels_; }

    // Takes `inFrames` frames (interleaved) and writes up to `capacity` frames; what does not fit stays
    // inside for the next call. The number written, or -1 on failure.
    int Convert(const float* in, int inFrames, float* out, int capacity);
    // At the end of the input: the rest of what the filter holds.
    int Flush(float* out, int capacity);
    // Frames held inside, in input frames and in output frames.
    int64_t delay() const;
    int64_t outputDelay() const;
    // Forgets what it holds (a seek).
    void Clear();

private:
    Resampler() = default;
    bool Init();

    SwrContext* context_ = nullptr;
    int channels_ = 0;
    int outChannels_ = 0;
    int inRate_ = 0;
    int outRate_ = 0;
};

}  // namespace platform
