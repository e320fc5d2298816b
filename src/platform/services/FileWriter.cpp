/*
 * Hands writes from callers to one background thread through a mutex-guarded queue. Queue adds or
 * replaces an entry and starts the thread if needed; the thread runs the write without the lock
 * and stores its outcome; DeliverFinished, called directly or at the end of a flush, runs the
 * callbacks on the caller's thread. Two condition variables join the sides: one wakes the writer,
 * the other the flushes.
 */
#include "platform/services/FileWriter.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct Waiting {
    std::string path;
    FileWriter::Write write;
    FileWriter::Done done;
};

struct Finished {
    FileWriter::Done done;
    bool written;
};

struct WriterState {
    std::mutex mutex;
    std::condition_variable work;      // the writer waits here for writes
    std::condition_variable finished;  // flushes wait here for the writer
    std::deque<Waiting> waiting;
    bool running = false;
    std::string runningPath;
    std::vector<Finished> delivered;
    bool held = false;
    // Flushes now waiting; while above zero the writer works even when held.
    int flushes = 0;
    bool stopping = false;
    std::thread thread;
    std::thread::id writerId;
    // The process that started the thread. A forked child copies the thread object but not the
    // running thread, and tells the difference by this id.
    pid_t owner = 0;
};

// Never freed: the writer may still run while the process's statics go; at exit it is drained and joined
// first (DrainAtExit).
WriterState& State() {
    static WriterState* state = new WriterState();
    return *state;
}

void Run() {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    for (;;) {
        // Stopping outranks held, so entries still in the queue at exit are written before the
        // loop ends.
        s.work.wait(lock, [&] { return s.stopping || (!s.waiting.empty() && (!s.held || s.flushes > 0)); });
        if (s.waiting.empty()) return;  // stopping, with nothing left to write
        Waiting next = std::move(s.waiting.front());
        s.waiting.pop_front();
        s.running = true;
        // The entry has left the queue, so this path is what lets Pending and Flush still see it.
        s.runningPath = next.path;
        lock.unlock();
        bool written = false;
        // An exception leaving the thread function would end the process; it counts as a failed
        // write instead.
        try {
            written = next.write && next.write();
        } catch (...) {
            written = false;
        }
        lock.lock();
        s.running = false;
        s.runningPath.clear();
        s.delivered.push_back({std::move(next.done), written});
        s.finished.notify_all();
    }
}

// The writes handed over before the process ends are still made; a forked child that exits has no writer.
void DrainAtExit() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.thread.joinable() || s.owner != getpid()) return;
        s.stopping = true;
    }
    s.work.notify_all();
    // Joined without the lock, which the writer needs to finish. The callbacks of these last
    // writes are stored but not run here.
    s.thread.join();
}

// Call with the mutex held: the new thread then cannot take a write before writerId is set.
void StartWriter(WriterState& s) {
    if (s.thread.joinable() && s.owner == getpid()) return;
    if (s.thread.joinable()) s.thread.detach();  // a forked child's copy of its parent's writer
    const bool first = s.owner == 0;
    s.owner = getpid();
    s.stopping = false;
    s.thread = std::thread(Run);
    s.writerId = s.thread.get_id();
    if (first) std::atexit(DrainAtExit);
}

bool OnWriter() { return std::this_thread::get_id() == State().writerId; }

// Evaluates done under the lock. The raised count opens the queue from its front: with a and b
// waiting on a held writer, Flush("b") runs a first, then b.
template <class Until>
void WaitThenDeliver(Until done) {
    if (OnWriter()) return;
    auto& s = State();
    {
        std::unique_lock lock(s.mutex);
        if (!done()) {
            ++s.flushes;
            s.work.notify_all();
            s.finished.wait(lock, done);
            --s.flushes;
        }
    }
    FileWriter::DeliverFinished();
}

}  // namespace

void FileWriter::Queue(const std::string& path, Write write, Done done) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        auto same = std::find_if(s.waiting.begin(), s.waiting.end(), [&](const Waiting& w) { return w.path == path; });
        if (same != s.waiting.end()) {
            // The entry keeps its place: a, b and then a newer a leaves a (new), b. A write
            // already running is no longer in the queue, so a newer one is appended behind it.
            same->write = std::move(write);
            same->done = std::move(done);
        } else {
            s.waiting.push_back({path, std::move(write), std::move(done)});
        }
        StartWriter(s);
    }
    s.work.notify_one();
}

void FileWriter::Flush() {
    auto& s = State();
    WaitThenDeliver([&] { return s.waiting.empty() && !s.running; });
}

void FileWriter::Flush(const std::string& path) {
    auto& s = State();
    WaitThenDeliver([&] {
        if (s.running && s.runningPath == path) return false;
        return std::none_of(s.waiting.begin(), s.waiting.end(), [&](const Waiting& w) { return w.path == path; });
    });
}

bool FileWriter::Pending(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.running && s.runningPath == path) return true;
    return std::any_of(s.waiting.begin(), s.waiting.end(), [&](const Waiting& w) { return w.path == path; });
}

void FileWriter::DeliverFinished() {
    if (OnWriter()) return;
    auto& s = State();
    std::vector<Finished> delivered;
    {
        std::lock_guard lock(s.mutex);
        // Swapped out so that the callbacks run without the lock and may call Queue or Pending
        // themselves.
        delivered.swap(s.delivered);
    }
    for (auto& f : delivered)
        if (f.done) f.done(f.written);
}

void FileWriter::Hold(bool held) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.held = held;
    }
    s.work.notify_all();
}

}  // namespace platform
