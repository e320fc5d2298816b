/*
 * Tests web requests from both ends: over real sockets against a server on the loopback address,
 * and against a scripted transport that opens none. A request that has been sent normally finishes
 * while frames are stepped, so the tests run the frame loop until it is done and only then read
 * status, headers, body and error. The server's handlers run on threads of their own and leave
 * what they saw in a record behind a mutex. The current transport and the request defaults outlive
 * a single test, so the fixtures put back what they change, and drop the transport before they
 * stop a server.
 */
#include "platform/web/WebRequest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/WorldFixture.h"
#include "platform/core/Time.h"
#include "platform/web/ScriptedTransport.h"
#include "platform/web/WebTransport.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"

using platform::Bytes;
using platform::WebForm;
using platform::WebRequest;
using testsupport::PumpFramesUntil;

namespace {

// What the server saw of the last request.
struct Seen {
    // Guards the fields below: Take writes them on a server thread, so a test takes the lock
    // before it reads them.
    std::mutex mutex;
    std::string method, body, contentType;
    // httplib keeps headers in a multimap that ignores case, so a lookup finds a name in any
    // spelling, and a count above 1 would show a header sent twice.
    httplib::Headers headers;
    void Take(const httplib::Request& r) {
        std::lock_guard lock(mutex);
        method = r.method;
        body = r.body;
        contentType = r.get_header_value("Content-Type");
        headers = r.headers;
    }
};

// Gives each test a loopback server with a fixed set of routes. The routes are registered before
// the server starts, and only /echo records the request it got.
class WebRequestTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::WebRequest::ResetDefaults();
        auto& s = http.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Status", "1");
            res.set_content("hello", "text/plain");
        });
        s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            seen.Take(req);
            res.set_content(req.body, "application/octet-stream");
        });
        s.Get("/unavailable", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_content("try later", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // Sends the same 5000 bytes as /big but announces no length, so a limit on the body can be
        // noticed only while the data comes in.
        s.Get("/chunked-big", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The offset counts the bytes sent so far: five parts go out at 0, 1000, 2000,
                // 3000 and 4000, and the call at 5000 ends the body.
                if (offset >= 5000) {
                    sink.done();
                    return true;
                }
                std::string part(1000, 'y');
                sink.write(part.data(), part.size());
                return true;
            });
        });
        s.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            // The address is built when the request comes, because the port is known only once the
            // server has started.
            res.set_redirect(http.Url("/hello"));
        });
        s.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Longer than the idle limit of one second that the timeout test sets, and long enough
            // for the abort test to end its request first.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        http.Start();
    }
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);  // closes kept-alive connections before the server stops
        http.Stop();
        platform::WebRequest::ResetDefaults();
        WorldTest::TearDown();
    }

    // True means that the request is done, not that it succeeded: a test that needs success checks
    // it separately.
    bool Finish(WebRequest& r) {
        r.Send();
        return PumpFramesUntil([&] { return r.isDone(); });
    }

    testsupport::LoopbackHttp http;
    Seen seen;
};

TEST_F(WebRequestTest, GetFinishesBetweenFramesWithBodyStatusAndHeadersFoundInAnyCase) {
    auto r = WebRequest::Get(http.Url("/hello"));
    // The operation is a second view of the same request: it must be done and free of failure when
    // the request itself is.
    auto op = r.Send();
    EXPECT_FALSE(op.isDone()) << "completions only arrive from the frame loop";
    ASSERT_TRUE(PumpFramesUntil([&] { return r.isDone(); }));
    EXPECT_TRUE(r.succeeded()) << r.error();
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(op.failed());
    EXPECT_EQ(r.responseCode(), 200);
    EXPECT_EQ(r.text(), "hello");
    EXPECT_EQ(r.GetResponseHeader("x-status"), "1");
    EXPECT_EQ(r.GetResponseHeader("X-STATUS"), "1");
    EXPECT_EQ(r.GetResponseHeader("Content-type"), "text/plain");
    // A header that did not come gives no value at all, which differs from a header with an empty
    // value.
    EXPECT_FALSE(r.GetResponseHeader("X-Missing"));
}

