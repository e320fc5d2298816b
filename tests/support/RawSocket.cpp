/*
 * Drives one blocking TCP connection directly through the socket calls. A descriptor of -1 stands
 * for no connection, whether connecting failed or Close ran, and the other methods test for it
 * before they touch the socket.
 */
#include "support/RawSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

RawSocket::RawSocket(int port, const std::string& source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // `from` leaves its port at 0, so the system picks a free one on the chosen source address.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        Close();
}

RawSocket::~RawSocket() { Close(); }

void RawSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting the descriptor lets the destructor follow an explicit Close without closing a
    // reused number.
    fd_ = -1;
}

bool RawSocket::Send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would by
        // default end the test process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

std::string RawSocket::ReadToEnd() {
    std::string out;
    char buffer[16384];
    while (fd_ >= 0) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

bool RawSocket::Closed(int milliseconds) {
    if (fd_ < 0) return true;
    char buffer[4096];
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, milliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        // Zero is an orderly close, and an error such as a reset counts as closed too. Received
        // data, or a wakeup with nothing to read, goes round again.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
}

}  // namespace testsupport
