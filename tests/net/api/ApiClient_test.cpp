/*
 * Drives the API client against loopback servers, or a scripted transport where nothing may be
 * sent. A send first obtains a token if none is held, then posts the body with it and ends in a
 * success or failure callback. Requests advance while frames are pumped, so a test sends, pumps
 * until the outcome is marked done, and then looks at what the server recorded or the log holds.
 * The runner, the world, the current transport and the request defaults are shared by the whole
 * process, so they are reset around the tests.
 */
#include "net/api/ApiClient.h"

#include <gtest/gtest.h>

#include "StoryServer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/web/ScriptedTransport.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransport.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"

namespace {

using player::ApiClient;
using player::ApiHeaders;
using player::ResponseStatus;
using storyserver::Fault;
using storyserver::StoryServer;
using testsupport::PumpFramesUntil;

constexpr const char* kSecret = "client-secret-7f3a9c";
// Goes out as the password of the token form, so the log tests search for it too.
constexpr const char* kGuid = "0f8fad5bd9cb469fa16570867728950e";

// Filled in by whichever callback runs and held through a shared pointer by both callbacks and the
// test, so a callback that comes late still writes to live memory.
struct Outcome {
    bool done = false;
    bool ok = false;
    // Both callbacks add to this, so a request answered twice, or by success and failure both,
    // shows as 2.
    int calls = 0;
    platform::Bytes body;
    // Written by the failure callback only. It reads Ok for an unfinished request too, so check
    // done or ok along with it.
    ResponseStatus status = ResponseStatus::Ok;
    std::string message;
    // Stays empty when a failure comes without any answer from the server, as with a cut
    // connection.
    std::optional<platform::WebHeaders> headers;
    double at = 0;  // scaled time of the callback
};

class ApiClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        ApiClient::ResetRunnerForTests();
        StoryServer::Options o;
        o.clientSecret = kSecret;
        server = std::make_unique<StoryServer>(o);
        server->Start();
        client = MakeClient(server->ApiUrl(), server->TokenUrl(), kSecret);
    }
    void TearDown() override {
        // A test may have installed its own transport, which must not stay current for the next
        // one.
        platform::WebTransport::SetCurrent(nullptr);
        server->Stop();
        ApiClient::ResetRunnerForTests();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }
    // Varies only the addresses and the secret. The fixed arguments come back in the token form:
    // "2" as client_id, "user-1" as username and 1 as app_type_id.
    static std::shared_ptr<ApiClient> MakeClient(std::string api, std::string token, std::string secret) {
        return std::make_shared<ApiClient>("com.example.story", std::move(api), std::move(token), "2",
                                           std::move(secret), "user-1", kGuid, 1);
    }
    // Starts a request and returns at once; nothing is waited for. The default body names the
    // single command 050001, which the server reports back in the recorded request's commands.
    // Without a client in the last argument the fixture's own is used.
    std::shared_ptr<Outcome> Send(std::optional<ApiHeaders> headers = std::nullopt,
                                  platform::Bytes body = {0x91, 0x81, 0xA2, 'i', 'd', 0xA6, '0', '5', '0', '0', '0', '1'},
                                  std::shared_ptr<ApiClient> through = nullptr) {
        auto out = std::make_shared<Outcome>();
        (through ? through : client)
            ->SendRequest(
                std::move(headers), std::move(body),
                [out](const platform::Bytes& b, const platform::WebHeaders& h) {
                    out->done = out->ok = true;
                    ++out->calls;
                    out->body = b;
                    out->headers = h;
                    // Taken inside the callback, so frames pumped afterwards do not count towards
                    // a measured wait.
                    out->at = platform::Time::time();
                },
                [out](ResponseStatus s, const std::string& m, const std::optional<platform::WebHeaders>& h) {
                    out->done = true;
                    ++out->calls;
                    out->status = s;
                    out->message = m;
                    out->headers = h;
                    out->at = platform::Time::time();
                });
        return out;
    }
    std::shared_ptr<Outcome> SendAndWait(std::optional<ApiHeaders> headers = std::nullopt) {
        auto out = Send(std::move(headers));
        // A fatal assertion cannot be used in a function that returns a value, so a timeout is
        // recorded as a failure and the unfinished outcome is still returned.
        EXPECT_TRUE(PumpFramesUntil([&] { return out->done; }));
        return out;
    }

    // Declared ahead of the server and the client, so it is destroyed after both.
    platform::LogCapture log;
    std::unique_ptr<StoryServer> server;
    std::shared_ptr<ApiClient> client;
};

