/*
 * Takes an accepted connection on a pool thread, counts it against its peer's address, makes the
 * socket non-blocking, does the TLS handshake if there is one, then hands request after request to
 * httplib's parser. The parser reads through a stream that counts bytes and waits with deadlines;
 * once a limit breaks, the stream stays failed and the request loop ends. Handlers run on the
 * thread that serves the connection, so two thread-local values carry their wishes to the stream
 * and the loop. The guard's counters are shared between threads under one mutex, and a place taken
 * there must be given back once.
 */
#include "GuardedHttp.h"

#include <httplib.h>
#include <netdb.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <vector>

namespace storyserver {

namespace {

using Clock = std::chrono::steady_clock;

// Set by a handler while process_request runs, read by ServeRequests on the same thread right
// after. It is cleared before each request, because the thread goes on to other requests and
// connections.
thread_local bool closeAfterAnswer = false;
// SIZE_MAX means no limit beyond the connection's own: read() takes the smaller of the two.
thread_local size_t thisBodyLimit = SIZE_MAX;

Clock::time_point After(Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The numeric flags keep getnameinfo from asking a name server, which could hold up the thread. On
// failure the text is empty and the port is left as it was.
std::string Numeric(const sockaddr_storage& address, socklen_t length, int* port) {
    char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "";
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    if (port) *port = std::atoi(service);
    return host;
}

std::string PeerAddress(int fd, int* port = nullptr) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return Numeric(address, length, port);
}

// Threads made as connections come, kept for the next ones, up to a ceiling past which connections wait.
class GrowingPool final : public httplib::TaskQueue {
public:
    // At least one thread, or a job could wait in the queue for ever.
    explicit GrowingPool(size_t most) : most_(std::max<size_t>(most, 1)) {}

    void enqueue(std::function<void()> job) override {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A woken thread still counts as idle until it takes its job, and that job is still in the
        // queue, so the two numbers compare fairly: with one idle thread and two jobs waiting, 2 >
        // 1 starts another thread. At the ceiling the job just waits.
        if (jobs_.size() > idle_ && threads_.size() < most_) threads_.emplace_back([this] { Work(); });
        wake_.notify_one();
    }

    void shutdown() override {
        {
            // The lock ends with this block: the workers need the mutex to wake up and leave, so
            // joining while holding it would never finish.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
    }

private:
    void Work() {
        for (;;) {
            // Made anew in each round, so that what a finished job captured is released before the
            // thread sleeps again.
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                --idle_;
                if (jobs_.empty()) return;  // stopping, and nothing left to serve
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Run outside the lock, since a job lasts as long as its connection.
            job();
        }
    }

    const size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

// A connection's bytes, plain or through TLS, handed to the server library's parser a request at a time.
// A request's head is handed out up to its empty line and no further, so that the stream knows where the
// head ends and the body begins; every wait has a deadline, and a broken limit fails the connection.
class GuardedStream final : public httplib::Stream {
public:
    // Neither the socket nor the TLS object is owned here. The guard and its limits are held by
    // reference and must outlive the stream.
    GuardedStream(int fd, SSL* ssl, ConnectionGuard& guard, std::function<bool()> stopping)
        : fd_(fd), ssl_(ssl), guard_(guard), limits_(guard.limits()), stopping_(std::move(stopping)) {}
    // Gives back the slow place of a request that was cut or abandoned midway.
    ~GuardedStream() { NotSlow(); }

    // A read past a limit or its time, or a write the peer did not take: the connection is done. An
    // answer (the server library's 400) may still go out after a failed read.
    bool failed() const { return readFailed_ || writeFailed_; }

    // Waits for the first byte of a next request: false when the connection ended, or stayed idle.
    bool WaitForRequest() {
        NotSlow();  // the last request has arrived whole
        // Part of the next request may have come along with the last one. Those bytes have left
        // the socket, so poll would not report them.
        if (Buffered()) return true;
        return Wait(POLLIN, After(Clock::now(), limits_.keepAliveSeconds));
    }

    // Must run before the first read of a request. The buffer's positions stay untouched, as it
    // may already hold the start of this request.
    void BeginRequest() {
        inHead_ = true;
        headBytes_ = bodyBytes_ = 0;
        match_ = 0;
        start_ = Clock::now();
        slowAt_ = After(start_, limits_.slowAfterSeconds);
        thisBodyLimit = SIZE_MAX;
    }

    // Reads what the client still sends and drops it, so that closing does not reset the connection before
    // the client has read the answer; bounded by the body's limits.
    void Drain() {
        // The TLS closing message has to go out before the socket's sending half is shut.
        if (ssl_) SSL_shutdown(ssl_);
        ::shutdown(fd_, SHUT_WR);
        // One deadline for the whole drain, not restarted by new bytes: with the default limits
        // min(60, 10) = 10 seconds.
        auto deadline = After(Clock::now(), std::min(limits_.bodySeconds, limits_.idleSeconds));
        char scrap[16384];
        size_t dropped = 0;
        while (dropped <= limits_.bodyBytes + limits_.headBytes) {
            // Read straight from the socket even under TLS: the bytes are dropped, so nothing
            // needs decrypting.
            ssize_t n = ::recv(fd_, scrap, sizeof scrap, 0);
            if (n > 0) {
                dropped += static_cast<size_t>(n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;
            if (!Wait(POLLIN, deadline)) return;
        }
    }

    bool is_readable() const override { return Buffered() || Wait(POLLIN, After(Clock::now(), limits_.idleSeconds)); }
    bool is_writable() const override { return Wait(POLLOUT, After(Clock::now(), limits_.idleSeconds)); }

    // Hands out at most what one Fill brought, so a short count is normal. Returns 0 at the
    // connection's end and -1 once a limit, a deadline or the socket has failed; that failure
    // sticks.
    ssize_t read(char* ptr, size_t size) override {
        if (readFailed_) return -1;
        if (size == 0) return 0;
        if (position_ == filled_) {
            ssize_t n = Fill();
            if (n <= 0) return n;
        }
        size_t n = std::min(size, filled_ - position_);
        if (inHead_) {
            // The head ends at an empty line ("\r\n") that follows a line's end.
            for (size_t i = 0; i < n; ++i) {
                char c = buffer_[position_ + i];
                // For "b\r\n\r\n" the state goes 0, 0, 1, 2, 3. Two bare "\n" give 1 and 1 and do
                // not end the head. The state is a member because the sequence may be split over
                // several reads.
                match_ = c == '\n' ? (match_ == 2 ? 3 : 1) : (c == '\r' && match_ == 1 ? 2 : 0);
                if (match_ == 3) {
                    // Stops right after the empty line. What follows stays in the buffer, to be
                    // counted as body by the next read.
                    n = i + 1;
                    inHead_ = false;
                    headEnd_ = Clock::now();
                    break;
                }
            }
            headBytes_ += n;
            // A head of exactly headBytes passes, one byte more fails. The bytes that broke the
            // limit are not handed out.
            if (headBytes_ > limits_.headBytes) return FailRead();
        } else {
            bodyBytes_ += n;
            if (bodyBytes_ > std::min(limits_.bodyBytes, thisBodyLimit)) return FailRead();
        }
        std::memcpy(ptr, buffer_ + position_, n);
        position_ += n;
        return static_cast<ssize_t>(n);
    }

    // May send less than asked and returns the count. After a wait it repeats the call with the
    // same pointer and size, as OpenSSL requires of an unfinished SSL_write.
    ssize_t write(const char* ptr, size_t size) override {
        if (writeFailed_) return -1;
        // SSL_write takes its length as an int.
        size = std::min<size_t>(size, INT_MAX);
        for (;;) {
            short want = POLLOUT;
            if (ssl_) {
                int n = SSL_write(ssl_, ptr, static_cast<int>(size));
                if (n > 0) return n;
                int error = SSL_get_error(ssl_, n);
                // TLS may have to read from the peer before it can go on writing, so the wait
                // follows what OpenSSL asks for, not the direction of the call.
                if (error == SSL_ERROR_WANT_READ)
                    want = POLLIN;
                else if (error != SSL_ERROR_WANT_WRITE)
                    return FailWrite();
            } else {
                // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
                // SIGPIPE and by default end the process.
                ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
                if (n >= 0) return n;
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) return FailWrite();
            }
            if (!Wait(want, After(Clock::now(), limits_.idleSeconds))) return FailWrite();
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = PeerAddress(fd_, &port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = Numeric(address, length, &port);
    }
    socket_t socket() const override { return fd_; }

    // The TLS handshake, within the time a head may take.
    bool Handshake() {
        // Set once for all rounds, so a client sending byte by byte does not extend it.
        auto deadline = After(Clock::now(), limits_.headSeconds);
        for (;;) {
            int n = SSL_accept(ssl_);
            if (n == 1) return true;
            int error = SSL_get_error(ssl_, n);
            short want = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
            if (!want || !Wait(want, deadline)) return false;
        }
    }

private:
    // OpenSSL may hold decrypted bytes that poll on the socket cannot see; without SSL_pending a
    // wait could time out with data at hand.
    bool Buffered() const { return position_ < filled_ || (ssl_ && SSL_pending(ssl_) > 0); }

    ssize_t FailRead() {
        readFailed_ = true;
        return -1;
    }
    ssize_t FailWrite() {
        writeFailed_ = true;
        return -1;
    }

    // The flag pairs each successful EnterSlow with one LeaveSlow, so calling this again does
    // nothing.
    void NotSlow() {
        if (slow_) guard_.LeaveSlow();
        slow_ = false;
    }

    // Called when the buffer is used up, and overwrites it from the start. Returns the bytes read,
    // 0 when the peer closed in order, -1 on failure.
    ssize_t Fill() {
        // With the default limits, 15 seconds from the request's first byte while in the head,
        // then 60 seconds from the end of the head.
        Clock::time_point deadline =
            inHead_ ? After(start_, limits_.headSeconds) : After(headEnd_, limits_.bodySeconds);
        for (;;) {
            // Checked before every attempt to read, not just after a time-out: a client that keeps
            // sending small pieces may never let a wait run out.
            if (!slow_ && Clock::now() >= slowAt_) {
                if (!guard_.EnterSlow()) return FailRead();
                slow_ = true;
            }
            short want = POLLIN;
            if (ssl_) {
                int n = SSL_read(ssl_, buffer_, sizeof buffer_);
                if (n > 0) {
                    position_ = 0;
                    filled_ = static_cast<size_t>(n);
                    return n;
                }
                int error = SSL_get_error(ssl_, n);
                if (error == SSL_ERROR_ZERO_RETURN) return 0;
                if (error == SSL_ERROR_WANT_WRITE)
                    want = POLLOUT;
                else if (error != SSL_ERROR_WANT_READ)
                    return FailRead();
            } else {
                ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
                if (n > 0) {
                    position_ = 0;
                    filled_ = static_cast<size_t>(n);
                    return n;
                }
                if (n == 0) return 0;
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) return FailRead();
            }
            // The idle time starts anew with each wait, the request's deadline does not; whichever
            // comes first ends the wait.
            Clock::time_point until = std::min(deadline, After(Clock::now(), limits_.idleSeconds));
            // Wakes at the moment the request turns slow, so that a silent client is counted on
            // time.
            if (!slow_) until = std::min(until, slowAt_);
            if (!Wait(want, until)) {
                if (!slow_ && until == slowAt_ && !stopping_()) continue;  // a moment, not the end: count it as slow
                return FailRead();
            }
        }
    }

    // Waits in short steps, so that a stopping server does not wait out a slow client.
    bool Wait(short events, Clock::time_point deadline) const {
        for (;;) {
            if (stopping_()) return false;
            // Rounded up, so that a wait ends at its deadline and never before it.
            auto left = (std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count() + 999) / 1000;
            // 1500 microseconds left give (1500 + 999) / 1000 = 2 milliseconds; nothing left gives
            // 999 / 1000 = 0 and ends the wait.
            if (left <= 0) return false;
            pollfd p{fd_, events, 0};
            // At most 200 ms at a time, which bounds how long a stop goes unnoticed here.
            int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 200)));
            if (n > 0) return true;  // ready, or an error or hang-up the next call reports
            if (n < 0 && errno != EINTR) return false;
        }
    }

    int fd_;
    // Null for a plain connection.
    SSL* ssl_;
    ConnectionGuard& guard_;
    const ConnectionLimits& limits_;
    std::function<bool()> stopping_;
    char buffer_[16384];
    // The bytes from position_ up to filled_ were read but not yet handed to the parser.
    size_t position_ = 0, filled_ = 0;
    bool readFailed_ = false, writeFailed_ = false;
    bool inHead_ = true;
    // How much of the head's end was seen: 0 nothing, 1 a line's end, 2 a "\r" after it, 3 the
    // whole empty line.
    int match_ = 0;
    size_t headBytes_ = 0, bodyBytes_ = 0;
    // slowAt_ starts at the far end of time, so nothing counts as slow before BeginRequest sets
    // it.
    Clock::time_point start_ = Clock::now(), headEnd_ = Clock::now(), slowAt_ = Clock::time_point::max();
    bool slow_ = false;  // counted among the guard's slow requests
};

// The server library's server with its connections served here. `Base` is httplib::Server or SSLServer.
template <class Base>
class GuardedServer final : public Base {
public:
    template <class... Args>
    explicit GuardedServer(std::shared_ptr<ConnectionGuard> guard, Args&&... args)
        : Base(std::forward<Args>(args)...), guard_(std::move(guard)) {
        // The factory keeps its own share of the guard, and httplib owns the pool it returns.
        Base::new_task_queue = [guard = guard_] { return new GrowingPool(guard->limits().maxThreads); };
    }

private:
    // Runs as one job of the pool and owns the socket to its end. A refused connection is closed
    // without an answer, before any handshake.
    bool process_and_close_socket(socket_t sock) override {
        // Read once and kept, so that Leave gets the same key as Enter: after a disconnect
        // getpeername may fail.
        std::string peer = PeerAddress(sock);
        if (guard_->Enter(peer)) {
            Serve(sock);
            // Only after a successful Enter, or a refused connection would take away the place of
            // an open one.
            guard_->Leave(peer);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }

    void Serve(int sock) {
        int flags = fcntl(sock, F_GETFL, 0);
        // The deadlines depend on this: a blocking recv or SSL_read would sit past them without
        // ever reaching Wait.
        if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0) return;
        // Answers go out in two writes (head and body): without this, Nagle waits for the peer's delayed ACK.
        int on = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        SSL* ssl = nullptr;
        // Decided at compile time, as the plain server has no ssl_context().
        if constexpr (std::is_same_v<Base, httplib::SSLServer>) {
            ssl = SSL_new(this->ssl_context());
            if (!ssl) return;
            SSL_set_fd(ssl, sock);
        }
        {
            // Lives in a block of its own, so that it is gone before SSL_free releases the object
            // it points to. The server's socket turns invalid when the server stops, which ends
            // the stream's waits.
            GuardedStream stream(sock, ssl, *guard_, [this] { return this->svr_sock_ == INVALID_SOCKET; });
            if (!ssl || stream.Handshake()) ServeRequests(stream, ssl);
        }
        if (ssl) SSL_free(ssl);
    }

    void ServeRequests(GuardedStream& stream, SSL* ssl) {
        // At left == 1 the library is told to close after this answer, so the client learns that
        // no further request will be taken.
        for (size_t left = this->keep_alive_max_count_; left > 0 && this->svr_sock_ != INVALID_SOCKET; --left) {
            if (!stream.WaitForRequest()) return;
            stream.BeginRequest();
            closeAfterAnswer = false;
            bool closed = false;
            bool served = this->process_request(stream, left == 1, closed, [ssl](httplib::Request& req) {
                if (ssl) req.ssl = ssl;
                req.ranges.clear();  // see the header: whole answers only, unless a handler serves a range
            });
            // Looked at before the result of the request, so the rest of the input is drained even
            // when process_request reports a failure.
            if (closeAfterAnswer) {
                closeAfterAnswer = false;
                stream.Drain();
                return;
            }
            // After a failure it is unknown where a next request would begin, so the connection is
            // not used again.
            if (!served || closed || stream.failed()) return;
        }
        if (ssl) SSL_shutdown(ssl);
    }

    std::shared_ptr<ConnectionGuard> guard_;
};

}  // namespace

// With the default limit of 32, the 33rd connection of an address is refused and counted.
bool ConnectionGuard::Enter(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& open = open_[address];
    if (open >= limits_.perPeer) {
        // The lookup above made an entry; with a limit of zero or less it would stay behind for
        // every refused address.
        if (open == 0) open_.erase(address);
        ++refused_;
        return false;
    }
    ++open;
    return true;
}

// An address is dropped at its last connection (2 to 1 stays, 1 to 0 goes), so the map does not
// grow with every address ever seen.
void ConnectionGuard::Leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(address);
    if (it != open_.end() && --it->second <= 0) open_.erase(it);
}

int ConnectionGuard::Open(const std::string& address) const {
    std::lock_guard lock(mutex_);
    // Looked up with find, since [] would add an entry just for asking.
    auto it = open_.find(address);
    return it == open_.end() ? 0 : it->second;
}

size_t ConnectionGuard::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

// Each true must be matched by one LeaveSlow; a false takes no place and needs none.
bool ConnectionGuard::EnterSlow() {
    std::lock_guard lock(mutex_);
    if (slow_ >= limits_.slowConnections) {
        ++cutSlow_;
        return false;
    }
    ++slow_;
    return true;
}

void ConnectionGuard::LeaveSlow() {
    std::lock_guard lock(mutex_);
    --slow_;
}

int ConnectionGuard::slow() const {
    std::lock_guard lock(mutex_);
    return slow_;
}

size_t ConnectionGuard::cutSlow() const {
    std::lock_guard lock(mutex_);
    return cutSlow_;
}

// The guard is shared with the server, not moved into it, because its limits are read again below.
std::unique_ptr<httplib::Server> MakeGuardedServer(std::shared_ptr<ConnectionGuard> guard, const std::string& certFile,
                                                   const std::string& keyFile) {
    std::unique_ptr<httplib::Server> server;
    if (!certFile.empty() && !keyFile.empty())
        server = std::make_unique<GuardedServer<httplib::SSLServer>>(guard, certFile.c_str(), keyFile.c_str());
    else
        server = std::make_unique<GuardedServer<httplib::Server>>(guard);
    const ConnectionLimits& limits = guard->limits();
    // The server library's own options add SO_REUSEPORT, with which a second server on a taken port would
    // listen too and take half of its connections.
    server->set_socket_options([](socket_t sock) {
        // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server->set_payload_max_length(limits.bodyBytes);
    // The library's setters get whole seconds here, rounded up and at least one: 0.2 becomes 1 and
    // 2.5 becomes 3. The stream keeps the exact fractions for its own waits.
    auto whole = [](double seconds) { return std::max<time_t>(1, static_cast<time_t>(std::ceil(seconds))); };
    server->set_keep_alive_timeout(whole(limits.keepAliveSeconds));
    server->set_read_timeout(whole(limits.idleSeconds));
    server->set_write_timeout(whole(limits.idleSeconds));
    return server;
}

// Works only on the thread that serves the request; set from another thread it would not reach
// this connection.
void CloseAfterThisAnswer() { closeAfterAnswer = true; }

// Holds from the next read on and counts the body bytes already handed out. BeginRequest lifts it
// again.
void LimitThisBody(size_t bytes) { thisBodyLimit = bytes; }

// Finds the reason by trying to bind and listen itself, so the answer describes the moment of this
// call.
std::string WhyNotListening(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        return "cannot listen on " + where + ": " + gai_strerror(rc);
    int error = 0;
    for (addrinfo* a = found; a; a = a->ai_next) {
        int sock = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (sock < 0) {
            error = errno;
            continue;
        }
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        bool bound = ::bind(sock, a->ai_addr, a->ai_addrlen) == 0 && ::listen(sock, 1) == 0;
        // Taken before close, which may change errno.
        error = bound ? 0 : errno;
        ::close(sock);
        // Stops at a port in use, so that a later address's error cannot hide it. Otherwise the
        // last address's error is reported.
        if (bound || error == EADDRINUSE) break;
    }
    freeaddrinfo(found);
    if (error == EADDRINUSE) return "port " + std::to_string(port) + " is in use";
    // No reason is added when the attempt succeeded this time.
    return "cannot listen on " + where + (error ? std::string(": ") + std::strerror(error) : std::string());
}

}  // namespace storyserver
