#include "platform/audio/WavWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

// RIFF and WAVE, an 18-byte "fmt " chunk, a "fact" chunk and the "data" chunk's head.
constexpr int64_t kHeaderBytes = 12 + 26 + 12 + 8;

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

bool WriteAllAt(int fd, const void* data, size_t size, off_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int channels, int frequency) {
    Close();
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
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
    if (h.size() != kHeaderBytes || !WriteAllAt(fd_, h.data(), h.size(), 0)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool WavWriter::Write(const float* samples, int64_t frames) {
    if (fd_ < 0 || frames <= 0) return fd_ >= 0;
    static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
    const size_t bytes = static_cast<size_t>(frames * channels_) * sizeof(float);
    // The samples first, then the sizes that count them: a kill between the two leaves a file whose header
    // counts one block fewer than it holds, which every reader takes.
    if (!WriteAllAt(fd_, samples, bytes, static_cast<off_t>(kHeaderBytes + frames_ * channels_ * 4))) {
        failed_ = true;
        return false;
    }
    frames_ += frames;
    return WriteHeader();
}

bool WavWriter::Close() {
    if (fd_ < 0) return !failed_;
    WriteHeader();
    if (close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

}  // namespace platform
