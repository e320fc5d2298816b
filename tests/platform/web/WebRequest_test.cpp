#include "platform/web/WebRequest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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
    std::mutex mutex;
    std::string method, body, contentType;
    httplib::Headers headers;
    void Take(const httplib::Request& r) {
        std::lock_guard lock(mutex);
        method = r.method;
        body = r.body;
        contentType = r.get_header_value("Content-Type");
        headers = r.headers;
    }
};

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
        s.Get("/chunked-big", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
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
            res.set_redirect(http.Url("/hello"));
        });
        s.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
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

    bool Finish(WebRequest& r) {
        r.Send();
        return PumpFramesUntil([&] { return r.isDone(); });
    }

    testsupport::LoopbackHttp http;
    Seen seen;
};

TEST_F(WebRequestTest, GetFinishesBetweenFramesWithBodyStatusAndHeadersFoundInAnyCase) {
    auto r = WebRequest::Get(http.Url("/hello"));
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
    EXPECT_FALSE(r.GetResponseHeader("X-Missing"));
}

TEST_F(WebRequestTest, RawPostSendsBodyContentTypeAndHeadersIncludingEmptyOnes) {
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
    ASSERT_EQ(seen.headers.count("X-appVersion"), 1u);
    EXPECT_EQ(seen.headers.find("X-appVersion")->second, "1.2.4");
    EXPECT_EQ(seen.headers.count("Expect"), 0u);
}

// The server library drops fields with empty values, so the bytes on the wire are read here directly.
TEST_F(WebRequestTest, AHeaderWithAnEmptyValueGoesOutAsAnEmptyField) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::string raw;
    std::thread peer([&] {
        int c = ::accept(listener, nullptr, nullptr);
        char buffer[4096];
        while (raw.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            raw.append(buffer, static_cast<size_t>(n));
        }
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, answer, sizeof answer - 1, 0);
        ::close(c);
    });
    auto r = WebRequest::Post("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", {}, "");
    r.SetRequestHeader("X-referrer", "");
    bool done = Finish(r);
    peer.join();
    ::close(listener);
    ASSERT_TRUE(done);
    EXPECT_TRUE(r.succeeded()) << r.error();
    EXPECT_NE(raw.find("\r\nX-referrer:\r\n"), std::string::npos) << raw;
}

TEST_F(WebRequestTest, FormPostKeepsFieldOrderAndEncodesEveryPart) {
    WebForm form;
    form.AddField("grant_type", "password");
    form.AddField("client secret", "a&b=c+d/é");
    form.AddField("scope", "*");
    Bytes encoded = form.Encode();
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()),
              "grant_type=password&client%20secret=a%26b%3Dc%2Bd%2F%C3%A9&scope=%2A");
    auto r = WebRequest::PostForm(http.Url("/echo"), form);
    ASSERT_TRUE(Finish(r));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.body, "grant_type=password&client%20secret=a%26b%3Dc%2Bd%2F%C3%A9&scope=%2A");
}

TEST_F(WebRequestTest, HeaderValuesWithLineBreaksOrNulAndBadNamesAreRefused) {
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
            EXPECT_FALSE(r.GetRequestHeader(c.name));
        } else {
            EXPECT_NO_THROW(r.SetRequestHeader(c.name, c.value)) << c.name;
            EXPECT_EQ(r.GetRequestHeader(c.name), c.value);
        }
    }
    try {
        WebRequest::Get(http.Url("/hello")).SetRequestHeader("Authorization", "Bearer secret\n");
        FAIL();
    } catch (const platform::WebHeaderError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << "the message never holds the value";
    }
}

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
        EXPECT_EQ(platform::WebTransport::Current()->activeCount(), 0u);
    }
    auto followed = WebRequest::Get(http.Url("/redirect"));
    ASSERT_TRUE(Finish(followed));
    EXPECT_TRUE(followed.succeeded()) << followed.error();
    EXPECT_EQ(followed.text(), "hello");
    EXPECT_EQ(followed.GetResponseHeader("X-Status"), "1") << "the headers of the final answer";

    auto refused = WebRequest::Get(http.Url("/redirect-file"));
    ASSERT_TRUE(Finish(refused));
    EXPECT_FALSE(refused.succeeded());
    EXPECT_TRUE(refused.body().empty());
}

