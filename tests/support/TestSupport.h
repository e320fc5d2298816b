#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The wall-clock time after which a test takes a wait for a hang: far above any honest run, however
// loaded the machine. Tests wait for what they wait for (frames, story time, a file, a peer), never for a
// time of day; this only ends a wait that would never end.
constexpr double kHangSeconds = 300;

// Waits, looking every few milliseconds, until `done` holds; false only after kHangSeconds.
bool WaitUntil(const std::function<bool()>& done);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;  // only with RunOptions::captureErr
};

// Runs a program by argv (no shell), feeding `input` on stdin and collecting stdout.
ProcessResult Run(const std::vector<std::string>& argv, const std::string& input = "");

struct RunOptions {
    std::vector<std::string> argv;
    std::string input;
    // Environment changes in the child: a value sets the variable, none removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    bool captureErr = false;  // collect stderr too (else it goes to the test's own)
};
ProcessResult Run(const RunOptions& options);

// A program that runs beside the test (argv and env as for Run; no input, stdout discarded), its stderr
// read a line at a time. The object kills and reaps a child still running when it goes.
class Process {
public:
    explicit Process(const RunOptions& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Reads stderr until a line holding `text` has come (true) or stderr closed (false). Only a hang guard
    // of minutes limits the wait.
    bool WaitForLine(const std::string& text);
    void Signal(int signal);
    // Reads the rest of stderr and reaps the child: its exit code, or 128 + the signal that ended it.
    int Wait();
    const std::string& err() const { return err_; }

private:
    int pid_ = -1;
    int errFd_ = -1;
    size_t scanned_ = 0;  // err_ up to here holds no line searched for yet
    std::string err_;
    bool ReadSome();
};

// Debian's interpreter, which has the Debian Python packages (msgpack) the peers use.
inline const char* kPython = "/usr/bin/python3";

std::filesystem::path SourceDir();
// The build tree of the tests: PLAYER_BUILD_DIR, else the one they were built in.
std::filesystem::path BuildDir();
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport
