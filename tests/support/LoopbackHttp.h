#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

// An HTTP (or, given an httplib::SSLServer, HTTPS) server on a loopback address (127.0.0.1 unless told;
// any of 127.0.0.0/8 for a second host) and a free port, listening on its own thread from Start until the
// object goes. Handlers run on the server's threads.
class LoopbackHttp {
public:
    LoopbackHttp() : server_(std::make_unique<httplib::Server>()) {}
    explicit LoopbackHttp(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {}
    ~LoopbackHttp() { Stop(); }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    httplib::Server& server() { return *server_; }

    int Start(std::string host = "127.0.0.1") {
        host_ = std::move(host);
        port_ = server_->bind_to_any_port(host_);
        if (port_ <= 0) throw std::runtime_error("no loopback port to listen on");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // The socket is bound and listening already; connections made before the loop runs wait in its queue.
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://" + host_ + ":" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string host_ = "127.0.0.1";
    int port_ = 0;
};

}  // namespace testsupport
