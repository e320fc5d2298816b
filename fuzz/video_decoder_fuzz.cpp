// Video bytes from outside opened through the player's memory input and decoded for a few pictures and
// their sound, with a seek back to the start between them: any input must fail cleanly or give pictures
// of the size the stream declared.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    std::string error;
    auto decoder = platform::VideoDecoder::OpenMemory(bytes, error);
    if (!decoder) {
        if (error.empty()) std::abort();  // a failure always says why
        return 0;
    }
    const int w = decoder->width(), h = decoder->height();
    if (w < 1 || h < 1 || w > platform::VideoDecoder::kMaxSide || h > platform::VideoDecoder::kMaxSide) std::abort();
    platform::VideoDecoder::Frame frame;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            if (decoder->NextFrame(frame) != platform::VideoDecoder::Result::Frame) break;
            if (frame.rgba.size() != static_cast<size_t>(w) * h * 4 || !std::isfinite(frame.time)) std::abort();
        }
        decoder->PumpAudio();
        for (const auto& chunk : decoder->TakeAudio()) {
            if (chunk.samples.size() % 2 != 0) std::abort();
            for (float s : chunk.samples)
                if (!std::isfinite(s)) std::abort();
        }
        if (!decoder->SeekToStart()) break;
    }
    return 0;
}
