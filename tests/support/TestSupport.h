#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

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
};

// Runs a program by argv (no shell), feeding `input` on stdin and collecting stdout.
ProcessResult Run(const std::vector<std::string>& argv, const std::string& input = "");

// Debian's interpreter, which has the Debian Python packages (msgpack) the peers use.
inline const char* kPython = "/usr/bin/python3";

std::filesystem::path SourceDir();
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport
