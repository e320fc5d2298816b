#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/services/ByteStream.h"

namespace platform {

// An existing file opened for reading. Reads go through pread, so readers at different offsets do not
// disturb one another; Close waits for a read in progress.
class FileStream : public ByteStream {
public:
    // The open file, or nothing when it does not exist, is not a regular file or cannot be read.
    static std::shared_ptr<FileStream> Open(const std::string& path);
    ~FileStream() override;

    int64_t ReadAt(int64_t offset, void* buffer, int64_t count) override;
    int64_t Length() override;
    void Close() override;
    bool isOpen() override;

    const std::string& path() const { return path_; }

    explicit FileStream(int fd, std::string path);  // use Open

private:
    std::mutex mutex_;
    int fd_ = -1;
    std::string path_;
};

}  // namespace platform
