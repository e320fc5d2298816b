#include "platform/audio/WavWriter.h"

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int channels, int frequency) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    path_ = path;
    channels_ = channels;
    frequency_ = frequency;
    frames_ = 0;
    failed_ = false;
    return WriteHeader();
}

bool WavWriter::WriteHeader() {
    // A RIFF file's sizes are 32 bits: a longer run keeps the largest sizes that fit.
    const uint64_t bytesPerFrame = static_cast<uint64_t>(channels_) * 4;
    uint64_t data = static_cast<uint64_t>(frames_) * bytesPerFrame;
    const uint64_t limit = std::numeric_limits<uint32_t>::max() - 64;
    if (data > limit) data = limit - limit % bytesPerFrame;
    std::vector<uint8_t> h;
    PutTag(h, "RIFF");
    Put32(h, static_cast<uint32_t>(4 + 8 + 18 + 8 + 4 + 8 + data));
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    Put32(h, 18);
    Put16(h, 3);  // IEEE float
    Put16(h, static_cast<uint32_t>(channels_));
    Put32(h, static_cast<uint32_t>(frequency_));
    Put32(h, static_cast<uint32_t>(frequency_ * bytesPerFrame));
    Put16(h, static_cast<uint32_t>(bytesPerFrame));
    Put16(h, 32);
    Put16(h, 0);
    PutTag(h, "fact");
    Put32(h, 4);
    Put32(h, static_cast<uint32_t>(data / bytesPerFrame));
    PutTag(h, "data");
    Put32(h, static_cast<uint32_t>(data));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
        failed_ = true;
        return false;
    }
    return std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavWriter::Write(const float* samples, int64_t frames) {
    if (!file_ || frames <= 0) return file_ != nullptr;
    static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
    auto count = static_cast<size_t>(frames * channels_);
    if (std::fwrite(samples, sizeof(float), count, file_) != count) {
        failed_ = true;
        return false;
    }
    frames_ += frames;
    return true;
}

bool WavWriter::Close() {
    if (!file_) return !failed_;
    WriteHeader();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace platform
