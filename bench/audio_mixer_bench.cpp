// Mixing one 1024-frame block of 32 voices (mixed rates through the resampler, mono and stereo, looping,
// every volume ramping) against copying a block of that size with memcpy, the floor of any mixer's step;
// the ratio of the two is reported from the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace {

using platform::AudioClip;
using platform::AudioMixer;

std::shared_ptr<AudioClip> Tone(int channels, int rate, double hz) {
    const int frames = rate / 3;  // a third of a second, so the loops wrap during the run
    std::vector<float> data(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(i * channels + c)] = static_cast<float>(0.1 * std::sin(6.2831853 * hz * i / rate));
    return AudioClip::Create("tone", channels, rate, std::move(data));
}

constexpr int kBlock = 1024;

void BM_Mix32Voices(benchmark::State& state) {
    AudioMixer mixer;
    const int rates[] = {48000, 44100, 22050, 32000};
    std::vector<const void*> owners;
    static char tags[32];
    for (int i = 0; i < 32; ++i) {
        AudioMixer::VoiceStart start;
        start.clip = Tone(1 + i % 2, rates[i % 4], 220.0 + 30 * i);
        start.owner = &tags[i];
        start.loop = true;
        start.volume = 0.5f;
        mixer.StartVoice(start);
        owners.push_back(&tags[i]);
    }
    std::vector<float> block(kBlock * 2);
    double mixSeconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        // Every voice changes its volume, so every block ramps.
        for (size_t i = 0; i < owners.size(); ++i) mixer.SetVolumeOf(owners[i], (n + i) % 2 ? 0.3f : 0.6f);
        auto t0 = std::chrono::steady_clock::now();
        mixer.Render(block.data(), kBlock);
        mixSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(block.data());
        ++n;
    }
    // The floor, measured in the same run: a copy of the same block.
    std::vector<float> from(kBlock * 2, 0.25f), to(kBlock * 2);
    const int copies = 200000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(float));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    double copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / copies;
    double mixPerBlock = n > 0 ? mixSeconds / static_cast<double>(n) : 0;
    state.counters["mix_us"] = mixPerBlock * 1e6;
    state.counters["memcpy_us"] = copySeconds * 1e6;
    state.counters["x_memcpy"] = copySeconds > 0 ? mixPerBlock / copySeconds : 0;
    // A block lasts 1024 / 48000 s: the share of the device's time the mix takes.
    state.counters["realtime_share"] = mixPerBlock / (kBlock / 48000.0);
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
