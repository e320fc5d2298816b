/*
 * Keeps a queue of decoded chunks between a producer, Fill, and a consumer, Take. Fill runs on the
 * shared worker thread or on whichever thread calls it; decodeMutex_ admits one decoder at a time,
 * and queueMutex_ guards the queue and the seek request. Seek only empties the queue and records a
 * target, which the next Fill applies to the file. The worker holds its feeds weakly and visits
 * them when notified or after 20 ms at the latest.
 */
#include "platform/audio/StreamFeed.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace platform {

namespace {

constexpr int64_t kChunkFrames = 2048;
constexpr double kAheadSeconds = 0.5;

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    // Weak, so being listed here does not keep a feed alive; Create sweeps out the expired ones.
    std::vector<std::weak_ptr<StreamFeed>> feeds;
    std::thread thread;
    bool running = false;
    bool stop = false;
    // Follows `running`, but can be read without the mutex, as Take does on the device's thread.
    std::atomic<bool> active{false};
};

Worker& TheWorker() {
    // Never deleted: destroying a std::thread that is still joinable at exit would end the process
    // with std::terminate.
    static auto* worker = new Worker();
    return *worker;
}

}  // namespace

std::shared_ptr<StreamFeed> StreamFeed::Create(std::shared_ptr<AudioClip> clip, std::unique_ptr<SoundFile> file,
                                               int64_t start, bool loop) {
    std::shared_ptr<StreamFeed> feed(new StreamFeed());
    // At least 1, because Take divides by channels_.
    feed->channels_ = std::max(1, file ? file->channels() : 1);
    feed->clip_ = std::move(clip);
    feed->file_ = std::move(file);
    feed->loop_.store(loop);
    // A start offset is handled as a seek, so the file is first moved by Fill and not by the
    // thread that creates the feed.
    if (start > 0) {
        feed->seekPending_ = true;
        feed->seekTarget_ = start;
    }
    auto& w = TheWorker();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        std::erase_if(w.feeds, [](const std::weak_ptr<StreamFeed>& f) { return f.expired(); });
        w.feeds.push_back(feed);
    }
    WakeWorker();
    return feed;
}

StreamFeed::~StreamFeed() = default;

int64_t StreamFeed::Take(float* out, int64_t count, int64_t& position) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    int64_t got = 0;
    bool first = true;
    while (got < count && !chunks_.empty()) {
        Chunk& c = chunks_.front();
        // `taken` counts floats: 600 taken in stereo is frame 300 of the chunk.
        auto frameOffset = static_cast<int64_t>(c.taken) / channels_;
        int64_t available = static_cast<int64_t>(c.data.size()) / channels_ - frameOffset;
        if (first) {
            position = c.start + frameOffset;
            // One take covers one unbroken run of clip frames. With a 5000-frame loop, a take from
            // 4500 gets 500 frames and stops, since the next chunk starts at 0 and not at 5000.
            first = false;
        } else if (c.start + frameOffset != position + got) {
            break;  // a loop wrapped here: the caller learns the new position with the next take
        }
        int64_t n = std::min(count - got, available);
        std::memcpy(out + got * channels_, c.data.data() + c.taken, static_cast<size_t>(n * channels_) * sizeof(float));
        c.taken += static_cast<size_t>(n * channels_);
        got += n;
        if (c.taken >= c.data.size()) chunks_.pop_front();
    }
    bufferedFrames_ -= got;
    if (got > 0 && TheWorker().active.load(std::memory_order_relaxed)) {
        // The worker tops the buffer up; waking it here costs the device's thread one notify.
        TheWorker().wake.notify_one();
    }
    return got;
}

bool StreamFeed::ended() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // The end counts only once the queued chunks have been played too.
    return sourceEnded_ && chunks_.empty() && !seekPending_;
}

int64_t StreamFeed::buffered() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return bufferedFrames_;
}