TEST_F(ApiClientTest, GetsATokenByThePasswordGrantThenPostsWithTheBearerAndItsOwnContentHeaders) {
    // The lower-case name checks that the client's own Content-Type wins even over a header
    // spelled in another case.
    auto out = SendAndWait(ApiHeaders{{"content-type", "text/plain"}, {"X-appType", "1"}});
    ASSERT_TRUE(out->ok) << out->message;
    EXPECT_EQ(out->calls, 1);

    auto tokens = server->Requests("/oauth/token");
    ASSERT_EQ(tokens.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // Compared as a list of pairs, so the order of the form fields is checked along with their
    // values.
    EXPECT_EQ(tokens[0].FormFields(), (Fields{{"grant_type", "password"},
                                              {"client_id", "2"},
                                              {"client_secret", kSecret},
                                              {"username", "user-1"},
                                              {"password", kGuid},
                                              {"package_name", "com.example.story"},
                                              {"app_type_id", "1"},
                                              {"scope", "*"}}));
    EXPECT_EQ(tokens[0].Header("Content-Type"), "application/x-www-form-urlencoded");

    auto api = server->Requests("/api");
    ASSERT_EQ(api.size(), 1u);
    EXPECT_EQ(api[0].userName, "user-1") << "the bearer token the server issued";
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. A missing header becomes an empty string and fails the check instead of throwing.
    EXPECT_EQ(api[0].Header("Authorization").value_or("").rfind("Bearer ", 0), 0u);
    EXPECT_EQ(api[0].Header("Content-Type"), "application/x-msgpack") << "the caller's own one replaced";
    EXPECT_EQ(api[0].Header("Accept"), "application/json");
    EXPECT_EQ(api[0].Header("X-appType"), "1");
    EXPECT_EQ(api[0].commands, std::vector<std::string>{"050001"});
    EXPECT_EQ(out->headers->Get("x-status"), "1");

    auto again = SendAndWait();
    EXPECT_TRUE(again->ok);
    EXPECT_EQ(server->tokensIssued(), 1u) << "the token is kept for the run";
}

TEST_F(ApiClientTest, TheStatusHeaderDecidesSuccessOrAClassifiedFailure) {
    // One row per answer of the server. A missing or empty header counts as success just like "1".
    // A number with a known meaning gives that status and its name in the message, while an
    // undefined number or plain text gives InvalidResponse and repeats the raw value, as with "5"
    // and "x".
    struct Case {
        const char* name;
        std::optional<std::string> xStatus;  // none: no header at all
        bool ok;
        ResponseStatus status;
        const char* message;
    } cases[] = {
        {"absent", std::nullopt, true, ResponseStatus::Ok, ""},
        {"empty", "", true, ResponseStatus::Ok, ""},
        {"one", "1", true, ResponseStatus::Ok, ""},
        {"server error", "2", false, ResponseStatus::ServerError, "X_RESPONSE_STATUS: ServerError"},
        {"update", "3", false, ResponseStatus::UpdateRequired, "X_RESPONSE_STATUS: UpdateRequired"},
        {"maintenance", "100", false, ResponseStatus::Maintenance, "X_RESPONSE_STATUS: Maintenance"},
        {"undefined", "5", false, ResponseStatus::InvalidResponse, "Incorrect X_RESPONSE_STATUS: 5"},
        {"not a number", "x", false, ResponseStatus::InvalidResponse, "Incorrect X_RESPONSE_STATUS: x"},
        {"network on the wire", "126", false, ResponseStatus::NetworkError, "X_RESPONSE_STATUS: NetworkError"},
    };
    for (const auto& c : cases) {
        Fault f;
        if (c.xStatus)
            f.xStatus = c.xStatus;
        else
            f.dropXStatus = true;
        // Added to each answer so that the failing rows can show that the response headers reach
        // the failure callback.
        f.headers = {{"X-MaintenanceTill", "1700000000"}};
        server->AddFault(f);
        // The server keeps its record across the rows, so the posts of one row are counted as a
        // difference.
        size_t before = server->Requests("/api").size();
        auto out = SendAndWait();
        EXPECT_EQ(out->calls, 1) << c.name;
        EXPECT_EQ(out->ok, c.ok) << c.name;
        EXPECT_EQ(server->Requests("/api").size(), before + 1) << c.name << ": a server status is never retried";
        if (c.ok) {
            EXPECT_FALSE(out->body.empty()) << c.name;
        } else {
            EXPECT_EQ(out->status, c.status) << c.name;
            EXPECT_EQ(out->message, c.message) << c.name;
            // Fatal, because the next line dereferences the headers.
            ASSERT_TRUE(out->headers) << c.name;
            EXPECT_EQ(out->headers->Get("X-MaintenanceTill"), "1700000000") << c.name;
        }
    }
    // One token served all the rows, so none of these failures made the client drop it.
    EXPECT_EQ(server->tokensIssued(), 1u);
}

TEST_F(ApiClientTest, UnauthorizedDropsTheTokenAndTheNextRequestAsksAnew) {
    // Obtains the token that the refusal below is to discard.
    ASSERT_TRUE(SendAndWait()->ok);
    Fault f;
    f.xStatus = "4";
    server->AddFault(f);
    auto refused = SendAndWait();
    EXPECT_EQ(refused->status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refused->message, "X_RESPONSE_STATUS: Unauthorized");
    EXPECT_FALSE(client->hasToken());
    // The refused request is given up, not repeated with a fresh token. The count therefore stays
    // at 1 here and reaches 2 only with the next send.
    EXPECT_EQ(server->tokensIssued(), 1u) << "no retry";
    EXPECT_TRUE(SendAndWait()->ok);
    EXPECT_EQ(server->tokensIssued(), 2u);
}

TEST_F(ApiClientTest, CutConnectionsAreRetriedAfterOneAndTwoSecondsOfScaledTime) {
    // Fetches the token first, so the cut connections hit the posts and the times below hold no
    // token request. This post is also the first of the four counted later.
    ASSERT_TRUE(SendAndWait()->ok);
    Fault cut;
    cut.cutAfter = 0;
    // Three cuts use up all three tries. The waits between them are 1 and 2 seconds, hence at
    // least 3.0 in all; the upper bound of 3.5 leaves room for frames but not for another wait
    // after the last try.
    cut.count = 3;
    server->AddFault(cut);
    double start = platform::Time::time();
    auto out = SendAndWait();
    EXPECT_EQ(out->calls, 1);
    EXPECT_EQ(out->status, ResponseStatus::NetworkError);
    EXPECT_FALSE(out->message.empty());
    // No answer arrived, so there are no headers to hand over.
    EXPECT_FALSE(out->headers);
    EXPECT_EQ(server->Requests("/api").size(), 4u) << "three posts";
    EXPECT_GE(out->at - start, 3.0);
    EXPECT_LT(out->at - start, 3.5);

    // With two cuts the same two waits are taken, but the last try gets through.
    cut.count = 2;
    server->AddFault(cut);
    start = platform::Time::time();
    auto third = SendAndWait();
    EXPECT_TRUE(third->ok) << "the third post succeeds";
    EXPECT_GE(third->at - start, 3.0);

    // The waits are scaled time: held while the game's clock is stopped.
    cut.count = 1;
    server->AddFault(cut);
    platform::Time::SetTimeScale(0);
    auto held = Send();
    // The condition never holds, so frames are pumped up to the limit while scaled time stands
    // still.
    testsupport::PumpFramesUntil([] { return false; }, 0.02f, 15);
    EXPECT_FALSE(held->done);
    // Once the clock runs again the one-second wait can end. The single cut is spent by then, so
    // the second post succeeds.
    platform::Time::SetTimeScale(1);
    EXPECT_TRUE(PumpFramesUntil([&] { return held->done; }));
    EXPECT_TRUE(held->ok);
}

TEST_F(ApiClientTest, TwoPostsRunAtOnceAndAThirdWaits) {
    // With a token already held, the counts below see only the three posts.
    ASSERT_TRUE(SendAndWait()->ok);
    Fault slow;
    // The delay keeps the first two posts open together for long enough to be seen in the same
    // frame.
    slow.delaySeconds = 0.3;
    slow.count = 3;
    server->AddFault(slow);
    // All three are queued before a frame is pumped, so they compete for the places from the
    // start.
    auto a = Send(), b = Send(), c = Send();
    int most = 0;
    size_t mostOnTheWire = 0;
    // The condition doubles as a probe: each time it is evaluated it notes the highest number of
    // requests the runner has in flight and of transfers the transport has active.
    ASSERT_TRUE(PumpFramesUntil([&] {
        most = std::max(most, ApiClient::runner()->inFlight());
        mostOnTheWire = std::max(mostOnTheWire, platform::WebTransport::Current()->activeCount());
        return a->done && b->done && c->done;
    }));
    EXPECT_EQ(most, 2);
    EXPECT_TRUE(a->ok && b->ok && c->ok);
    // Told by what ran at once, not by how long it took: the time a slow answer takes in frames depends on
    // the machine's load.
    EXPECT_EQ(mostOnTheWire, 2u) << "the third started only when one of the first two had ended";
    // The third can start only when a place becomes free, so its callback must come later than the
    // earlier of the first two.
    EXPECT_GT(c->at, std::min(a->at, b->at));
}

// Sockets as usual, with a note of what each transfer asked for: the server library decodes percent
// escapes in header values, so the escaped form is read where it leaves.
class RecordingTransport final : public platform::WebTransport {
public:
    uint64_t Start(platform::WebTransfer t, Done done) override {
        // Copied before the next line moves the transfer on; in the other order the note would be
        // taken from a moved-from object.
        transfers.push_back(t);
        return inner->Start(std::move(t), std::move(done));
    }
    void Cancel(uint64_t id) override { inner->Cancel(id); }
    void CancelAll() override { inner->CancelAll(); }
    void Poll() override { inner->Poll(); }
    bool WaitForActivity(int ms) override { return inner->WaitForActivity(ms); }
    size_t activeCount() const override { return inner->activeCount(); }
    // The calls are passed on to a real curl transport, so the requests still reach the server.
    std::shared_ptr<platform::WebTransport> inner = platform::MakeCurlTransport();
    // In the order of starting, so for a client without a token the token request is at 0 and the
    // post at 1.
    std::vector<platform::WebTransfer> transfers;
};

TEST_F(ApiClientTest, AHeaderValueThePlatformRefusesGoesOutUrlEscaped) {
    auto recording = std::make_shared<RecordingTransport>();
    // Installed before the first send, so the token request is recorded too and two transfers are
    // expected.
    platform::WebTransport::SetCurrent(recording);
    auto out = SendAndWait(ApiHeaders{{"X-deviceName", "Pixel\n7 Pro"}, {"X-countryCode", "DE"}});
    ASSERT_TRUE(out->ok) << out->message;
    ASSERT_EQ(recording->transfers.size(), 2u);
    // The newline is what gets the value refused, but the whole value is escaped: the newline
    // becomes %0A and the space %20.
    EXPECT_EQ(recording->transfers[1].headers.Get("X-deviceName"), "Pixel%0A7%20Pro");
    EXPECT_EQ(recording->transfers[1].headers.Get("X-countryCode"), "DE") << "the others as they are";
    EXPECT_EQ(server->Requests("/api").back().Header("X-deviceName"), "Pixel\n7 Pro") << "decoded by the server";
}

TEST_F(ApiClientTest, NoTokenAfterTheRetriesIsOauthFailedAndNoSecretReachesTheLog) {
    auto wrong = MakeClient(server->ApiUrl(), server->TokenUrl(), "not-the-secret-91b2");
    double start = platform::Time::time();
    // Sent through the client with the wrong secret, not the fixture's.
    auto out = Send(std::nullopt, {0x90}, wrong);
    ASSERT_TRUE(PumpFramesUntil([&] { return out->done; }));
    EXPECT_EQ(out->status, ResponseStatus::Unauthorized);
    EXPECT_EQ(out->message, "Oauth failed");
    // The token request has the same three tries as a post, with waits of 1 and 2 seconds, which
    // gives the 3.0 checked below.
    EXPECT_EQ(server->Requests("/oauth/token").size(), 3u);
    EXPECT_TRUE(server->Requests("/api").empty());
    EXPECT_GE(out->at - start, 3.0);
    // Also proves that the failure was logged at all; on an empty log the search below would pass
    // without checking anything.
    EXPECT_TRUE(log.HasLine("HTTP 401"));
    for (const auto& line : log.Lines()) {
        // Only the beginning of the secret is searched for, so a shortened copy of it would be
        // found as well.
        EXPECT_EQ(line.find("not-the-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find(kGuid), std::string::npos) << line;
    }
}

TEST_F(ApiClientTest, TokenAnswersThatRefuseOrDoNotParseAreLoggedWithoutTheirText) {
    // Pairs a token answer with the line it must leave in the log. All bodies but the first
    // contain a tok-secret marker, which must not be quoted in that line or any other.
    struct Case {
        std::string body;
        const char* line;
    } cases[] = {
        {R"({"error":"invalid_grant"})", "Oauth error: invalid_grant"},
        {"access_token=tok-secret-1", "the token answer is not JSON"},
        {R"(["tok-secret-2"])", "the token answer is not a JSON object"},
        {R"({"token_type":"Bearer","expires_in":"soon","access_token":"tok-secret-3","refresh_token":null})",
         "the token answer's \"expires_in\" is not a decimal number"},
        {R"({"token_type":"Bearer","expires_in":60,"refresh_token":"tok-secret-4"})",
         "the token answer has no \"access_token\""},
    };
    for (const auto& c : cases) {
        // Without this, a line left by an earlier row could satisfy the check.
        log.Clear();
        Fault f;
        f.path = "/oauth/token";
        // The server sends the body given here in place of its own token answer.
        f.handle = false;
        f.body = platform::Bytes(c.body.begin(), c.body.end());
        // Covers all three tries. With fewer, a later try would get a real token and the request
        // would succeed.
        f.count = 3;
        server->AddFault(f);
        auto out = SendAndWait();
        EXPECT_EQ(out->message, "Oauth failed") << c.body;
        EXPECT_TRUE(log.HasLine(c.line)) << c.body;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;
    }
}

TEST_F(ApiClientTest, HttpToAHostOffLoopbackIsRefusedUnsent) {
    auto scripted = std::make_shared<platform::ScriptedTransport>();
    platform::WebTransport::SetCurrent(scripted);
    // Each row has one plain http address and one https address, so either of the two is enough to
    // refuse the request.
    for (auto [api, token] : {std::pair{"http://api.example.com/api", "https://api.example.com/oauth/token"},
                              std::pair{"https://api.example.com/api", "http://api.example.com/oauth/token"}}) {
        auto insecure = MakeClient(api, token, kSecret);
        auto out = Send(std::nullopt, {0x90}, insecure);
        // The failure is not reported from inside SendRequest, so a caller can finish its own
        // setup before a callback runs.
        EXPECT_FALSE(out->done) << "answered from a later frame";
        ASSERT_TRUE(PumpFramesUntil([&] { return out->done; }));
        EXPECT_EQ(out->status, ResponseStatus::NetworkError);
        EXPECT_EQ(out->message, "The server address must use https");
    }
    // Holds for both rows together: not even the token request was handed to the transport.
    EXPECT_TRUE(scripted->transfers().empty());
}

}  // namespace

namespace {

// Runs without the fixture, because the server needs a certificate and key that are made first. It
// therefore does the same resets by hand at both ends.
TEST(ApiClientTlsTest, AnHttpsServerIsTrustedWithItsCaFileAndRefusedWithout) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    platform::WebRequest::ResetDefaults();
    ApiClient::ResetRunnerForTests();
    testsupport::TempDir dir;
    std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
    // Makes a self-signed certificate for the loopback address, valid for one day. The address is
    // listed as an IP subject alternative name, since a client that connects by number checks it
    // there.
    ASSERT_EQ(testsupport::Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                                "-addext", "subjectAltName=IP:127.0.0.1"})
                  .exitCode,
              0);
    StoryServer::Options o;
    o.clientSecret = kSecret;
    o.certFile = cert;
    o.keyFile = key;
    StoryServer server(o);
    server.Start();
    // If the server spoke plain http, the refusal expected below would prove nothing about trust.
    ASSERT_EQ(server.ApiUrl().rfind("https://", 0), 0u);
    // Builds a new client for each call, so no token or failure carries over from the first run to
    // the second. The callbacks write to a local by reference, so the pump has to see the request
    // end before the lambda returns.
    auto run = [&] {
        auto client = std::make_shared<ApiClient>("p", server.ApiUrl(), server.TokenUrl(), "2", kSecret, "u", kGuid, 1);
        std::optional<ResponseStatus> status;
        client->SendRequest(
            std::nullopt, {0x90}, [&](const platform::Bytes&, const platform::WebHeaders&) { status = ResponseStatus::Ok; },
            [&](ResponseStatus s, const std::string&, const std::optional<platform::WebHeaders>&) { status = s; });
        EXPECT_TRUE(PumpFramesUntil([&] { return status.has_value(); }));
        return status;
    };
    // The failed handshake happens on the token request, so it surfaces as a missing token and not
    // as a network error.
    EXPECT_EQ(run(), ResponseStatus::Unauthorized) << "no token without trusting the server";
    EXPECT_TRUE(server.Requests().empty()) << "nothing reached it";
    // Takes effect for requests made from here on; the runner is not reset between the two runs.
    platform::WebRequest::SetDefaultCaFile(cert);
    EXPECT_EQ(run(), ResponseStatus::Ok);
    platform::WebTransport::SetCurrent(nullptr);
    server.Stop();
    platform::WebRequest::ResetDefaults();
    ApiClient::ResetRunnerForTests();
    platform::World::Reset();
    platform::Log::SetQuiet(false);
}

}  // namespace