TEST_F(WebRequestTest, RawPostSendsBodyContentTypeAndHeadersIncludingEmptyOnes) {
    // Holds a zero byte and bytes above 0x7F, so a body handled as text anywhere on the way would
    // come back cut or changed.
    Bytes body = {0x92, 0xA1, 'a', 0xC0, 0x00, 0xFF};
    auto r = WebRequest::Post(http.Url("/echo"), body, "application/x-msgpack");
    r.SetRequestHeader("X-referrer", "");
    r.SetRequestHeader("X-appVersion", "1.2.3");
    r.SetRequestHeader("x-appversion", "1.2.4");  // the same header, replaced
    ASSERT_TRUE(Finish(r));
    ASSERT_TRUE(r.succeeded()) << r.error();
    EXPECT_EQ(r.body(), body);
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, std::string(body.begin(), body.end()));
    EXPECT_EQ(seen.contentType, "application/x-msgpack");
    // Two spellings were set, so a count of 1 shows that the second replaced the first instead of
    // being sent beside it.
    ASSERT_EQ(seen.headers.count("X-appVersion"), 1u);
    EXPECT_EQ(seen.headers.find("X-appVersion")->second, "1.2.4");
    // curl can add an Expect header to a post by its own choice and then wait for the server's
    // go-ahead before it sends the body.
    EXPECT_EQ(seen.headers.count("Expect"), 0u);
}

// The server library drops fields with empty values, so the bytes on the wire are read here directly.
TEST_F(WebRequestTest, AHeaderWithAnEmptyValueGoesOutAsAnEmptyField) {
    // The address is filled in without a port, so bind picks a free one and getsockname reads it
    // back for the request's URL.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening starts before the thread and the request do, so a connection made before accept is
    // called waits in the queue and is not refused.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::string raw;
    std::thread peer([&] {
        int c = ::accept(listener, nullptr, nullptr);
        char buffer[4096];
        // The header may arrive in several pieces, so reading goes on until the blank line that
        // ends it. A closed or failed connection ends the loop as well.
        while (raw.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            raw.append(buffer, static_cast<size_t>(n));
        }
        // A length of 0 and a closed connection make this a complete answer. It is sent without
        // the terminating zero of the C string.
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, answer, sizeof answer - 1, 0);
        ::close(c);
    });
    auto r = WebRequest::Post("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", {}, "");
    r.SetRequestHeader("X-referrer", "");
    bool done = Finish(r);
    // The thread fills raw without a lock, so raw may be read only after the join.
    peer.join();
    ::close(listener);
    // Checked only after the join and the close: a fatal check returns at once, and destroying a
    // thread that is still joinable ends the whole program.
    ASSERT_TRUE(done);
    EXPECT_TRUE(r.succeeded()) << r.error();
    // The line break in front pins the name to the start of a line, and the one right after the
    // colon shows that the value is empty.
    EXPECT_NE(raw.find("\r\nX-referrer:\r\n"), std::string::npos) << raw;
}

TEST_F(WebRequestTest, FormPostKeepsFieldOrderAndEncodesEveryPart) {
    WebForm form;
    form.AddField("grant_type", "password");
    // A space becomes %20 and not a plus sign, the separators & and = are escaped so that they
    // cannot split the field, and é goes out as its two UTF-8 bytes, %C3%A9.
    form.AddField("client secret", "a&b=c+d/é");
    form.AddField("scope", "*");
    Bytes encoded = form.Encode();
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()),
              "grant_type=password&client%20secret=a%26b%3Dc%2Bd%2F%C3%A9&scope=%2A");
    auto r = WebRequest::PostForm(http.Url("/echo"), form);
    ASSERT_TRUE(Finish(r));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    // The bytes that reach the server are the same text that Encode gave above, in the order the
    // fields were added.
    EXPECT_EQ(seen.body, "grant_type=password&client%20secret=a%26b%3Dc%2Bd%2F%C3%A9&scope=%2A");
}

