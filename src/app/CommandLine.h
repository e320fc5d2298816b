#pragma once

#include <cstdint>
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
    bool offline = false;         // --story: play a story folder with no server (LocalPlay)
    std::string storyDir;         // with --story: that folder; empty: the sample story shipped with the player
    std::string serverUrl;        // --server: the story server's address, without a trailing "/"
    std::string outDir = "out";
    int frameEvery = 30;  // headless: write every n-th frame as PNG (0: only the last)
    bool window = false;
    std::string caFile;                   // extra trust for https: the certificates of this file
    std::optional<std::string> deepLink;  // a deferred app link, as the social SDK would hand it over
    std::string inputFile;                // a script of taps and keys at given frames, and steps on what is shown
    std::optional<uint32_t> seed;         // fixes the random draws (particles), so a scripted run repeats
    std::string fakeStore;                // purchases through a stand-in store read from this file

    // Parses the arguments. Nothing to run gives the exit code: --help prints the usage on stdout (0); a
    // bad option or value prints what was wrong, naming the option and the value, on stderr (2).
    static std::optional<CommandLine> Parse(int argc, const char* const* argv, int& exitCode);
};

// Makes `folder` (and its parents) when missing; the text of what stands in the way otherwise ("is a file,
// not a folder", "cannot be created: …"), or nothing when it is a folder that can be written.
std::optional<std::string> UnusableFolder(const std::string& folder);

// Why `folder` cannot be played offline ("does not exist", "is a file, not a folder", "holds no
// drama/story.bin", "cannot read drama/story.bin: …"), or nothing.
std::optional<std::string> UnusableStoryFolder(const std::string& folder);

// The story server's addresses under a base address (the story server's layout): the API at base + "/api",
// the token at base + "/oauth/token".
struct ServerAddresses {
    std::string api;
    std::string token;
};
ServerAddresses AddressesUnder(const std::string& base);

// Why `url` cannot be a server's base address (it must be http or https with a host, and carry no query,
// fragment, user or blank), or nothing. The base is `url` without trailing "/".
std::optional<std::string> UnusableServerUrl(const std::string& url);

}  // namespace player::app
