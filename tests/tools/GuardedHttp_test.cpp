// The story server's connections under abuse, from raw sockets: slow clients, many connections from one
// address, heads and bodies past their limits. A normal client must be answered all the while.

#include "GuardedHttp.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StoryServer.h"
#include "support/RawSocket.h"
#include "support/TestSupport.h"

namespace {

using storyserver::StoryServer;
using testsupport::RawSocket;

const std::string kTokenForm =
    "grant_type=password&client_id=2&client_secret=guarded&username=reader&password=pw&scope=%2A";

class GuardedHttpTest : public ::testing::Test {
protected:
    void Start(storyserver::ConnectionLimits limits) {
        StoryServer::Options options;
        options.clientSecret = "guarded";
        options.limits = limits;
        server = std::make_unique<StoryServer>(options);
        server->Start();
    }
    void TearDown() override {
        if (server) server->Stop();
    }

    // A normal client's token request, with a time-out that only catches a hang.
    int TokenStatus() const {
        httplib::Client client("127.0.0.1", server->port());
        client.set_connection_timeout(static_cast<time_t>(testsupport::kHangSeconds));
        client.set_read_timeout(static_cast<time_t>(testsupport::kHangSeconds));
        auto answer = client.Post("/oauth/token", kTokenForm, "application/x-www-form-urlencoded");
        return answer ? answer->status : -1;
    }

    std::unique_ptr<StoryServer> server;
};

// A client that sends a request's head a byte at a time, one a second, as a slow attack does, until the
// server closes the connection or the test ends.
class SlowClient {
public:
    SlowClient(int port, const std::string& source, std::atomic<bool>& stop)
        : socket_(port, source), thread_([this, &stop] {
              const std::string head = "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(400, 's');
              for (size_t i = 0; !stop && socket_.connected(); ++i) {
                  if (!socket_.Send(head.substr(i % head.size(), 1)) || socket_.Closed(1000)) {
                      cut_ = true;  // the server ended it
                      return;
                  }
              }
          }) {}
    ~SlowClient() { thread_.join(); }
    bool connected() const { return socket_.connected(); }
    bool cut() const { return cut_; }

private:
    RawSocket socket_;
    std::atomic<bool> cut_{false};
    std::thread thread_;
};

TEST_F(GuardedHttpTest, SixteenSlowClientsNeitherLockOthersOutNorKeepTheirConnections) {
    storyserver::ConnectionLimits limits;
    limits.headSeconds = 3;  // short, so that the test sees the cut soon
    Start(limits);
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<SlowClient>> slow;
    for (int i = 0; i < 16; ++i) slow.push_back(std::make_unique<SlowClient>(server->port(), "127.0.0.1", stop));
    for (const auto& s : slow) ASSERT_TRUE(s->connected());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server->OpenConnections("127.0.0.1") >= 16; }));

    EXPECT_EQ(TokenStatus(), 200) << "a normal client is answered while sixteen trickle";
    // Each slow head is cut when its time is up, however many bytes it still trickles in.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        for (const auto& s : slow)
            if (!s->cut()) return false;
        return true;
    }));
    stop = true;
    slow.clear();
    EXPECT_EQ(TokenStatus(), 200);
}

TEST_F(GuardedHttpTest, OneAddressHoldsOnlyItsShareOfConnections) {
    storyserver::ConnectionLimits limits;
    limits.perPeer = 4;
    limits.headSeconds = limits.idleSeconds = testsupport::kHangSeconds;  // they stay until the test closes them
    Start(limits);
    // Twelve connections from 127.0.0.2, each with the start of a head that never ends.
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 12; ++i) {
        held.push_back(std::make_unique<RawSocket>(server->port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->connected());
        held.back()->Send("GET /documents/x HTTP/1.1\r\n");
    }
    // Eight are closed at once; four are held.
    size_t closed = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        closed = 0;
        for (const auto& s : held) closed += s->Closed();
        return closed >= 8;
    }));
    EXPECT_EQ(closed, 8u);
    EXPECT_EQ(server->OpenConnections("127.0.0.2"), 4);
    EXPECT_EQ(server->refusedConnections(), 8u);
    EXPECT_EQ(TokenStatus(), 200) << "another address is answered";
    held.clear();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return server->OpenConnections("127.0.0.2") == 0; }));
}

