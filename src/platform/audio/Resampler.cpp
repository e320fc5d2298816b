/*
 * Wraps one libswresample context that takes and gives interleaved float. Create and Clear both go
 * through Init, which builds the context anew. If that fails in Clear, context_ stays null:
 * Convert and Flush then return -1 and both delays read 0.
 */
#include "platform/audio/Resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform {

std::unique_ptr<Resampler> Resampler::Create(int channels, int inRate, int outRate) {
    if (channels < 1 || inRate < 1 || outRate < 1) return nullptr;
    std::unique_ptr<Resampler> r(new Resampler());
    r->channels_ = channels;
    r->outChannels_ = channels <= 2 ? channels : 2;
    r->inRate_ = inRate;
    r->outRate_ = outRate;
    if (!r->Init()) return nullptr;
    return r;
}

bool Resampler::Init() {
    // swr_free also nulls the pointer, so a fresh context is allocated below and the samples held
    // in the old one are gone.
    if (context_) swr_free(&context_);
    AVChannelLayout in{}, out{};
    av_channel_layout_default(&in, channels_);
    av_channel_layout_default(&out, outChannels_);
    int rc = swr_alloc_set_opts2(&context_, &out, AV_SAMPLE_FMT_FLT, outRate_, &in, AV_SAMPLE_FMT_FLT, inRate_, 0,
                                 nullptr);
    // Released before the result is checked, so the failure path frees the layouts too.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (rc < 0 || !context_) return false;
    if (swr_init(context_) < 0) {
        swr_free(&context_);
        return false;
    }
    return true;
}

Resampler::~Resampler() {
    if (context_) swr_free(&context_);
}

int Resampler::Convert(const float* in, int inFrames, float* out, int capacity) {
    if (!context_) return -1;
    // Interleaved samples form a single plane, so the address of one pointer serves as the whole
    // plane array.
    auto* outPlane = reinterpret_cast<uint8_t*>(out);
    // A null input would flush the filter; with no frames at hand, only what it holds already comes out.
    static const float none[16] = {};
    const auto* inPlane = reinterpret_cast<const uint8_t*>(inFrames > 0 && in ? in : none);
    return swr_convert(context_, &outPlane, capacity, &inPlane, inFrames > 0 ? inFrames : 0);
}

int Resampler::Flush(float* out, int capacity) {
    if (!context_) return -1;
    auto* outPlane = reinterpret_cast<uint8_t*>(out);
    // Null input tells libswresample that the input is over, which releases the tail that Convert
    // leaves inside.
    return swr_convert(context_, &outPlane, capacity, nullptr, 0);
}

// swr_get_delay counts in the rate it is given: from 24000 to 48000, 16 frames here are 32 in
// outputDelay.
int64_t Resampler::delay() const { return context_ ? swr_get_delay(context_, inRate_) : 0; }
int64_t Resampler::outputDelay() const { return context_ ? swr_get_delay(context_, outRate_) : 0; }

void Resampler::Clear() { Init(); }

}  // namespace platform