TEST_F(WebRequestTest, HeaderValuesWithLineBreaksOrNulAndBadNamesAreRefused) {
    // The case with a zero byte gives its length, 7, since a plain C string would end after
    // "Pixel". Its literal is split because \07 would be read as one octal escape.
    struct Case {
        std::string name, value;
        bool refused;
    } cases[] = {
        {"X-deviceName", "Pixel\n7", true},
        {"X-deviceName", "Pixel\r7", true},
        {"X-deviceName", std::string("Pixel\0" "7", 7), true},
        {"X-deviceName", "Pixel 7 \xC3\xA9\t", false},
        {"", "x", true},
        {"X bad", "x", true},
        {"X:bad", "x", true},
        {"X-ok_1.2", "", false},
    };
    for (const auto& c : cases) {
        auto r = WebRequest::Get(http.Url("/hello"));
        if (c.refused) {
            EXPECT_THROW(r.SetRequestHeader(c.name, c.value), platform::WebHeaderError) << c.name;
            // A refused header leaves nothing behind on the request.
            EXPECT_FALSE(r.GetRequestHeader(c.name));
        } else {
            EXPECT_NO_THROW(r.SetRequestHeader(c.name, c.value)) << c.name;
            // An accepted empty value is stored as such and can be read back, so it is not taken
            // for a missing header.
            EXPECT_EQ(r.GetRequestHeader(c.name), c.value);
        }
    }
    try {
        // The line break at the end makes this value unacceptable. The exception's text is then
        // searched for the value, which must not show up where errors are printed.
        WebRequest::Get(http.Url("/hello")).SetRequestHeader("Authorization", "Bearer secret\n");
        FAIL();
    } catch (const platform::WebHeaderError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << "the message never holds the value";
    }
}

// A status outside the successful ones counts as a failure, yet code, headers and body stay
// readable, so a caller can still use Retry-After or the server's text.
TEST_F(WebRequestTest, ErrorStatusFailsWithItsNumberAndKeepsTheAnswer) {
    auto r = WebRequest::Get(http.Url("/unavailable"));
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.error(), "HTTP 503");
    EXPECT_TRUE(r.operation().failed());
    EXPECT_EQ(r.operation().error(), "HTTP 503");
    EXPECT_EQ(r.responseCode(), 503);
    EXPECT_EQ(r.text(), "try later");
    EXPECT_EQ(r.GetResponseHeader("retry-after"), "5");
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreFetchedRedirectsIncluded) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url", ""}) {
        auto r = WebRequest::Get(url);
        auto op = r.Send();
        EXPECT_TRUE(op.isDone()) << url << ": refused at once, unsent";
        EXPECT_FALSE(r.succeeded()) << url;
        // Nothing was handed to the transport: these addresses fail inside Send, before any frame
        // runs.
        EXPECT_EQ(platform::WebTransport::Current()->activeCount(), 0u);
    }
    auto followed = WebRequest::Get(http.Url("/redirect"));
    ASSERT_TRUE(Finish(followed));
    EXPECT_TRUE(followed.succeeded()) << followed.error();
    EXPECT_EQ(followed.text(), "hello");
    EXPECT_EQ(followed.GetResponseHeader("X-Status"), "1") << "the headers of the final answer";

    // The first address is plain http and is fetched. The rule applies again to the place it
    // redirects to, so the request fails there and no body is left.
    auto refused = WebRequest::Get(http.Url("/redirect-file"));
    ASSERT_TRUE(Finish(refused));
    EXPECT_FALSE(refused.succeeded());
    EXPECT_TRUE(refused.body().empty());
}

