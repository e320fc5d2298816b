#pragma once

// The story server's connections, read under limits of its own. The server library reads a request's head
// to its end, however long, waits for each byte with a time-out that every new byte restarts, and serves
// a fixed number of connections at once: one slow client per thread locks every other one out, and one
// endless head fills the memory. Here the server library's parser still reads the requests, through a
// stream that cuts the connection when a head grows past its size or its time, or a body past its size or
// its time; connections get threads as they come (up to a ceiling), and one address may hold only so many.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace storyserver {

struct ConnectionLimits {
    size_t headBytes = size_t{64} << 10;  // a request's line and headers together
    double headSeconds = 15;              // from a request's first byte to the end of its head
    size_t bodyBytes = size_t{16} << 20;  // a body as sent (its chunks' framing counts)
    double bodySeconds = 60;              // from the end of the head to the end of the body
    double idleSeconds = 10;              // a read or write that waits this long for the peer fails
    double keepAliveSeconds = 1;          // a kept-alive connection waits this long for its next request
    int perPeer = 32;                     // connections one address holds open at once
    size_t maxThreads = 256;              // connections served at once; later ones wait their turn
};

// The open connections of every address, under the limits.
class ConnectionGuard {
public:
    explicit ConnectionGuard(ConnectionLimits limits) : limits_(limits) {}
    const ConnectionLimits& limits() const { return limits_; }

    bool Enter(const std::string& address);  // false: the address holds its limit already
    void Leave(const std::string& address);
    int Open(const std::string& address) const;
    size_t refused() const;

private:
    ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::map<std::string, int> open_;
    size_t refused_ = 0;
};

// An http server (https with both files given) whose connections go through the guard.
std::unique_ptr<httplib::Server> MakeGuardedServer(std::shared_ptr<ConnectionGuard> guard, const std::string& certFile,
                                                   const std::string& keyFile);

// Called from a handler (or the pre-routing handler): once this answer is out the connection ends, and
// what the client still sends of its request is read and dropped, never kept.
void CloseAfterThisAnswer();

}  // namespace storyserver
