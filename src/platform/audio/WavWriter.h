#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Writes interleaved float samples as a WAV file (IEEE float, 32 bits), appending as it goes; the sizes in
// the header are filled in by Close.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, int channels, int frequency);
    bool Write(const float* samples, int64_t frames);
    bool Close();  // false when any write failed
    bool isOpen() const { return file_ != nullptr; }
    int64_t frames() const { return frames_; }
    const std::string& path() const { return path_; }

private:
    bool WriteHeader();

    std::FILE* file_ = nullptr;
    std::string path_;
    int channels_ = 2;
    int frequency_ = 48000;
    int64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace platform