// A redirect to another host that names a user and password would have curl send them there as a Basic
// authorization: such a hop is refused before anything reaches that host, as curl itself sends it.
TEST_F(WebRequestTest, ARedirectCarryingAUserOrPasswordIsRefusedBeforeItIsSent) {
    testsupport::LoopbackHttp other;
    // Both are written by the second server's threads and read by the test, hence atomic.
    std::atomic<int> reached = 0;
    std::atomic<bool> authorized = false;
    other.server().Get("/landing", [&](const httplib::Request& req, httplib::Response& res) {
        ++reached;
        if (req.has_header("Authorization")) authorized = true;
        res.set_content("landed", "text/plain");
    });
    int port = other.Start("127.0.0.2");
    const std::string plain = "http://127.0.0.2:" + std::to_string(port) + "/landing";
    const std::string withPassword = "http://user:pw@127.0.0.2:" + std::to_string(port) + "/landing";
    http.server().Get("/to-other", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("to"));
    });
    // The plain address is the control: it shows that the second server can be reached, so a count
    // of 0 in the other two cases means that the hop was not sent.
    struct Case {
        std::string to;
        bool followed;
    } cases[] = {{plain, true}, {withPassword, false}, {"http://user@127.0.0.2:" + std::to_string(port) + "/landing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        reached = 0;
        // The target is escaped because it travels as a query value. The server gets it back
        // decoded and uses it as the redirect's address.
        auto r = WebRequest::Get(http.Url("/to-other?to=" + WebRequest::EscapeURL(c.to)));
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r.succeeded(), c.followed) << r.error();
        EXPECT_EQ(reached, c.followed ? 1 : 0);
        if (!c.followed) {
            EXPECT_NE(r.error().find("its address carries a user or password"), std::string::npos) << r.error();
            EXPECT_EQ(r.error().find("pw"), std::string::npos) << "the password is not in the message";
        }
    }
    // The count starts again in each case but this flag does not, so it covers all three.
    EXPECT_FALSE(authorized);
}

TEST_F(WebRequestTest, AnswersBeyondTheBodyLimitFail) {
    for (const char* path : {"/big", "/chunked-big"}) {
        auto r = WebRequest::Get(http.Url(path));
        // Both bodies have 5000 bytes, 904 above this limit. The request fails and hands out no
        // partial body.
        r.SetMaxResponseBytes(4096);
        ASSERT_TRUE(Finish(r));
        EXPECT_FALSE(r.succeeded()) << path;
        EXPECT_EQ(r.error(), "The answer is larger than 4096 bytes") << path;
        EXPECT_TRUE(r.body().empty());

        auto fits = WebRequest::Get(http.Url(path));
        // The limit is inclusive: a body of exactly 5000 bytes still passes.
        fits.SetMaxResponseBytes(5000);
        ASSERT_TRUE(Finish(fits));
        EXPECT_TRUE(fits.succeeded()) << path << ": " << fits.error();
        EXPECT_EQ(fits.body().size(), 5000u);
    }
}

TEST_F(WebRequestTest, AnAnswerThatStopsComingFailsAfterTheIdleTimeout) {
    auto r = WebRequest::Get(http.Url("/slow"));
    // The server stays silent for 1.5 seconds, so of these two limits only the one of 1 second can
    // run out.
    r.SetTimeouts(5, 1);
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r.succeeded());
    EXPECT_NE(r.error().find("Timeout"), std::string::npos) << r.error();
}

TEST_F(WebRequestTest, RefusedConnectionFailsWithTheTransportsText) {
    // The port is read before the server stops. Afterwards nothing listens there, so the
    // connection is refused at once.
    int port = http.port();
    http.Stop();
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/hello");
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r.succeeded());
    // No answer came, so there is no status, and the code stays 0.
    EXPECT_EQ(r.responseCode(), 0);
    EXPECT_NE(r.error().find("connect"), std::string::npos) << r.error();
}

TEST_F(WebRequestTest, AbortEndsTheRequestAndNothingArrivesLater) {
    auto r = WebRequest::Get(http.Url("/slow"));
    auto op = r.Send();
    int calls = 0;
    // Counts the completions: Abort itself must run the callback once, and the three frames after
    // it must not run it again.
    op.OnCompleted([&] { ++calls; });
    r.Abort();
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.error(), "Request aborted");
    EXPECT_EQ(calls, 1);
    Frames(3);
    EXPECT_EQ(calls, 1);
    // The transport has let the transfer go, although the server may still be sleeping in its
    // handler.
    EXPECT_EQ(platform::WebTransport::Current()->activeCount(), 0u);
}

