/*
 * Fills a folder with files of pseudo-random bytes whose sizes add up to the total asked for,
 * drawing sizes and contents from one seeded generator. A change to the order of these draws
 * changes every later file of a seed.
 */
#include "StoryGenerator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace storyserver {

namespace fs = std::filesystem;

GeneratedStory GenerateStory(const std::string& folder, uint64_t totalBytes, size_t fileCount, uint32_t seed) {
    static const char* kinds[][2] = {{"images", ".png"}, {"audio", ".ogg"}, {"chapters", ".bin"}, {"video", ".mp4"}};
    GeneratedStory story;
    // Avoids a division by zero below; nothing is written, whatever the total.
    if (fileCount == 0) return story;
    std::mt19937_64 random(seed);
    const uint64_t mean = totalBytes / fileCount;
    uint64_t left = totalBytes;
    std::vector<char> bytes;
    for (size_t i = 0; i < fileCount; ++i) {
        uint64_t size = left;
        if (i + 1 < fileCount) {
            // For 1000 bytes in 4 files the mean is 250 and sizes fall between 125 and 375. Once
            // nothing is left, the remaining files are empty.
            std::uniform_int_distribution<uint64_t> spread(mean / 2, mean + mean / 2);
            // Leave at least nothing for the files still to come; never more than is left.
            size = std::min(spread(random), left);
        }
        left -= size;
        const auto& kind = kinds[i % 4];
        std::string name = std::string(kind[0]) + "/file" + std::to_string(i) + kind[1];
        fs::path path = fs::path(folder) / name;
        fs::create_directories(path.parent_path());
        bytes.resize(size);
        for (size_t at = 0; at < size; at += 8) {
            uint64_t word = random();
            // Takes the low byte first by shifting, so the contents do not depend on the machine's
            // byte order.
            for (size_t k = 0; k < 8 && at + k < size; ++k) bytes[at + k] = static_cast<char>(word >> (8 * k));
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
        story.names.push_back(name);
        story.totalBytes += size;
    }
    return story;
}

}  // namespace storyserver
