/*
 * Reads a regular file through one descriptor that the stream owns until Close. Reads, length
 * queries and closing take the same mutex, so the descriptor cannot be closed, and its number
 * reused for another file, in the middle of a read.
 */
#include "platform/services/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::shared_ptr<FileStream> FileStream::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Opening a folder read-only succeeds, so the type is checked on the descriptor itself.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileStream>(fd, path);
}

FileStream::FileStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

FileStream::~FileStream() { Close(); }

// Repeats short reads until count bytes or the end: in a 10-byte file, offset 6 and count 8 give
// 4. After an error, bytes already read are still reported.
int64_t FileStream::ReadAt(int64_t offset, void* buffer, int64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || offset < 0 || count < 0) return -1;
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, out + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t FileStream::Length() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

void FileStream::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    // With -1 stored, a second Close, such as the destructor's, does nothing.
    fd_ = -1;
}

bool FileStream::isOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0;
}

}  // namespace platform