TEST_F(WebRequestTest, RoutinesWaitForTheRequestsOperation) {
    // The request is a parameter taken by value, so the coroutine keeps its own copy while it is
    // suspended. The captures of a lambda would not be kept that way.
    struct Fetch {
        static platform::Routine Run(WebRequest r, std::string* out) {
            co_await r.Send();
            *out = r.succeeded() ? r.text() : "failed: " + r.error();
        }
    };
    auto* object = platform::Object::Create("host");
    auto host = object->AddComponent<Host>();
    // The routine writes here through a pointer, so the string has to live until the routine is
    // through. A failure also writes text, so the wait below ends either way.
    std::string got;
    host->StartRoutine(Fetch::Run(WebRequest::Get(http.Url("/hello")), &got));
    ASSERT_TRUE(PumpFramesUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, "hello");
}

TEST(WebAddressTest, SchemeHostAndWhereSecretsMayGo) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        bool secureOrLoopback;
    } cases[] = {
        {"https://api.example.com/api", "https", "api.example.com", true},
        {"HTTPS://API.example.com:8443", "https", "api.example.com", true},
        {"http://127.0.0.1:8080/api", "http", "127.0.0.1", true},
        {"http://127.1.2.3/", "http", "127.1.2.3", true},
        {"http://localhost/token", "http", "localhost", true},
        {"http://[::1]:9000/", "http", "::1", true},
        {"http://user:pw@127.0.0.1/", "http", "127.0.0.1", true},
        {"http://example.com/api", "http", "example.com", false},
        {"http://127.0.0.1.example.com/", "http", "127.0.0.1.example.com", false},
        {"http://127.0.0.1@example.com/", "http", "example.com", false},
        {"http://10.0.0.1/", "http", "10.0.0.1", false},
        {"ftp://127.0.0.1/", "ftp", "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        auto parsed = WebRequest::SchemeAndHost(c.url);
        ASSERT_TRUE(parsed) << c.url;
        EXPECT_EQ(parsed->first, c.scheme) << c.url;
        EXPECT_EQ(parsed->second, c.host) << c.url;
        EXPECT_EQ(WebRequest::IsSecureOrLoopback(c.url), c.secureOrLoopback) << c.url;
    }
    // Each of these lacks a scheme, the two slashes or a host, or leaves the bracket of an IPv6
    // address open, and so gives no value.
    for (const char* bad : {"", "127.0.0.1", "http:/x", "http://", "://host", "http://[::1/"})
        EXPECT_FALSE(WebRequest::SchemeAndHost(bad)) << bad;
    // Letters, digits and the four marks - . _ ~ stay as they are. Everything else here is escaped
    // byte by byte, so the line break becomes %0A and é two escapes.
    EXPECT_EQ(WebRequest::EscapeURL("Pixel\n7 a-b_c.d~e/é"), "Pixel%0A7%20a-b_c.d~e%2F%C3%A9");
}

