/*
 * Builds sequential reading on positioned reads, and serves bytes from memory under a lock that
 * keeps Close from freeing them during a copy.
 */
#include "platform/services/ByteStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

int64_t ByteStream::Read(void* buffer, int64_t count) {
    int64_t n = ReadAt(position_, buffer, count);
    // The end (0) and a failure (-1) leave the position unchanged.
    if (n > 0) position_ += n;
    return n;
}

bool ByteStream::Seek(int64_t position) {
    int64_t length = Length();
    // The length itself is allowed; the next Read then gives 0.
    if (length < 0 || position < 0 || position > length) return false;
    position_ = position;
    return true;
}

MemoryStream::MemoryStream(Bytes bytes) : bytes_(std::move(bytes)) {}

int64_t MemoryStream::ReadAt(int64_t offset, void* buffer, int64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || offset < 0 || count < 0) return -1;
    auto size = static_cast<int64_t>(bytes_.size());
    if (offset >= size) return 0;
    // With 10 bytes, offset 8 and count 5, this gives 2. Subtracting avoids the overflow that
    // offset + count could cause.
    int64_t n = std::min(count, size - offset);
    std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(n));
    return n;
}

int64_t MemoryStream::Length() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ ? static_cast<int64_t>(bytes_.size()) : -1;
}

void MemoryStream::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    // Swapping with a temporary releases the memory, whereas clear() would keep the capacity.
    Bytes().swap(bytes_);
}

bool MemoryStream::isOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

}  // namespace platform