TEST_F(WebRequestTest, AnswersBeyondTheBodyLimitFail) {
    for (const char* path : {"/big", "/chunked-big"}) {
        auto r = WebRequest::Get(http.Url(path));
        r.SetMaxResponseBytes(4096);
        ASSERT_TRUE(Finish(r));
        EXPECT_FALSE(r.succeeded()) << path;
        EXPECT_EQ(r.error(), "The answer is larger than 4096 bytes") << path;
        EXPECT_TRUE(r.body().empty());

        auto fits = WebRequest::Get(http.Url(path));
        fits.SetMaxResponseBytes(5000);
        ASSERT_TRUE(Finish(fits));
        EXPECT_TRUE(fits.succeeded()) << path << ": " << fits.error();
        EXPECT_EQ(fits.body().size(), 5000u);
    }
}

TEST_F(WebRequestTest, AnAnswerThatStopsComingFailsAfterTheIdleTimeout) {
    auto r = WebRequest::Get(http.Url("/slow"));
    r.SetTimeouts(5, 1);
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r.succeeded());
    EXPECT_NE(r.error().find("Timeout"), std::string::npos) << r.error();
}

TEST_F(WebRequestTest, RefusedConnectionFailsWithTheTransportsText) {
    int port = http.port();
    http.Stop();
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/hello");
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.responseCode(), 0);
    EXPECT_NE(r.error().find("connect"), std::string::npos) << r.error();
}

TEST_F(WebRequestTest, AbortEndsTheRequestAndNothingArrivesLater) {
    auto r = WebRequest::Get(http.Url("/slow"));
    auto op = r.Send();
    int calls = 0;
    op.OnCompleted([&] { ++calls; });
    r.Abort();
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.error(), "Request aborted");
    EXPECT_EQ(calls, 1);
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(platform::WebTransport::Current()->activeCount(), 0u);
}

TEST_F(WebRequestTest, RoutinesWaitForTheRequestsOperation) {
    struct Fetch {
        static platform::Routine Run(WebRequest r, std::string* out) {
            co_await r.Send();
            *out = r.succeeded() ? r.text() : "failed: " + r.error();
        }
    };
    auto* object = platform::Object::Create("host");
    auto host = object->AddComponent<Host>();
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
    for (const char* bad : {"", "127.0.0.1", "http:/x", "http://", "://host", "http://[::1/"})
        EXPECT_FALSE(WebRequest::SchemeAndHost(bad)) << bad;
    EXPECT_EQ(WebRequest::EscapeURL("Pixel\n7 a-b_c.d~e/é"), "Pixel%0A7%20a-b_c.d~e%2F%C3%A9");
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
    scripted->Push(answer, 2);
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
        platform::WebRequest::ResetDefaults();
        WorldTest::TearDown();
    }
    testsupport::TempDir dir;
    std::string cert, key;
    std::unique_ptr<testsupport::LoopbackHttp> https;
};

TEST_F(WebTlsTest, ACertificateIsAcceptedWithItsCaFileAndRefusedWithout) {
    auto refused = WebRequest::Get(https->Url("/hello", "https"));
    refused.Send();
    ASSERT_TRUE(PumpFramesUntil([&] { return refused.isDone(); }));
    EXPECT_FALSE(refused.succeeded());
    EXPECT_NE(refused.error().find("certificate"), std::string::npos) << refused.error();

    platform::WebRequest::SetDefaultCaFile(cert);
    auto accepted = WebRequest::Get(https->Url("/hello", "https"));
    accepted.Send();
    ASSERT_TRUE(PumpFramesUntil([&] { return accepted.isDone(); }));
    EXPECT_TRUE(accepted.succeeded()) << accepted.error();
    EXPECT_EQ(accepted.text(), "secure hello");
}

}  // namespace
