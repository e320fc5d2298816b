#pragma once

// Helpers of the picture tests: deterministic pixels, files written and decoded by ImageMagick.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// width x height RGBA pixels from a seeded generator; opaque makes every alpha 255.
inline Bytes RandomRgba(int width, int height, uint32_t seed, bool opaque = false) {
    std::mt19937 random(seed);
    Bytes out(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(random());
    if (opaque)
        for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

inline Bytes RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(count);
    for (auto& b : out) b = uint8_t(random());
    return out;
}

// Runs ImageMagick's convert; a failure fails the test and gives an empty result.
inline std::string Convert(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "convert");
    auto result = testsupport::Run(args, input);
    EXPECT_EQ(result.exitCode, 0) << "convert failed: " << args.back();
    return result.exitCode == 0 ? result.out : std::string();
}

// Writes rgbaTopFirst (width x height, top row first) through ImageMagick, with its options before the output
// name (which may carry a coder prefix, "BMP3:x.bmp"); returns the file's bytes.
inline Bytes MakeImage(const std::filesystem::path& dir, const std::string& output, const Bytes& rgbaTopFirst,
                       int width, int height, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-size", std::to_string(width) + "x" + std::to_string(height), "-depth", "8",
                                     "rgba:-"};
    args.insert(args.end(), options.begin(), options.end());
    std::string path = output;
    auto colon = output.find(':');
    std::string name = colon == std::string::npos ? output : output.substr(colon + 1);
    std::string prefix = colon == std::string::npos ? "" : output.substr(0, colon + 1);
    args.push_back(prefix + (dir / name).string());
    Convert(args, ToString(rgbaTopFirst));
    return ToBytes(testsupport::ReadFile(dir / name));
}

// ImageMagick's own decode of a file: RGBA, 8 bits, top row first. Some coders (TGA) only note the stored
// row order; -auto-orient applies it.
inline Bytes ReferenceRgba(const std::filesystem::path& file, bool autoOrient = false) {
    std::vector<std::string> args = {file.string()};
    if (autoOrient) args.push_back("-auto-orient");
    for (const char* a : {"-depth", "8", "rgba:-"}) args.push_back(a);
    return ToBytes(Convert(args));
}

inline Bytes WriteAndReference(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    testsupport::WriteFile(dir / name, ToString(bytes));
    return ReferenceRgba(dir / name);
}

inline Bytes FlipRows(const Bytes& pixels, size_t rowBytes) {
    Bytes out(pixels.size());
    size_t rows = pixels.size() / rowBytes;
    for (size_t r = 0; r < rows; ++r)
        std::copy_n(pixels.begin() + ptrdiff_t(r * rowBytes), rowBytes,
                    out.begin() + ptrdiff_t((rows - 1 - r) * rowBytes));
    return out;
}

// Index of the first differing byte, or -1: shorter than a full diff in a failure message.
inline long FirstDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return long(std::min(a.size(), b.size()));
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

}  // namespace imagetest
