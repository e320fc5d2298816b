#pragma once

#include <functional>
#include <string>

namespace platform {

// Writes taken off the main thread. One writer thread of the file service runs them in turn, so a save
// (its fsyncs above all, which a busy disk may hold for seconds) never holds a frame. Each write names the
// file it writes: one handed over while an earlier write of the same file still waits takes that one's
// place (the newest write of a file wins; the older one is dropped with its `done`, as if it had never
// been handed over). Writes of different files run in the order they were handed over.
//
// A write's `done` runs on the main thread: in the first step of the next frame after the write, or in a
// Flush. The frame loop flushes when the app is paused and the app flushes before it exits; a process
// killed meanwhile loses at most the writes that wait and the one in flight, never the file they would
// replace (every write goes through a temporary file and a rename).
//
// The write itself runs on the writer thread: it may touch only what is safe there (its own bytes, files,
// the file service).
class FileWriter {
public:
    using Write = std::function<bool()>;              // whether the file was written
    using Done = std::function<void(bool written)>;

    static void Queue(const std::string& path, Write write, Done done = {});

    // Waits until every write handed over so far has run, then runs the `done` of each finished one. On
    // the writer thread (a write that reads a file back) it returns at once.
    static void Flush();
    // Waits for the writes of one file only; reads of a file wait for its writes this way. The `done`
    // of finished writes runs as with Flush.
    static void Flush(const std::string& path);
    // Whether a write of the file waits or runs.
    static bool Pending(const std::string& path);
    // The `done` of the writes that have finished since the last call; the frame loop calls it every frame.
    static void DeliverFinished();

    // Tests: while held, the writer starts no write unless a Flush waits for it, so a test can hand over
    // several writes and see which of them run.
    static void Hold(bool held);
};

}  // namespace platform
