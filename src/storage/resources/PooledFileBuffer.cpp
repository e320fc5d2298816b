/*
 * Lends one static array to one buffer at a time; the constructor claims it and Release clears the
 * claim for the next buffer.
 */
#include "storage/resources/PooledFileBuffer.h"

namespace player {

std::shared_ptr<platform::Bytes> PooledFileBuffer::sharedArray;
bool PooledFileBuffer::sharedInUse = false;

void PooledFileBuffer::ResetShared() {
    sharedArray.reset();
    sharedInUse = false;
}

PooledFileBuffer::PooledFileBuffer(int32_t n) {
    if (n < 0) return;
    length_ = n;
    if (n > kSharedLimit || sharedInUse) {
        array_ = std::make_shared<platform::Bytes>(static_cast<size_t>(n));
        return;
    }
    sharedInUse = true;
    usesShared_ = true;
    // Strictly longer than the file: a file that fills the array exactly gets a new one.
    if (sharedArray && sharedArray->size() > static_cast<size_t>(n)) {
        array_ = sharedArray;
        return;
    }
    // Rounds up to whole steps: 1048576 bytes give one step, 1048577 give two.
    int64_t size = n <= kSharedStep ? kSharedStep : (int64_t{n} + kSharedStep - 1) / kSharedStep * kSharedStep;
    sharedArray = std::make_shared<platform::Bytes>(static_cast<size_t>(size));
    array_ = sharedArray;
}

void PooledFileBuffer::Release() {
    // Without this, a second call could clear the flag while another buffer holds the array.
    if (!usesShared_) return;
    usesShared_ = false;
    sharedInUse = false;
    array_.reset();
}

}  // namespace player
