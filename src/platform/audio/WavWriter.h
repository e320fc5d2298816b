#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes interleaved float samples as a WAV file (IEEE float, 32 bits), appending as it goes. The header's
// sizes are written again after every block, straight to the file (no buffer in the process), so a run that
// is killed still leaves a readable file of every block written.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, int channels, int frequency);
    bool Write(const float* samples, int64_t frames);
    bool Close();  // false when any write failed
    bool isOpen() const { return fd_ >= 0; }
    int64_t frames() const { return frames_; }
    const std::string& path() const { return path_; }

private:
    bool WriteHeader();

    int fd_ = -1;
    std::string path_;
    int channels_ = 2;
    int frequency_ = 48000;
    int64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace platform