namespace {

// A server that answers with a redirect to a second host, which counts what reaches it.
class ApiRedirectTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        ApiClient::ResetRunnerForTests();
        // Runs on the server's thread, hence the lock. It answers with a usable token, so a client
        // that did follow the redirect would carry on with it and not fail for some other reason.
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            reachedOther.push_back(req.method + " " + req.path + " " + req.body);
            res.set_content(R"({"token_type":"Bearer","expires_in":3600,"access_token":"stolen","refresh_token":null})", "application/json");
        };
        // Both methods are caught because following a 301, 302 or 303 can turn a POST into a GET.
        other.server().Post(".*", record);
        other.server().Get(".*", record);
        // A second loopback address makes this a different host, not merely another port.
        other.Start("127.0.0.2");
        // The path says what to answer: /redirect/307/oauth/token gives status 307 and a Location
        // of /oauth/token on the other server.
        first.server().Post("/redirect/(\\d+)/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_header("Location", other.Url("/" + std::string(req.matches[2])));
        });
        // Gives out a token directly, so the API request test gets as far as its redirected post.
        first.server().Post("/oauth/token", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"token_type":"Bearer","expires_in":3600,"access_token":"tok","refresh_token":null})", "application/json");
        });
        first.Start();
    }
    void TearDown() override {
        platform::WebTransport::SetCurrent(nullptr);
        // The handlers use the mutex and the list through this. Both are declared after the
        // servers and so destroyed before them, which is why the servers have to stop here.
        first.Stop();
        other.Stop();
        ApiClient::ResetRunnerForTests();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }
    std::optional<ResponseStatus> Run(const std::string& api, const std::string& token) {
        auto client = std::make_shared<ApiClient>("p", api, token, "2", kSecret, "user-1", kGuid, 1);
        std::optional<ResponseStatus> status;
        client->SendRequest(
            std::nullopt, {0x90}, [&](const platform::Bytes&, const platform::WebHeaders&) { status = ResponseStatus::Ok; },
            [&](ResponseStatus s, const std::string&, const std::optional<platform::WebHeaders>&) { status = s; });
        EXPECT_TRUE(PumpFramesUntil([&] { return status.has_value(); }, 0.05f));
        return status;
    }
    // Returns a copy made under the lock, so the caller can read it while the server thread goes
    // on.
    std::vector<std::string> Reached() {
        std::lock_guard lock(mutex);
        return reachedOther;
    }

    platform::LogCapture log;
    testsupport::LoopbackHttp first, other;
    std::mutex mutex;
    std::vector<std::string> reachedOther;
};

