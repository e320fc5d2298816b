#pragma once

// A plain TCP client for tests that must send what no HTTP library would: heads of any size, bodies that
// never come, a byte at a time, from a chosen loopback address.

#include <string>

namespace testsupport {

class RawSocket {
public:
    // Connects to 127.0.0.1:port from `source` (any address of 127.0.0.0/8); not connected() when refused.
    explicit RawSocket(int port, const std::string& source = "127.0.0.1");
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends all of it; false once the peer has closed or reset the connection.
    bool Send(const std::string& bytes);
    // What arrives until the peer closes (or resets) the connection.
    std::string ReadToEnd();
    // Whether the peer has closed the connection: waits up to `milliseconds` for the end (0: only looks).
    // Bytes that arrive before the end are dropped.
    bool Closed(int milliseconds = 0);
    void Close();

private:
    int fd_ = -1;
};

}  // namespace testsupport
