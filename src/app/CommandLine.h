#pragma once

#include <optional>
#include <string>

namespace player::app {

// What the storyplayer command line asks for. Every option is declared in one place (CommandLine.cpp,
// AddOptions), one statement each.
struct CommandLine {
    static constexpr int kMaxFrames = 1'000'000;  // over nine hours of story time at 30 frames a second

    int frames = 90;
    bool framesGiven = false;
    std::string dataDir;
    std::string storyDir;
    std::string outDir = "out";
    int frameEvery = 30;  // headless: write every n-th frame as PNG (0: only the last)
    bool window = false;
    std::string caFile;                   // extra trust for https: the certificates of this file
    std::optional<std::string> deepLink;  // a deferred app link, as the social SDK would hand it over
    std::string inputFile;                // a script of taps and keys at given frames

    // Parses the arguments. Nothing to run gives the exit code: --help prints the usage on stdout (0); a
    // bad option or value prints what was wrong, naming the option and the value, on stderr (2).
    static std::optional<CommandLine> Parse(int argc, const char* const* argv, int& exitCode);
};

// Makes `folder` (and its parents) when missing; the text of what stands in the way otherwise ("is a file,
// not a folder", "cannot be created: …"), or nothing when it is a folder that can be written.
std::optional<std::string> UnusableFolder(const std::string& folder);

}  // namespace player::app