TEST_F(ApiRedirectTest, TheTokenRequestFollowsNoRedirectSoItsFormNeverReachesTheOtherHost) {
    // The other server's list is not cleared between rows, so it must stay empty over all five
    // statuses.
    for (int status : {301, 302, 303, 307, 308}) {
        log.Clear();
        auto outcome = Run(first.Url("/api"), first.Url("/redirect/" + std::to_string(status) + "/oauth/token"));
        EXPECT_EQ(outcome, ResponseStatus::Unauthorized) << status;
        EXPECT_TRUE(Reached().empty()) << status << ": " << (Reached().empty() ? "" : Reached()[0]);
        // Built from the bare server addresses, without the path or any part of the form.
        std::string expected = "Refused a redirect (HTTP " + std::to_string(status) + ") from " +
                               first.Url("") + " to " + other.Url("") + ": this request follows no redirect";
        EXPECT_TRUE(log.HasLine(expected)) << status << ": " << expected;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
}

TEST_F(ApiRedirectTest, AnApiRequestFollowsNoRedirectEither) {
    for (int status : {302, 307, 308}) {
        auto outcome = Run(first.Url("/redirect/" + std::to_string(status) + "/api"), first.Url("/oauth/token"));
        // The token was obtained here, so the refused redirect counts as a network error and not
        // as a failed authorization.
        EXPECT_EQ(outcome, ResponseStatus::NetworkError) << status;
        EXPECT_TRUE(Reached().empty()) << status << ": the bearer token stays with its server";
    }
}

}  // namespace
