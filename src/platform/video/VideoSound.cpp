/*
 * Keeps stereo sound as chunks sorted by sample number and copies out whichever stretch the reader
 * asks for. Push decides where a chunk belongs and trims it against the read position and the
 * chunks already queued; Read and SetPosition move that position and drop the chunks it has
 * passed. One mutex guards the queue, the position and the write end together.
 */
#include "platform/video/VideoSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/video/VideoDecoder.h"

namespace platform {

void VideoSound::Push(double time, bool follows, std::vector<float> samples) {
    if (samples.size() < 2) return;
    // Drops a stray last float (7 become 6), since a sample is a pair of floats here.
    samples.resize(samples.size() & ~size_t{1});
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t start = writeEnd_ < 0 ? 0 : writeEnd_;
    if (!follows && std::isfinite(time)) {
        auto own = static_cast<int64_t>(std::llround(time * VideoDecoder::kSampleRate));
        // With writeEnd_ at 48000, a time of 1.01 s gives 48480, near enough to go on at 48000;
        // 1.5 s gives 72000 and leaves a gap.
        if (writeEnd_ < 0 || std::llabs(own - writeEnd_) > kResyncSamples) start = own;
    }
    Chunk chunk{start, std::move(samples)};
    if (chunk.end() <= position_) {
        // Sound too late to be heard still moves the write end, so the chunk that follows lands in
        // its right place.
        writeEnd_ = std::max(writeEnd_, chunk.end());
        return;
    }
    if (chunk.start < position_) {
        chunk.data.erase(chunk.data.begin(), chunk.data.begin() + (position_ - chunk.start) * 2);
        chunk.start = position_;
    }
    // A chunk that reaches back over one before it replaces that part of it (a resync backwards).
    while (!chunks_.empty() && chunks_.back().end() > chunk.start) {
        Chunk& last = chunks_.back();
        if (last.start >= chunk.start) {
            chunks_.pop_back();
        } else {
            last.data.resize(static_cast<size_t>(chunk.start - last.start) * 2);
            break;
        }
    }
    writeEnd_ = chunk.end();
    chunks_.push_back(std::move(chunk));
}

void VideoSound::MarkEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    producerEnded_ = true;
}

void VideoSound::Read(float* out, int64_t frames) {
    std::memset(out, 0, static_cast<size_t>(frames * 2) * sizeof(float));
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t from = position_, to = position_ + frames;
    for (const Chunk& c : chunks_) {
        // Chunks are in order, so none after this one can overlap.
        if (c.start >= to) break;
        int64_t a = std::max(from, c.start), b = std::min(to, c.end());
        if (b > a)
            std::memcpy(out + (a - from) * 2, c.data.data() + (a - c.start) * 2, static_cast<size_t>(b - a) * 2 * sizeof(float));
    }
    position_ = to;
    while (!chunks_.empty() && chunks_.front().end() <= position_) chunks_.pop_front();
}

bool VideoSound::ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty queue alone may only mean that the producer is behind.
    return producerEnded_ && chunks_.empty();
}

void VideoSound::SetPosition(int64_t sample) {
    std::lock_guard<std::mutex> lock(mutex_);
    position_ = sample;
    while (!chunks_.empty() && chunks_.front().end() <= position_) chunks_.pop_front();
}

void VideoSound::Clear(int64_t position) {
    std::lock_guard<std::mutex> lock(mutex_);
    chunks_.clear();
    position_ = position;
    writeEnd_ = -1;
    producerEnded_ = false;
}

int64_t VideoSound::position() {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_;
}

int64_t VideoSound::bufferedEnd() {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunks_.empty() ? position_ : std::max(position_, chunks_.back().end());
}

}  // namespace platform