void StreamFeed::Seek(int64_t frame) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        chunks_.clear();
        bufferedFrames_ = 0;
        sourceEnded_ = false;
        seekPending_ = true;
        seekTarget_ = std::max<int64_t>(0, frame);
        // A Fill that is decoding right now compares this number afterwards and drops its chunk,
        // so no samples from the old place follow the seek.
        ++generation_;
    }
    WakeWorker();
}

void StreamFeed::Fill(int64_t frames) {
    // Lock order is decodeMutex_, then queueMutex_. The queue lock is released around file_->Read,
    // so Take need not wait for a chunk to be decoded.
    std::lock_guard<std::mutex> decode(decodeMutex_);
    std::vector<float> chunk;
    for (;;) {
        if (clip_->destroyed() || !file_) return;
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (seekPending_) {
                seekPending_ = false;
                // When the target cannot be reached, playback goes on from the first frame.
                readPosition_ = file_->Seek(seekTarget_) ? seekTarget_ : 0;
                if (readPosition_ == 0 && seekTarget_ != 0) file_->Seek(0);
            }
            // Checked before each chunk, so the buffer may overshoot: 24000 wanted frames take 12
            // chunks of 2048, which is 24576.
            if (sourceEnded_ || bufferedFrames_ >= frames) return;
            generation = generation_;
        }
        chunk.resize(static_cast<size_t>(kChunkFrames * channels_));
        int64_t start = readPosition_;
        int64_t n = file_->Read(chunk.data(), kChunkFrames);
        bool wrapped = false;
        if (n <= 0) {
            // The end of the source: a loop goes on from its first frame; an empty source never loops.
            if (loop_.load(std::memory_order_relaxed) && readPosition_ > 0 && file_->Seek(0)) {
                readPosition_ = 0;
                wrapped = true;
            }
        } else {
            readPosition_ += n;
        }
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The dropped chunk has already moved readPosition_, but the pending seek sets it anew on
        // the next round.
        if (generation != generation_) continue;  // a seek came in meanwhile
        if (wrapped) continue;
        if (n <= 0) {
            sourceEnded_ = true;
            return;
        }
        // Cut to the frames really read, because Take works out what is available from
        // data.size().
        chunk.resize(static_cast<size_t>(n * channels_));
        chunks_.push_back({start, std::move(chunk), 0});
        chunk = {};
        bufferedFrames_ += n;
    }
}

void StreamFeed::StartWorker() {
    auto& w = TheWorker();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.running) return;
    w.running = true;
    w.stop = false;
    w.active.store(true);
    w.thread = std::thread([&w] {
        std::unique_lock<std::mutex> lock(w.mutex);
        while (!w.stop) {
            std::vector<std::shared_ptr<StreamFeed>> feeds;
            // Strong references are collected under the lock and decoding runs without it, so
            // Create can register a feed meanwhile and no feed is freed halfway through its Fill.
            for (auto& weak : w.feeds)
                if (auto f = weak.lock()) feeds.push_back(std::move(f));
            lock.unlock();
            for (auto& f : feeds) {
                auto ahead = static_cast<int64_t>(kAheadSeconds * f->clip_->frequency());
                f->Fill(ahead);
            }
            // A feed whose voice has gone is freed here, off the device's thread.
            feeds.clear();
            lock.lock();
            // `stop` is read again because StopWorker may have set it, and sent its notify, while
            // the lock was open. The timeout covers notifies from Take and WakeWorker that arrive
            // while nobody waits.
            if (!w.stop) w.wake.wait_for(lock, std::chrono::milliseconds(20));
        }
    });
}

void StreamFeed::StopWorker() {
    auto& w = TheWorker();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (!w.running) return;
        w.stop = true;
        w.running = false;
        w.active.store(false);
        // Moved out under the lock but joined after it: the worker needs this mutex to leave its
        // loop.
        thread = std::move(w.thread);
    }
    w.wake.notify_all();
    if (thread.joinable()) thread.join();
}

bool StreamFeed::workerRunning() { return TheWorker().active.load(std::memory_order_relaxed); }

void StreamFeed::WakeWorker() {
    if (TheWorker().active.load(std::memory_order_relaxed)) TheWorker().wake.notify_one();
}

}  // namespace platform
