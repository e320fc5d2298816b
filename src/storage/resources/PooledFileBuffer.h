#pragma once

#include <cstdint>
#include <memory>

#include "platform/services/Files.h"

namespace player {

// Holds one cached file's bytes while a load hands them to its callback. Files up to 4 MiB borrow one
// shared array (at least 1 MiB, grown in whole mebibytes), so reading cached files does not allocate per
// file; larger files, and a file read while the shared array is lent out, get a private array of exactly
// their length. Main thread only.
class PooledFileBuffer {
public:
    static constexpr int32_t kSharedStep = 1 << 20;       // 1 MiB
    static constexpr int32_t kSharedLimit = 4 << 20;      // above this: a private array

    // A buffer for n bytes; below 0 it holds no array and its length is 0.
    explicit PooledFileBuffer(int32_t n);
    ~PooledFileBuffer() { Release(); }
    PooledFileBuffer(const PooledFileBuffer&) = delete;
    PooledFileBuffer& operator=(const PooledFileBuffer&) = delete;

    // The bytes: the file at the start; may be longer than the file. Null without an array.
    uint8_t* data() const { return array_ ? array_->data() : nullptr; }
    int32_t length() const { return length_; }
    // A short read leaves fewer valid bytes than asked for.
    void SetLength(int32_t length) { length_ = length; }
    bool usesShared() const { return usesShared_; }
    const std::shared_ptr<platform::Bytes>& array() const { return array_; }

    // Gives the shared array back; again does nothing. A private array is simply dropped.
    void Release();

    static std::shared_ptr<platform::Bytes> sharedArray;
    static bool sharedInUse;
    static void ResetShared();  // tests: no shared array, none lent

private:
    std::shared_ptr<platform::Bytes> array_;
    int32_t length_ = 0;
    bool usesShared_ = false;
};

}  // namespace player
