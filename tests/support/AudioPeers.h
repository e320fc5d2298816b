#pragma once

// Sound files made and read back by the tools that know them: sox (WAV, AIFF, Ogg Vorbis, FLAC) and ffmpeg
// with libmp3lame (MP3). Every file is made at test time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

// Runs a tool by argv and returns its standard output; the test fails when it does not exit with 0.
std::string Tool(const std::vector<std::string>& argv);

// sox -n <options...> <file> synth <synth...>: a generated sound.
void SoxSynth(const std::filesystem::path& file, const std::vector<std::string>& format,
              const std::vector<std::string>& synth);

// sox's own decode of a file: interleaved floats, and its frame count (soxi -s).
std::vector<float> SoxSamples(const std::filesystem::path& file);
int64_t SoxFrames(const std::filesystem::path& file);
// ffmpeg's decode, in the file's own channels.
std::vector<float> FfmpegSamples(const std::filesystem::path& file);

// The samples of a 32-bit float WAV file, exactly as stored (sox reads through 32-bit integers, which
// rounds them). Empty, with a test failure, for anything else.
std::vector<float> ReadFloatWav(const std::filesystem::path& file);

// Floats from raw bytes (native order).
std::vector<float> Floats(const std::string& bytes);

// The largest difference between two sample lists of equal length (infinity when the lengths differ).
double MaxDifference(const std::vector<float>& a, const std::vector<float>& b);
// Root-mean-square difference over the common length, in dB relative to full scale.
double RmsDifferenceDb(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace audiotest
