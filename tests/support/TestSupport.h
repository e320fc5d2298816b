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

// Debian's interpreter, which has the Debian Python packages (msgpack) the peers use.
inline const char* kPython = "/usr/bin/python3";

std::filesystem::path SourceDir();
// The build tree of the tests: PLAYER_BUILD_DIR, else the one they were built in.
std::filesystem::path BuildDir();
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport
