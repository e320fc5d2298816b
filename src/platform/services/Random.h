#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace platform {

// The engine's uniform pseudo-random generator. Draws come from a source of 32-bit words: by default a
// Mersenne Twister (the same sequence on every platform for a given seed); tests may inject any source.
// Not for secrets: GUIDs take their randomness from the operating system instead.
class Random {
public:
    using Source = std::function<uint32_t()>;

    Random();  // seeded with DefaultSeed()
    explicit Random(uint32_t seed);
    explicit Random(Source source);  // an empty source falls back to DefaultSeed()
    // One generator, one sequence: a copy would silently share (or repeat) the draws.
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;
    Random(Random&&) = default;
    Random& operator=(Random&&) = default;

    uint32_t NextUInt32();
    // A float between min and max with both ends reachable: the lowest word gives min, the highest max.
    float RangeFloat(float min, float max);
    // An int from min up to max - 1; min when max <= min. (A 32-bit word scaled to the range: the bias is
    // below range / 2^32, nothing a game can notice.)
    int32_t RangeInt(int32_t min, int32_t max);
    float Value() { return RangeFloat(0.0f, 1.0f); }

    // The process-wide generator, seeded from the clock on first use.
    static Random& Global();
    static void SeedGlobal(uint32_t seed);
    static void SetGlobalSource(Source source);

    // Seed of a generator made without one: the clock mixed with a counter, so two generators made in the
    // same instant still differ; or, once a test fixes it, always that seed.
    static uint32_t DefaultSeed();
    static void SetDefaultSeed(std::optional<uint32_t> seed);

    static void Reset();  // default seeds from the clock again; the global generator reseeds on next use

private:
    Source source_;
};

}  // namespace platform