TEST(WebAddressTest, AnOriginIsSchemeHostAndAPortOtherThanTheDefault) {
    // The default port, 443 for https and 80 for http, is dropped, as is an empty one after the
    // colon, while 8443 stays. User and password are left out, and an IPv6 host keeps its
    // brackets. A port above 65535 or with a letter in it gives no origin.
    struct Case {
        const char* url;
        std::optional<std::string> origin;
    } cases[] = {
        {"https://Files.Example.com/a?sig=1", "https://files.example.com"},
        {"https://files.example.com:443/a", "https://files.example.com"},
        {"https://files.example.com:8443/a", "https://files.example.com:8443"},
        {"http://127.0.0.1:80/", "http://127.0.0.1"},
        {"http://127.0.0.1:8080#x", "http://127.0.0.1:8080"},
        {"http://user:pw@[::1]:9000/", "http://[::1]:9000"},
        {"http://example.com:/", "http://example.com"},
        {"http://example.com:99999/", std::nullopt},
        {"http://example.com:8o/", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WebRequest::Origin(c.url), c.origin) << c.url;
}

// Redirects followed by WebRequest itself, against a scripted transport that answers by address.
class WebRedirectRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        scripted = std::make_shared<platform::ScriptedTransport>();
        // Looks the address up when a transfer is answered, so a test can change the hops between
        // two requests.
        scripted->SetResponder([this](const platform::WebTransfer& t) {
            platform::WebTransferResult r;
            r.completed = true;
            auto hop = hops.find(t.url);
            if (hop == hops.end()) {
                // An address that is not in the map is the end of a chain and answers 200 with the
                // body "ok".
                r.status = 200;
                r.body = {'o', 'k'};
            } else {
                r.status = hop->second.first;
                r.redirectUrl = hop->second.second;
                r.headers.Add("Location", hop->second.second);
            }
            return r;
        });
        platform::WebTransport::SetCurrent(scripted);
    }
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }
    // Gives up after 50 frames, so a request that never finishes fails the test instead of hanging
    // it.
    bool Finish(WebRequest& r) {
        r.Send();
        for (int i = 0; i < 50 && !r.isDone(); ++i) platform::FrameLoop::Step(0.02f);
        return r.isDone();
    }
    // The addresses asked for since the start of the test, in order. The list is not cleared
    // between requests.
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const auto& t : scripted->transfers()) urls.push_back(t.url);
        return urls;
    }

    platform::LogCapture log;
    std::shared_ptr<platform::ScriptedTransport> scripted;
    // The key must match the requested address letter for letter.
    std::map<std::string, std::pair<long, std::string>> hops;  // address -> (status, Location)
};

TEST_F(WebRedirectRulesTest, AHopIsTakenOnlyWhereThePolicyAllows) {
    // The row for https down to http on loopback shows which rule wins: the policy would allow
    // plain http on this machine, but a step from https to http is still refused.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        WebRequest::RedirectPolicy policy;
        const char* refusal;  // empty: followed
    } cases[] = {
        {"https to https", "https://a.example/x", "https://b.example/y", {}, ""},
        {"http to https", "http://a.example/x", "https://a.example/y", {}, ""},
        {"http to http by default", "http://a.example/x", "http://b.example/y", {}, ""},
        {"https down to http", "https://a.example/x", "http://a.example/y", {}, "it leaves https for plain http"},
        {"https down to http on loopback", "https://127.0.0.1/x", "http://127.0.0.1/y", {.secureOrLoopbackOnly = true},
         "it leaves https for plain http"},
        {"another scheme", "http://a.example/x", "ftp://a.example/y", {}, "only http and https are followed"},
        {"no address", "http://a.example/x", "http:///y", {}, "its address does not parse"},
        {"plain http off this machine", "http://127.0.0.1/x", "http://b.example/y", {.secureOrLoopbackOnly = true},
         "plain http is followed only to this machine"},
        {"plain http on this machine", "http://127.0.0.1/x", "http://localhost:81/y", {.secureOrLoopbackOnly = true},
         ""},
        {"none at all", "https://a.example/x", "https://a.example/y", {.maxHops = 0}, "this request follows no redirect"},
        {"a user and password", "https://a.example/x", "https://user:pw@b.example/y", {},
         "its address carries a user or password"},
        {"a user alone", "https://a.example/x", "https://user@a.example/y", {}, "its address carries a user or password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hops = {{c.from, {302, c.to}}};
        // Without this, a line logged by an earlier case could satisfy the check for this one.
        log.Clear();
        auto r = WebRequest::Get(c.from);
        r.SetRedirectPolicy(c.policy);
        ASSERT_TRUE(Finish(r));
        std::string refusal = c.refusal;
        EXPECT_EQ(r.succeeded(), refusal.empty()) << r.error();
        if (refusal.empty()) {
            EXPECT_EQ(r.text(), "ok");
            EXPECT_EQ(r.responseCode(), 200);
            EXPECT_EQ(scripted->transfers().back().url, c.to);
        } else {
            EXPECT_EQ(scripted->transfers().back().url, c.from) << "the hop is never sent";
            // A refused hop leaves the request with the redirect's own status, since that is the
            // last answer it got.
            EXPECT_EQ(r.responseCode(), 302);
            std::string line = "Refused a redirect (HTTP 302) from " + *WebRequest::Origin(c.from) + " to " +
                               WebRequest::Origin(c.to).value_or("an address that does not parse") + ": " + refusal;
            EXPECT_EQ(r.error(), line);
            EXPECT_TRUE(log.HasLine(line)) << line;
        }
    }
}

