#pragma once

// The story server's connections, read under limits of its own. The server library reads a request's head
// to its end, however long, waits for each byte with a time-out that every new byte restarts, and serves
// a fixed number of connections at once: one slow client per thread locks every other one out, and one
// endless head fills the memory. Here the server library's parser still reads the requests, through a
// stream that cuts the connection when a head grows past its size or its time, or a body past its size or
// its time; connections get threads as they come (up to a ceiling), and one address may hold only so many.
// A request whose head and body take longer than a moment is slow: only so many may be slow at once, of
// all addresses together, and the next one is cut, so that slow clients never hold every thread.
//
// The server library never answers a range of an answer (it would build any number of overlapping parts
// in memory): a handler that serves ranges reads the "Range" header itself. Its listening socket is never
// shared with another server (no SO_REUSEPORT).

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
    double slowAfterSeconds = 1;          // a request still arriving this long after its first byte is slow
    int slowConnections = 128;            // slow requests at once, of all addresses; one more is cut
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
    bool EnterSlow();  // false: as many are slow already, and this one is cut
    void LeaveSlow();
    int slow() const;
    size_t cutSlow() const;  // slow requests cut since the start

private:
    ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::map<std::string, int> open_;
    size_t refused_ = 0;
    int slow_ = 0;
    size_t cutSlow_ = 0;
};

// An http server (https with both files given) whose connections go through the guard.
std::unique_ptr<httplib::Server> MakeGuardedServer(std::shared_ptr<ConnectionGuard> guard, const std::string& certFile,
                                                   const std::string& keyFile);

// Called from a handler (or the pre-routing handler): once this answer is out the connection ends, and
// what the client still sends of its request is read and dropped, never kept.
void CloseAfterThisAnswer();

// Called from the pre-routing handler: this request's body is read up to `bytes` (and never past the
// connection's limit), however it is sent; past it the connection is cut.
void LimitThisBody(size_t bytes);

// Why a server cannot listen on host:port: "port N is in use" when another program listens there.
std::string WhyNotListening(const std::string& host, int port);

}  // namespace storyserver