TEST_F(GuardedHttpTest, HeadsAndBodiesPastTheirLimitsEndTheirConnectionUnread) {
    storyserver::ConnectionLimits limits;
    limits.bodyBytes = 256 << 10;
    Start(limits);
    std::string token;
    {
        httplib::Client client("127.0.0.1", server->port());
        auto answer = client.Post("/oauth/token", kTokenForm, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer && answer->status == 200);
        token = answer->body.substr(answer->body.find("access_token") + 15, 48);
    }
    std::string manyHeaders;
    for (int i = 0; i < 300000; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    const std::string big(limits.bodyBytes + 1, 'b');
    auto chunked = [](const std::string& body) {
        std::string out;
        for (size_t at = 0; at < body.size(); at += 4096) {
            std::string part = body.substr(at, 4096);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", part.size());
            out += size + part + "\r\n";
        }
        return out + "0\r\n\r\n";
    };
    const std::string api = "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        // The start of the answer; "" for a request cut as it is read, which is never handled and whose
        // error answer (400) the client may miss, as the server closes on what it did not read.
        const char* answer;
    };
    const Case cases[] = {
        {"300000 headers", "GET /documents/x HTTP/1.1\r\n" + manyHeaders + "\r\n", ""},
        {"one endless header line", "GET /documents/x HTTP/1.1\r\nX-Long: " + std::string(1 << 20, 'l'), ""},
        {"chunks past the limit", api + "Transfer-Encoding: chunked\r\n\r\n" + chunked(big), ""},
        {"a body without a length past the limit", api + "\r\n" + big, ""},
        {"a declared length past the limit, its body never sent",
         api + "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n", "HTTP/1.1 413"},
        {"a token form past its limit", "POST /oauth/token HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", "HTTP/1.1 413"},
        {"a chunked token form past its limit",
         "POST /oauth/token HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(std::string(70000, 't')), ""},
        {"an unauthenticated body, never sent", "POST /api HTTP/1.1\r\nContent-Length: 1000\r\n\r\n",
         "HTTP/1.1 200 OK\r\nConnection: close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = server->Requests().size();
        RawSocket socket(server->port());
        ASSERT_TRUE(socket.connected());
        socket.Send(c.request);  // the server may close before it has all
        std::string answer = socket.ReadToEnd();
        EXPECT_TRUE(socket.Closed());
        if (std::string(c.answer).empty()) {
            EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 400", 0) == 0) << answer.substr(0, 200);
            EXPECT_EQ(server->Requests().size(), before) << "nothing handled";
        } else {
            EXPECT_EQ(answer.substr(0, std::string(c.answer).size()), c.answer) << answer.substr(0, 200);
        }
    }
    // An unauthenticated API request is answered as it always was, and kept without a body.
    auto refused = server->Requests("/api");
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.back().xStatus, std::optional<std::string>("4"));
    EXPECT_TRUE(refused.back().body.empty());
    EXPECT_EQ(refused.back().bodySize, 1000u);
    EXPECT_EQ(TokenStatus(), 200);
}

}  // namespace

namespace {

// Slow clients of many addresses at once: each address within its share, all of them together more than the
// server has threads. Only so many may be slow at once; the rest are cut, and a newcomer is served while
// the ones kept still trickle.
TEST_F(GuardedHttpTest, SlowBodiesFromEightAddressesLeaveThreadsForANinth) {
    storyserver::ConnectionLimits limits;
    limits.bodySeconds = limits.idleSeconds = testsupport::kHangSeconds;  // only the bound on slow ones cuts
    Start(limits);
    const int perAddress = limits.perPeer, addresses = 8;
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int a = 0; a < addresses; ++a)
        for (int i = 0; i < perAddress; ++i) {
            slow.push_back(std::make_unique<RawSocket>(server->port(), "127.0.0." + std::to_string(2 + a)));
            ASSERT_TRUE(slow.back()->connected());
            slow.back()->Send("POST /oauth/token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                              std::to_string(kTokenForm.size()) + "\r\n\r\n" + kTokenForm.substr(0, 1));
        }
    auto held = [&] {
        int open = 0;
        for (int a = 0; a < addresses; ++a) open += server->OpenConnections("127.0.0." + std::to_string(2 + a));
        return open;
    };
    // A byte of each body now and then, from one thread.
    std::atomic<bool> stop{false};
    std::thread drip([&] {
        for (size_t at = 1; !stop; ++at) {
            for (auto& s : slow) s->Send(kTokenForm.substr(at % kTokenForm.size(), 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server->slowRequests() == limits.slowConnections; }));
    int status = -1;
    {
        httplib::Client client("127.0.0.1", server->port());
        client.set_interface("127.0.0.10");
        client.set_connection_timeout(static_cast<time_t>(testsupport::kHangSeconds));
        client.set_read_timeout(static_cast<time_t>(testsupport::kHangSeconds));
        auto answer = client.Post("/oauth/token", kTokenForm, "application/x-www-form-urlencoded");
        status = answer ? answer->status : -1;
    }
    const int stillHeld = held();
    stop = true;
    drip.join();
    EXPECT_EQ(status, 200) << "the ninth address is answered";
    EXPECT_GE(stillHeld, limits.slowConnections) << "while the slow ones kept still trickle";
    EXPECT_GE(server->cutSlowRequests(), static_cast<size_t>(addresses * perAddress - limits.slowConnections));
}

}  // namespace
