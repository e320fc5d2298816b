#pragma once

// Stories of random bytes for tests and benchmarks, made at run time: any number of files, any total
// size, spread over folders as a story's files are.

#include <cstdint>
#include <string>
#include <vector>

namespace storyserver {

struct GeneratedStory {
    std::vector<std::string> names;  // relative paths, in the order made
    uint64_t totalBytes = 0;
};

// Writes `fileCount` files holding `totalBytes` in all (sizes vary between half and one and a half times
// the mean, the last file takes what is left) below `folder`, in "images/", "audio/", "chapters/" and
// "video/" (those end in ".mp4"). The same seed makes the same story.
GeneratedStory GenerateStory(const std::string& folder, uint64_t totalBytes, size_t fileCount, uint32_t seed = 1);

}  // namespace storyserver
