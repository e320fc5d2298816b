/*
 * Runs sox, soxi and ffmpeg as child processes to make sounds and decode files, and measures how
 * far two sample lists lie apart. Tool starts a program through testsupport::Run, and the decoders
 * pass its captured output to Floats. ReadFloatWav walks the file's chunks itself instead.
 */
#include "support/AudioPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/TestSupport.h"

namespace audiotest {

std::string Tool(const std::vector<std::string>& argv) {
    auto r = testsupport::Run(argv);
    std::string line;
    for (auto& a : argv) line += a + " ";
    // EXPECT does not stop the test, so the caller still gets whatever output was captured.
    EXPECT_EQ(r.exitCode, 0) << line;
    return r.out;
}

void SoxSynth(const std::filesystem::path& file, const std::vector<std::string>& format,
              const std::vector<std::string>& synth) {
    std::vector<std::string> argv = {"sox", "-n"};
    argv.insert(argv.end(), format.begin(), format.end());
    argv.push_back(file.string());
    argv.push_back("synth");
    argv.insert(argv.end(), synth.begin(), synth.end());
    Tool(argv);
}

std::vector<float> Floats(const std::string& bytes) {
    // Trailing bytes that make no whole float are dropped: 10 bytes give 2 floats.
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

std::vector<float> ReadFloatWav(const std::filesystem::path& file) {
    std::string b = testsupport::ReadFile(file);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        ADD_FAILURE() << file << " is not a WAV file";
        return {};
    }
    bool isFloat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = u32(at + 4);
        // The chunk body starts at at + 8 with a 16-bit format tag, 3 being IEEE float. Bits per
        // sample lie at body offset 14, the upper half of the little-endian word at at + 20.
        if (b.compare(at, 4, "fmt ") == 0) isFloat = (u32(at + 8) & 0xFFFF) == 3 && (u32(at + 20) >> 16) == 32;
        if (b.compare(at, 4, "data") == 0) {
            if (!isFloat) break;
            // The declared size may exceed what the file holds, so it is cut to the bytes present.
            size = std::min<uint32_t>(size, static_cast<uint32_t>(b.size() - at - 8));
            return Floats(b.substr(at + 8, size));
        }
        // Chunks are padded to even length: a 5-byte body advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    ADD_FAILURE() << file << " holds no 32-bit float samples";
    return {};
}

std::vector<float> SoxSamples(const std::filesystem::path& file) {
    return Floats(Tool({"sox", file.string(), "-t", "f32", "-"}));
}

int64_t SoxFrames(const std::filesystem::path& file) {
    // stoll stops at the newline after the number, and throws when there is no number.
    return std::stoll(Tool({"soxi", "-s", file.string()}));
}

std::vector<float> FfmpegSamples(const std::filesystem::path& file) {
    return Floats(Tool({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "f32le", "-"}));
}

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Infinity exceeds any finite tolerance, so a wrong length cannot pass as close.
    if (a.size() != b.size()) return std::numeric_limits<double>::infinity();
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(double(a[i]) - double(b[i])));
    return worst;
}

double RmsDifferenceDb(const std::vector<float>& a, const std::vector<float>& b) {
    size_t n = std::min(a.size(), b.size());
    if (n == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    double rms = std::sqrt(sum / double(n));
    // Identical samples give -400 instead of log10(0); a constant difference of 0.001 gives -60
    // dB.
    return rms > 0 ? 20 * std::log10(rms) : -400;
}

}  // namespace audiotest

// libsndfile 1.2.0 leaks its Vorbis header state when an Ogg stream's headers are damaged (about 6 KB per
// refused file); the tests that feed it such files would otherwise fail on a leak that is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
