#include "platform/services/Files.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

namespace {

using platform::Files;
namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) { return Files::List(folder.string()); }

// A write killed after its temporary file was complete (the process dies before the rename) leaves the
// temporary; the next write of that name removes it, and leaves what is not a stale temporary of it.
TEST(Files, TheNextWriteRemovesTemporariesThatKilledWritesLeft) {
    testsupport::TempDir dir;
    std::string target = (dir.path() / "save.data").string();
    ASSERT_TRUE(Files::WriteText(target, "good"));
    for (int kill = 0; kill < 3; ++kill) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Files::SetFaultHook([](std::string_view step, const std::string&) {
                if (step == "temp-written") raise(SIGKILL);
                return false;
            });
            Files::WriteText(target, "lost in the crash");
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Each killed write removed the one before it: only the last one's temporary is there.
    EXPECT_EQ(Names(dir.path()).size(), 2u);

    // Neighbours that only look alike: another file's temporary, other suffixes, and a temporary of a
    // process that still runs (pid 1), which may yet be renamed into place.
    const std::vector<std::string> kept = {"save.data.backup", "save.data.tmp", "save.data.tmp12x-1",
                                           "other.tmp99999999-0", "save.data.tmp1-0"};
    for (auto& name : kept) testsupport::WriteFile(dir.path() / name, "keep");
    // A simulated crash in this process leaves one of its own.
    Files::SetFaultHook([](std::string_view step, const std::string&) { return step == "temp-written"; });
    EXPECT_FALSE(Files::WriteText(target, "also lost"));
    Files::SetFaultHook(nullptr);

    ASSERT_TRUE(Files::WriteText(target, "next"));
    auto names = Names(dir.path());
    std::vector<std::string> expected = kept;
    expected.push_back("save.data");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Files::ReadText(target), "next");
}

// Run by the test below under strace: one write of the file the environment names.
TEST(Files, TracedWrite) {
    const char* target = std::getenv("STORYPLAYER_TRACED_WRITE");
    if (!target) GTEST_SKIP() << "run by WriteSyncsTheFolderAfterTheRename";
    ASSERT_TRUE(Files::WriteText(target, "durable"));
}

// After the rename the folder itself is synced, so a power loss cannot bring the old file back.
TEST(Files, WriteSyncsTheFolderAfterTheRename) {
    testsupport::TempDir dir;
    std::string target = (dir.path() / "cfg.dat").string();
    std::string trace = (dir.path() / "trace.txt").string();
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // The leak checker cannot run under a tracer.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string before = sanitizer ? sanitizer : "";
    setenv("ASAN_OPTIONS", ("detect_leaks=0:" + before).c_str(), 1);
    setenv("STORYPLAYER_TRACED_WRITE", target.c_str(), 1);
    auto run = testsupport::Run({"strace", "-f", "-qq", "-e", "trace=openat,rename,fsync", "-o", trace, self,
                                 "--gtest_filter=Files.TracedWrite"});
    unsetenv("STORYPLAYER_TRACED_WRITE");
    if (sanitizer)
        setenv("ASAN_OPTIONS", before.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::string calls = testsupport::ReadFile(trace);
    size_t rename = calls.find("rename(\"" + target + ".tmp");
    ASSERT_NE(rename, std::string::npos) << calls;
    // After the rename the folder is opened as a directory, and that descriptor is synced.
    std::string folder = "\"" + dir.path().string() + "\"";
    int fd = -1;
    for (size_t at = calls.find('\n', rename); at != std::string::npos && fd < 0; at = calls.find('\n', at + 1)) {
        std::string line = calls.substr(at + 1, calls.find('\n', at + 1) - at - 1);
        if (line.find("openat(") != std::string::npos && line.find(folder) != std::string::npos &&
            line.find("O_DIRECTORY") != std::string::npos && line.find(" = ") != std::string::npos)
            fd = std::atoi(line.c_str() + line.rfind(" = ") + 3);
    }
    ASSERT_GE(fd, 0) << calls.substr(rename);
    EXPECT_NE(calls.find("fsync(" + std::to_string(fd) + ")", rename), std::string::npos) << calls.substr(rename);
}

}  // namespace

namespace {

// flock locks belong to an open file, so a second Acquire in the same process meets the first one's lock
// as another player's would.
TEST(FolderLock, OneHolderAtATimeNamedByItsProcessAndFreedWithTheObject) {
    testsupport::TempDir dir;
    const std::string folder = (dir.path() / "data" / "deeper").string();
    auto first = platform::FolderLock::Acquire(folder);
    ASSERT_EQ(first.outcome, platform::FolderLock::Outcome::Locked) << first.why;
    ASSERT_TRUE(first.lock);
    auto second = platform::FolderLock::Acquire(folder);
    EXPECT_EQ(second.outcome, platform::FolderLock::Outcome::Held);
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.holder, static_cast<long>(getpid()));
    first.lock.reset();
    auto third = platform::FolderLock::Acquire(folder);
    EXPECT_EQ(third.outcome, platform::FolderLock::Outcome::Locked) << "freed with the first one";

    // Where no folder can be, there is no lock to be had, and the answer says so.
    testsupport::WriteFile(dir.path() / "file", "not a folder");
    auto none = platform::FolderLock::Acquire((dir.path() / "file").string());
    EXPECT_EQ(none.outcome, platform::FolderLock::Outcome::Unavailable);
    EXPECT_FALSE(none.why.empty());
}

}  // namespace