TEST_F(WebRedirectRulesTest, APostBecomesAGetUnless307Or308AndOwnOriginHeadersStayHome) {
    struct Case {
        long status;
        const char* method;
        bool keepsBody;
    } cases[] = {{301, "GET", false}, {302, "GET", false}, {303, "GET", false}, {307, "POST", true}, {308, "POST", true}};
    // Only 307 and 308 repeat the method and the body. After the other three the hop is a GET
    // without a body, and the Content-Type goes with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        hops = {{"https://a.example/form", {c.status, "https://b.example/form"}}};
        // Transfers of earlier cases stay in the list, so each case counts from here: one transfer
        // for the form and one for the hop.
        auto before = scripted->transfers().size();
        auto r = WebRequest::Post("https://a.example/form", {'f', '=', '1'}, "application/x-www-form-urlencoded");
        r.SetRequestHeader("Authorization", "Bearer t");
        // Set without a scope and still withheld from the other origin. X-Key is withheld because
        // of its scope, and X-App, which has neither reason, goes along.
        r.SetRequestHeader("X-Key", "secret", WebRequest::HeaderScope::OwnOriginOnly);
        r.SetRequestHeader("X-App", "1");
        ASSERT_TRUE(Finish(r));
        EXPECT_TRUE(r.succeeded()) << r.error();
        ASSERT_EQ(scripted->transfers().size(), before + 2);
        const auto& hop = scripted->transfers().back();
        EXPECT_EQ(hop.method, c.method);
        EXPECT_EQ(hop.body.size(), c.keepsBody ? 3u : 0u);
        EXPECT_EQ(hop.headers.Has("Content-Type"), c.keepsBody);
        EXPECT_FALSE(hop.headers.Has("Authorization")) << "not to another origin";
        EXPECT_FALSE(hop.headers.Has("X-Key"));
        EXPECT_EQ(hop.headers.Get("X-App"), "1");
    }
    // On its own origin every header goes along.
    hops = {{"https://a.example/1", {302, "https://a.example:443/2"}}};
    // The target spells out port 443, the default for https, so it is the same origin although the
    // text differs.
    auto r = WebRequest::Get("https://a.example/1");
    r.SetRequestHeader("X-Key", "secret", WebRequest::HeaderScope::OwnOriginOnly);
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(scripted->transfers().back().headers.Get("X-Key"), "secret");
}

TEST_F(WebRedirectRulesTest, AChainLongerThanTheLimitFailsAtTheFirstHopPastIt) {
    // The addresses 0 to 7 each point to the next one. The address 8 is not in the map, so it
    // answers 200 and ends the chain.
    for (int i = 0; i < 8; ++i)
        hops["https://a.example/" + std::to_string(i)] = {307, "https://a.example/" + std::to_string(i + 1)};
    // Starting at 0 would take eight hops. The default limit lets five through, up to address 5,
    // and the hop to 6 is refused.
    auto byDefault = WebRequest::Get("https://a.example/0");
    ASSERT_TRUE(Finish(byDefault));
    EXPECT_FALSE(byDefault.succeeded());
    EXPECT_EQ(byDefault.error(), "Refused a redirect (HTTP 307) from https://a.example to https://a.example: more "
                                 "than 5 redirects");
    EXPECT_EQ(scripted->transfers().size(), 6u) << "the first address and five hops";

    // Same chain and same limit, but from 5 only the hops to 6, 7 and 8 are left, so the request
    // succeeds.
    auto r = WebRequest::Get("https://a.example/5");
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r.succeeded()) << "three hops to /8";
    EXPECT_EQ(Urls().back(), "https://a.example/8");
}

