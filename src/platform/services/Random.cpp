/*
 * Draws uniform numbers from a replaceable source of 32-bit words. Both range methods take one
 * word from NextUInt32 and scale it, so a given source fixes the whole sequence of results.
 * Generators made without a seed ask DefaultSeed, which shares its fixed seed and counter with the
 * process-wide generator's state.
 */
#include "platform/services/Random.h"

#include <chrono>
#include <cmath>
#include <memory>

namespace platform {

namespace {

struct RandomState {
    std::optional<uint32_t> fixedDefaultSeed;
    uint64_t counter = 0;
    std::unique_ptr<Random> global;
};
RandomState& State() {
    static RandomState s;
    return s;
}

// Mixes the bits so that nearby inputs give very different outputs. Each step can be reversed, so
// two different inputs never give the same 64-bit result.
uint64_t SplitMix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

Random::Source TwisterSource(uint32_t seed) {
    // Shared because std::function copies its target: copies of the source advance one engine
    // instead of each repeating the sequence.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return static_cast<uint32_t>((*engine)()); };
}

}  // namespace

Random::Random() : source_(TwisterSource(DefaultSeed())) {}

Random::Random(uint32_t seed) : source_(TwisterSource(seed)) {}

Random::Random(Source source) : source_(source ? std::move(source) : TwisterSource(DefaultSeed())) {}

uint32_t Random::NextUInt32() { return source_(); }

float Random::RangeFloat(float min, float max) {
    uint32_t word = NextUInt32();
    // Ends exactly, whatever rounding the interpolation would do.
    if (word == 0) return min;
    if (word == UINT32_MAX) return max;
    // Computed in double, where max - min cannot overflow for finite floats. For 0 to 10, word
    // 0x80000000 gives t just over 0.5 and the result 5.
    double t = static_cast<double>(word) / static_cast<double>(UINT32_MAX);
    double value = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t;
    float lo = std::fmin(min, max), hi = std::fmax(min, max);
    float result = static_cast<float>(value);
    if (result < lo) result = lo;
    if (result > hi) result = hi;
    return result;
}

int32_t Random::RangeInt(int32_t min, int32_t max) {
    // Returns without drawing, so an empty range does not advance the sequence.
    if (max <= min) return min;
    // Widened first, since max - min can exceed an int32_t. For 1 to 7 the span is 6: word
    // 0x80000000 gives offset 3 and result 4, and the highest word gives offset 5 and result 6.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    uint64_t offset = (static_cast<uint64_t>(NextUInt32()) * span) >> 32;
    return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

// SeedGlobal, SetGlobalSource and Reset destroy the current generator, so the reference must not
// be kept across them.
Random& Random::Global() {
    auto& s = State();
    if (!s.global) s.global = std::make_unique<Random>();
    return *s.global;
}

void Random::SeedGlobal(uint32_t seed) { State().global = std::make_unique<Random>(seed); }

void Random::SetGlobalSource(Source source) { State().global = std::make_unique<Random>(std::move(source)); }

uint32_t Random::DefaultSeed() {
    auto& s = State();
    if (s.fixedDefaultSeed) return *s.fixedDefaultSeed;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return static_cast<uint32_t>(SplitMix64(ticks ^ SplitMix64(++s.counter)));
}

void Random::SetDefaultSeed(std::optional<uint32_t> seed) { State().fixedDefaultSeed = seed; }

// The counter runs on, so later default seeds do not reuse its earlier values.
void Random::Reset() {
    auto& s = State();
    s.fixedDefaultSeed.reset();
    s.global.reset();
}

}  // namespace platform
