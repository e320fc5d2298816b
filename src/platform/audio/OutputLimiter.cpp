/*
 * Each frame in yields the gain it needs; the lowest need in the window, slowed on its way up and
 * then averaged, scales the frame that came in kLookAheadFrames earlier. The three rings and the
 * gains carry over between calls, so a stream may be cut into blocks of any size.
 */
#include "platform/audio/OutputLimiter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace platform {

// needs_ has one slot more than the delay, so the frame going out still counts in all 96 gains
// averaged for it.
OutputLimiter::OutputLimiter()
    : delay_(static_cast<size_t>(kLookAheadFrames) * 2, 0.0f),
      needs_(static_cast<size_t>(kLookAheadFrames) + 1, 1.0f),
      held_(static_cast<size_t>(kLookAheadFrames), 1.0f),
      heldSum_(kLookAheadFrames),
      releaseStep_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * AudioMixer::kFrequency)))) {}

void OutputLimiter::Process(float* samples, int64_t frames) {
    for (int64_t f = 0; f < frames; ++f) {
        float* frame = samples + 2 * f;
        float l = std::isfinite(frame[0]) ? frame[0] : 0.0f;
        float r = std::isfinite(frame[1]) ? frame[1] : 0.0f;
        float peak = std::max(std::abs(l), std::abs(r));
        // A peak of 1.96 needs 0.98 / 1.96 = 0.5.
        needs_[static_cast<size_t>(needAt_)] = peak > kCeiling ? kCeiling / peak : 1.0f;
        needAt_ = (needAt_ + 1) % static_cast<int>(needs_.size());
        // The lowest need of the sample going out and of those the look-ahead already holds.
        float lowest = *std::min_element(needs_.begin(), needs_.end());
        // Falls to a lower need at once, but rises only by a small fraction of the distance left
        // to 1.
        released_ = std::min(lowest, released_ + (1.0f - released_) * releaseStep_);
        float& oldest = held_[static_cast<size_t>(at_)];
        heldSum_ += static_cast<double>(released_) - static_cast<double>(oldest);
        oldest = released_;
        // Exact again now and then, so the running sum does not drift over hours.
        if (at_ == 0) {
            double exact = 0;
            for (float h : held_) exact += h;
            heldSum_ = exact;
        }
        smoothed_ = std::min(1.0f, static_cast<float>(heldSum_ / kLookAheadFrames));
        // This slot still holds the frame from 96 frames ago, so it must be read before the new
        // one overwrites it.
        float* delayed = delay_.data() + 2 * at_;
        frame[0] = std::clamp(delayed[0] * smoothed_, -1.0f, 1.0f);
        frame[1] = std::clamp(delayed[1] * smoothed_, -1.0f, 1.0f);
        delayed[0] = l;
        delayed[1] = r;
        at_ = (at_ + 1) % kLookAheadFrames;
    }
}

}  // namespace platform