TEST(WebTransportSeamTest, AScriptedTransportAnswersInPlaceOfTheSockets) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    auto scripted = std::make_shared<platform::ScriptedTransport>();
    platform::WebTransferResult answer;
    answer.completed = true;
    answer.status = 200;
    answer.headers.Add("X-Status", "4");
    answer.body = {1, 2, 3};
    // The answer is due on the second frame: after the first step the request is still open, after
    // the second it is done.
    scripted->Push(answer, 2);
    // The transport must be in place before Send. The request then never goes out to the network,
    // although its address names another machine.
    platform::WebTransport::SetCurrent(scripted);
    auto r = WebRequest::Post("https://api.example.com/api", {9}, "application/x-msgpack");
    r.Send();
    platform::FrameLoop::Step(0.1f);
    EXPECT_FALSE(r.isDone());
    platform::FrameLoop::Step(0.1f);
    ASSERT_TRUE(r.isDone());
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.GetResponseHeader("x-status"), "4");
    EXPECT_EQ(r.body(), (Bytes{1, 2, 3}));
    ASSERT_EQ(scripted->transfers().size(), 1u);
    EXPECT_EQ(scripted->transfers()[0].body, Bytes{9});
    EXPECT_EQ(scripted->transfers()[0].headers.Get("Content-Type"), "application/x-msgpack");
    platform::WebTransport::SetCurrent(nullptr);
    platform::World::Reset();
    platform::Log::SetQuiet(false);
}

// Starts an https server whose certificate is created anew for each test and is known to no client
// in advance.
class WebTlsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::WebRequest::ResetDefaults();
        cert = (dir.path() / "cert.pem").string();
        key = (dir.path() / "key.pem").string();
        auto made = testsupport::Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                      "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                                      "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                      "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        // If this fails, the test body is skipped but TearDown still runs. The server pointer is
        // null then, and resetting it does no harm.
        ASSERT_EQ(made.exitCode, 0);
        https = std::make_unique<testsupport::LoopbackHttp>(
            std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
        https->server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure hello", "text/plain");
        });
        https->Start();
    }
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);
        https.reset();
        // Drops the CA file that a test may have set as the default, so that later tests do not
        // accept this certificate.
        platform::WebRequest::ResetDefaults();
        WorldTest::TearDown();
    }
    testsupport::TempDir dir;
    std::string cert, key;
    std::unique_ptr<testsupport::LoopbackHttp> https;
};

// The refusal comes first, while no CA file is set. The same server is then accepted, so only the
// setting can make the difference.
TEST_F(WebTlsTest, ACertificateIsAcceptedWithItsCaFileAndRefusedWithout) {
    auto refused = WebRequest::Get(https->Url("/hello", "https"));
    refused.Send();
    ASSERT_TRUE(PumpFramesUntil([&] { return refused.isDone(); }));
    EXPECT_FALSE(refused.succeeded());
    EXPECT_NE(refused.error().find("certificate"), std::string::npos) << refused.error();

    // A self-signed certificate is its own issuer, so the server's certificate file can serve as
    // the CA file too.
    platform::WebRequest::SetDefaultCaFile(cert);
    auto accepted = WebRequest::Get(https->Url("/hello", "https"));
    accepted.Send();
    ASSERT_TRUE(PumpFramesUntil([&] { return accepted.isDone(); }));
    EXPECT_TRUE(accepted.succeeded()) << accepted.error();
    EXPECT_EQ(accepted.text(), "secure hello");
}

}  // namespace
