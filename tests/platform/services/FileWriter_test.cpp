#include "platform/services/FileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/WorldFixture.h"
#include "platform/core/FrameLoop.h"
#include "platform/services/Files.h"
#include "support/TestSupport.h"

namespace {

using platform::FileWriter;

// What the writer did, as the test reads it back once the writer is done.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> written;
    std::vector<std::thread::id> threads;
    void Note(const std::string& what) {
        std::lock_guard lock(mutex);
        written.push_back(what);
        threads.push_back(std::this_thread::get_id());
    }
};

class FileWriterTest : public WorldTest {
protected:
    void TearDown() override {
        FileWriter::Hold(false);
        FileWriter::Flush();
        WorldTest::TearDown();
    }
    // A write of `path` that notes `what`, and a done that notes how it went.
    void Queue(const std::string& path, const std::string& what, bool succeeds = true) {
        FileWriter::Queue(
            path, [this, what, succeeds] { made.Note(what); return succeeds; },
            [this, what](bool written) { done.push_back(what + (written ? ": written" : ": failed")); });
    }

    Journal made;
    std::vector<std::string> done;  // main thread only
};

TEST_F(FileWriterTest, WritesRunOffTheCallingThreadAndTheNewestWriteOfAFileWins) {
    FileWriter::Hold(true);
    Queue("a", "a1");
    Queue("b", "b1");
    Queue("a", "a2");
    Queue("a", "a3", false);
    Queue("c", "c1");
    EXPECT_TRUE(FileWriter::Pending("a"));
    EXPECT_FALSE(FileWriter::Pending("d"));
    EXPECT_TRUE(done.empty()) << "nothing is reported before it is written";
    FileWriter::Flush();
    // The newest write of "a" took the place of the older ones, which never ran; each file in the order
    // its first write came.
    EXPECT_EQ(made.written, (std::vector<std::string>{"a3", "b1", "c1"}));
    for (auto id : made.threads) EXPECT_NE(id, std::this_thread::get_id());
    // Every done ran on this thread; those of the replaced writes went with them.
    EXPECT_EQ(done, (std::vector<std::string>{"a3: failed", "b1: written", "c1: written"}));
    EXPECT_FALSE(FileWriter::Pending("a"));
}

TEST_F(FileWriterTest, AFlushOfOneFileWaitsForThatFileOnly) {
    FileWriter::Hold(true);
    Queue("x", "x1");
    Queue("y", "y1");
    FileWriter::Flush("x");
    EXPECT_FALSE(FileWriter::Pending("x"));
    // The writer takes writes in order, so the flush of "x" is done once "x1" is; "y1" waits for the hold.
    std::lock_guard lock(made.mutex);
    EXPECT_EQ(made.written.front(), "x1");
}

TEST_F(FileWriterTest, FinishedWritesAreReportedByTheNextFrame) {
    Queue("f", "f1");
    // The writer is left to finish on its own; the frame after it reports it.
    while (FileWriter::Pending("f")) std::this_thread::yield();
    EXPECT_TRUE(done.empty());
    platform::FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(done, (std::vector<std::string>{"f1: written"}));
}

TEST_F(FileWriterTest, APauseWaitsUntilEverySaveIsOnDisk) {
    FileWriter::Hold(true);
    Queue("p", "p1");
    platform::FrameLoop::SetPaused(true);
    EXPECT_FALSE(FileWriter::Pending("p"));
    EXPECT_EQ(done, (std::vector<std::string>{"p1: written"}));
    platform::FrameLoop::SetPaused(false);
}

TEST_F(FileWriterTest, AWriteThatFlushesOrThrowsDoesNotStopTheWriter) {
    FileWriter::Queue("r", [] {
        FileWriter::Flush("r");  // on the writer's own thread: returns at once
        FileWriter::Flush();
        return true;
    });
    FileWriter::Queue("t", []() -> bool { throw std::runtime_error("no space"); },
                      [this](bool written) { done.push_back(written ? "t: written" : "t: failed"); });
    Queue("u", "u1");
    FileWriter::Flush();
    EXPECT_EQ(done, (std::vector<std::string>{"t: failed", "u1: written"}));
}

}  // namespace
