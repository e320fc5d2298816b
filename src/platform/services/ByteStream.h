#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/services/Files.h"

namespace platform {

// A readable source of bytes with a length: a file or bytes in memory. One stream may be read by several
// readers at once, each through ReadAt with its own offset (a playing clip and its decode-ahead worker);
// Read and Seek keep one shared position for a single sequential reader. Once closed, every read gives
// nothing, so a reader that outlives its owner's Close reads an empty stream, never freed memory.
// ReadAt, Length and Close may be called from any thread.
class ByteStream {
public:
    ByteStream() = default;
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;
    virtual ~ByteStream() = default;

    // Up to `count` bytes from `offset` into `buffer`; the number read, 0 at the end, -1 on failure or when
    // closed.
    virtual int64_t ReadAt(int64_t offset, void* buffer, int64_t count) = 0;
    // The length in bytes; -1 when closed.
    virtual int64_t Length() = 0;
    // Frees what the stream holds; later calls are harmless.
    virtual void Close() = 0;
    virtual bool isOpen() = 0;

    // The sequential reader's view.
    int64_t Read(void* buffer, int64_t count);
    bool Seek(int64_t position);  // 0 to Length()
    int64_t Position() const { return position_; }

private:
    int64_t position_ = 0;
};

// Bytes held in memory, owned by the stream until it is closed.
class MemoryStream : public ByteStream {
public:
    explicit MemoryStream(Bytes bytes);

    int64_t ReadAt(int64_t offset, void* buffer, int64_t count) override;
    int64_t Length() override;
    void Close() override;
    bool isOpen() override;

private:
    std::mutex mutex_;
    Bytes bytes_;
    bool open_ = true;
};

}  // namespace platform
