/*
 * Drives ApiService against a local story server over sockets and checks header filling, the
 * routing of status answers, error reports, undecodable answers, analytics riding on other
 * requests, and what reaches the log. A test queues a Fault on the server before the send it
 * should spoil, sends through Send, Status or Login, and pumps frames until a callback or handler
 * has run. It then reads the Outcome, the requests the server recorded, the writer's remaining
 * events and the captured log lines.
 */
#include "net/ApiService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "StoryServer.h"
#include "net/AnalyticsWriter.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/services/AppSdks.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransport.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"
#include "wire/records/AppApi.h"
#include "wire/records/PurchaseReceiptApi.h"
#include "wire/records/UserStatusApi.h"

namespace {

using player::ApiHeaders;
using player::ApiService;
using storyserver::Fault;
using storyserver::StoryServer;
using testsupport::PumpFramesUntil;

constexpr const char* kSecret = "5ecret-f0r-the-client-2b9d";
constexpr const char* kGuid = "6a1f0c2d9e8b47f3a5c4d3e2f1a0b9c8";

// Two lowercase digits a byte, high half first, so 0xC0 becomes "c0" and no bytes give an empty
// string. Python's bytes.fromhex reads this back.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += d[b >> 4];
        out += d[b & 15];
    }
    return out;
}

// python3-msgpack's reading of the bytes against a JSON text.
std::string PeerCompare(const std::vector<uint8_t>& packed, const std::string& json) {
    auto script = testsupport::SourceDir() / "tests" / "net" / "msgpack_json_peer.py";
    // The hex text has no line break, so the first one in the input divides it from the JSON. The
    // verdict is the first line of the script's output.
    auto r = testsupport::Run({testsupport::kPython, script.string()}, Hex(packed) + "\n" + json);
    EXPECT_EQ(r.exitCode, 0);
    return r.out.substr(0, r.out.find('\n'));
}

// Shared by the sender and both callbacks, so a callback that comes after the test stopped waiting
// still has somewhere to write. calls is kept beside done to show a callback that ran twice.
struct Outcome {
    bool done = false;
    int calls = 0;
    std::string failure;
    std::shared_ptr<player::Record> response;
};

class ApiServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        platform::ResetAppSdks();
        platform::Paths::SetPersistentDataPath(dir.path().string());
        player::ApiClient::ResetRunnerForTests();
        StoryServer::Options o;
        o.clientSecret = kSecret;
        server = std::make_unique<StoryServer>(o);
        server->Start();
        writer = std::make_shared<player::AnalyticsWriter>("com.example.story", player::AnalyticsWriter::Keys{});
        MakeService(writer);
    }
    void TearDown() override {
        api.reset();
        platform::WebTransport::SetCurrent(nullptr);
        server->Stop();
        writer.reset();
        ApiService::ResetClientForTests();
        player::ApiClient::ResetRunnerForTests();
        platform::World::Reset();
        platform::Paths::Reset();
        platform::Log::SetQuiet(false);
    }
    void MakeService(std::shared_ptr<player::AnalyticsSource> analytics) {
        player::ServerSettings s{"com.example.story", server->ApiUrl(), server->TokenUrl(), "2", kSecret,
                                 "reader-1", kGuid};
        // Kind 0 gives app type 1, the value the header test expects for X-appType. The fixture
        // keeps its own pointer to the writer, so tests can queue events and watch them leave.
        api = std::make_shared<ApiService>(s, "2.4.1", std::move(analytics), 0);
    }
    template <class TRequest, class TResponse>
    std::shared_ptr<Outcome> Send(std::shared_ptr<TRequest> request, ApiHeaders headers = {}) {
        // Headers may be left out. A login sent that way can still carry analytics, as
        // OneBatchAtATimeAndTheServerCanSwitchAnalyticsOff relies on. This just sends; the caller
        // pumps frames until done.
        auto out = std::make_shared<Outcome>();
        api->SendRequest<TRequest, TResponse>(
            std::move(headers), std::move(request),
            [out](std::shared_ptr<TResponse> r) {
                out->done = true;
                ++out->calls;
                out->response = r;
            },
            [out](const std::string& m) {
                out->done = true;
                ++out->calls;
                out->failure = m;
            });
        return out;
    }
    // until replaces the wait for the callback where none will come, as when a maintenance handler
    // takes the answer. The Outcome is returned even if the wait runs out.
    std::shared_ptr<Outcome> Status(const std::function<bool()>& until = {}) {
        auto out = Send<player::UserStatusRequest, player::UserStatusResponse>(
            std::make_shared<player::UserStatusRequest>(), api->FillHeaders({"X-adid", "X-analytics"}));
        EXPECT_TRUE(PumpFramesUntil(until ? until : [&] { return out->done; }));
        return out;
    }
    // The analytics tests lean on one difference from Status: the answer to a login acknowledges
    // the batch it carried, and the answer to a status request does not.
    std::shared_ptr<Outcome> Login() {
        auto request = std::make_shared<player::LoginRequest>();
        request->SetAccountId("reader-1");
        request->SetPackageName("com.example.story");
        auto out = Send<player::LoginRequest, player::LoginResponse>(request, api->FillHeaders({"X-adid", "X-analytics"}));
        EXPECT_TRUE(PumpFramesUntil([&] { return out->done; }));
        return out;
    }
    static void Frames(double seconds) { testsupport::PumpFramesFor(seconds, 0.05f); }

    testsupport::TempDir dir;
    platform::LogCapture log;
    std::unique_ptr<StoryServer> server;
    std::shared_ptr<player::AnalyticsWriter> writer;
    std::shared_ptr<ApiService> api;
};

// Thirteen names go in and ten entries come out. X-deviceName has no value, so it stays in as an
// empty string and logs an error; X-unknown logs the same error but gets no entry; X-adid and
// X-analytics are left out in silence.
TEST_F(ApiServiceTest, FillHeadersGivesTheVocabularysValuesAndLogsWhatIsMissing) {
    auto headers = api->FillHeaders({"X-versionCheck", "X-appVersion", "X-osType", "X-countryCode", "X-deviceName",
                                     "X-referrer", "X-appType", "X-packagename", "X-ignoreError", "X-report",
                                     "X-adid", "X-analytics", "X-unknown"},
                                    std::nullopt, "com.example.story", std::nullopt, "DE");
    EXPECT_EQ(headers, (ApiHeaders{{"X-versionCheck", "1"},
                                   {"X-appVersion", "2.4.1"},
                                   {"X-osType", "2"},
                                   {"X-countryCode", "DE"},
                                   {"X-deviceName", ""},
                                   {"X-referrer", ""},
                                   {"X-appType", "1"},
                                   {"X-packagename", "com.example.story"},
                                   {"X-ignoreError", "1"},
                                   {"X-report", "1"}}));
    EXPECT_EQ(log.Lines(platform::LogLevel::Error),
              (std::vector<std::string>{"Header X-deviceName was not set while was required",
                                        "Header X-unknown was not set while was required"}));
    // The app type is the kind plus one while the kind is in range: 0 gives 1 and 2 gives 3. Kind
    // 3 gives 0 rather than 4, and -1 gives 0 too.
    for (auto [kind, type] : {std::pair{0, 1}, std::pair{2, 3}, std::pair{3, 0}, std::pair{-1, 0}}) {
        player::ServerSettings s{"p", server->ApiUrl(), server->TokenUrl(), "2", kSecret, "u", "p"};
        EXPECT_EQ(ApiService(s, "1", nullptr, kind).appType(), type) << kind;
    }
}

TEST_F(ApiServiceTest, MaintenanceAndUpdateGoToTheirHandlersInsteadOfTheCaller) {
    std::vector<std::string> journal;
    api->SetOnMaintenance([&](int32_t till, std::optional<std::string> en, std::optional<std::string> ru) {
        journal.push_back("maintenance " + std::to_string(till) + " " + en.value_or("-") + " " + ru.value_or("-"));
    });
    api->SetOnForceUpgrade([&] { journal.push_back("update"); });
    struct Case {
        const char* xStatus;
        std::vector<std::pair<std::string, std::string>> headers;
        const char* expected;
    } cases[] = {
        {"100", {{"X-MaintenanceTill", "1700000000"}, {"X-MaintenanceFb", "https://fb"}, {"X-MaintenanceVk", "https://vk"}},
         "maintenance 1700000000 https://fb https://vk"},
        {"100", {{"X-MaintenanceTill", "1700000000"}}, "maintenance 1700000000 - -"},
        {"100", {}, "maintenance 0 - -"},
        {"100", {{"X-MaintenanceTill", "soon"}, {"X-MaintenanceFb", "https://fb"}}, "maintenance 0 - -"},
        {"3", {}, "update"},
    };
    // The case with "soon" is the strict one: a till time that is no number gives 0 and also drops
    // the link that came with it, so the handler sees "0 - -" although X-MaintenanceFb was sent.
    for (const auto& c : cases) {
        Fault f;
        f.xStatus = c.xStatus;
        f.headers = c.headers;
        server->AddFault(f);
        // The wait looks for a new journal entry, since these answers don't reach the caller's
        // callbacks. The extra frames after it give a stray callback time to arrive before done is
        // tested.
        size_t before = journal.size();
        auto out = Status([&] { return journal.size() > before; });
        Frames(0.2);
        EXPECT_FALSE(out->done) << c.expected << ": the caller hears nothing";
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), c.expected);
    }
    api->SetOnMaintenance(nullptr);
    Fault f;
    f.xStatus = "100";
    server->AddFault(f);
    auto out = Status();
    EXPECT_EQ(out->failure, "X_RESPONSE_STATUS: Maintenance") << "without a handler, the caller";
}

TEST_F(ApiServiceTest, AServerErrorIsReportedOnceAsJsonAndAFailingReportIsNotReported) {
    auto request = std::make_shared<player::LoginRequest>();
    request->SetAccountId("reader-1");
    // The quotes and the line break have to survive JSON escaping in the report; PeerCompare
    // checks that they do.
    request->SetPackageName("com.example.story \"quoted\"\n");
    Fault f;
    // Tied to the login command, so the report that follows, 011004, is answered normally.
    f.command = "010001";
    f.xStatus = "2";
    server->AddFault(f);
    auto out = Send<player::LoginRequest, player::LoginResponse>(request, api->FillHeaders({"X-adid", "X-analytics"}));
    ASSERT_TRUE(PumpFramesUntil([&] { return out->done; }));
    EXPECT_EQ(out->failure, "X_RESPONSE_STATUS: ServerError");
    ASSERT_TRUE(PumpFramesUntil([&] { return server->Reports().size() == 1; }));
    auto failed = server->Requests("/api")[0];
    auto report = server->Reports()[0];
    EXPECT_EQ(report.code, "011004");
    EXPECT_EQ(report.fields["response"], "X_RESPONSE_STATUS: ServerError");
    EXPECT_EQ(PeerCompare(failed.body, report.fields["request"]), "equal");
    auto sent = server->Requests("/api")[1];
    EXPECT_EQ(sent.commands, std::vector<std::string>{"011004"});
    EXPECT_EQ(sent.Header("X-report"), "1");
    EXPECT_EQ(sent.Header("X-ignoreError"), "1");
    EXPECT_FALSE(sent.Header("X-analytics"));
    EXPECT_TRUE(log.HasLine("Request error: X_RESPONSE_STATUS: ServerError\nwith request:\n" + report.fields["request"]));

    // The report itself fails on the server: nothing more.
    Fault both;
    // No command is set, so the two faults take the next two requests: the status call and then
    // its report.
    both.xStatus = "2";
    both.count = 2;
    server->AddFault(both);
    auto again = Status();
    EXPECT_EQ(again->failure, "X_RESPONSE_STATUS: ServerError");
    // A second of frames gives a further request time to show itself. With the login and its
    // report from before, 2 + 2 makes the 4 requests expected.
    Frames(1);
    EXPECT_EQ(server->Requests("/api").size(), 4u) << "the status call and its one report";
    EXPECT_EQ(server->Requests("/api")[3].commands, std::vector<std::string>{"011004"});
}

TEST_F(ApiServiceTest, AnswersThatDoNotDecodeFailWithTheDecodersMessage) {
    Fault garbage;
    garbage.garbage = true;
    server->AddFault(garbage);
    auto out = Status();
    EXPECT_EQ(out->calls, 1);
    EXPECT_EQ(out->failure.rfind("Error: unable to decode server response: ", 0), 0u) << out->failure;
    EXPECT_GT(out->failure.size(), std::string("Error: unable to decode server response: ").size());

    Fault nil;
    // 0xC0 is MessagePack's nil. It decodes without an error, so the text after the prefix is
    // empty, but it still counts as a failure.
    nil.body = platform::Bytes{0xC0};
    server->AddFault(nil);
    EXPECT_EQ(Status()->failure, "Error: unable to decode server response: ") << "nil is no answer";

    // A call without an answer type never decodes its body.
    server->AddFault(garbage);
    bool reported = false;
    api->ReportError("{}", "failure", [&] { reported = true; });
    ASSERT_TRUE(PumpFramesUntil([&] { return reported; }));
}

TEST_F(ApiServiceTest, AnalyticsRideOnTheNextCarrierRequestAndLeaveWhenAcknowledged) {
    writer->reportMetric("choice", {"c1"});
    writer->reportReview(5);
    // Taken now, because the login's acknowledgement empties the writer before the comparison.
    std::string expected = writer->getJson();

    auto status = Status();  // the status request can carry, its answer acknowledges nothing
    ASSERT_TRUE(status->response);
    auto first = server->Requests("/api").back();
    EXPECT_EQ(first.Header("X-analytics"), "1");
    EXPECT_EQ(first.commands, (std::vector<std::string>{"050001", "011002"}));
    EXPECT_EQ(writer->records().size(), 2u);
    // Being in flight and being acknowledged are separate: the answer ends the flight, yet the two
    // records stay and may be sent again.
    EXPECT_FALSE(api->analyticsInFlight());

    auto login = Login();
    ASSERT_TRUE(login->response) << login->failure;
    // The batch has left twice by now, with the status request and with the login, yet the server
    // holds two events and not four.
    EXPECT_EQ(server->GetUser("reader-1")->analytics.size(), 2u);
    // The batch as it left, read by python3-msgpack and Python's json: every event we queued, as we wrote it.
    auto carrier = server->Requests("/api").back();
    // There must be exactly one upload, found by its id 011002. Its json field is itself a text,
    // so both sides are parsed before comparing, and spacing or key order don't matter.
    auto check = testsupport::Run(
        {testsupport::kPython, "-c",
         "import json,sys,msgpack\n"
         "hexed,expected=sys.stdin.read().split('\\n',1)\n"
         "request=msgpack.unpackb(bytes.fromhex(hexed),raw=False)\n"
         "upload=[c for c in request if isinstance(c,dict) and c.get('id')=='011002']\n"
         "print(len(upload)==1 and json.loads(upload[0]['json'])==json.loads(expected))"},
        Hex(carrier.body) + "\n" + expected);
    EXPECT_EQ(check.out.substr(0, 4), "True") << expected;
    EXPECT_TRUE(writer->records().empty()) << "acknowledged by the login answer";
    EXPECT_FALSE(api->analyticsInFlight());
    // The file write is put off, so it is still due here; 1.1 seconds of frames carry it past the
    // one-second delay.
    EXPECT_TRUE(writer->writePending());
    Frames(1.1);
    EXPECT_FALSE(writer->writePending()) << "anl.dat written a second later";

    auto plain = Status();
    EXPECT_FALSE(server->Requests("/api").back().Header("X-analytics")) << "nothing pending, nothing carried";
}

TEST_F(ApiServiceTest, AFailedCarrierRequestLeavesTheEventsToRideAgain) {
    writer->reportReview(3);
    // Up to three answers in a row are cut, and however many attempts that takes, the caller must
    // hear of it once.
    Fault cut;
    cut.cutAfter = 0;
    cut.count = 3;
    server->AddFault(cut);
    EXPECT_EQ(Login()->calls, 1);
    EXPECT_FALSE(api->analyticsInFlight());
    // The failure must do two things: end the flight, or no later request could carry, and keep
    // the event, or it would be lost.
    EXPECT_EQ(writer->records().size(), 1u);
    auto login = Login();
    ASSERT_TRUE(login->response);
    EXPECT_EQ(server->Requests("/api").back().Header("X-analytics"), "1");
    EXPECT_TRUE(writer->records().empty());
}

TEST_F(ApiServiceTest, OneBatchAtATimeAndTheServerCanSwitchAnalyticsOff) {
    writer->reportReview(1);
    Fault slow;
    // The delay holds the first login open while the second is sent, so the second finds the batch
    // in flight.
    slow.delaySeconds = 0.2;
    server->AddFault(slow);
    auto a = Send<player::LoginRequest, player::LoginResponse>(std::make_shared<player::LoginRequest>());
    EXPECT_TRUE(api->analyticsInFlight());
    auto b = Send<player::LoginRequest, player::LoginResponse>(std::make_shared<player::LoginRequest>());
    ASSERT_TRUE(PumpFramesUntil([&] { return a->done && b->done; }));
    int carried = 0;
    for (const auto& r : server->Requests("/api")) carried += r.Header("X-analytics").has_value();
    EXPECT_EQ(carried, 1);

    server->SetAnalyticsEnabled(false);
    writer->reportReview(2);
    // The switch travels on an answer, so one more request has to go out before the writer is
    // disabled.
    auto off = Status();
    EXPECT_FALSE(writer->enabled()) << "\"X-analytics: 0\" switches the writer off";
    writer->reportReview(4);
    EXPECT_FALSE(writer->hasData());
    Status();
    EXPECT_FALSE(server->Requests("/api").back().Header("X-analytics"));
}

TEST_F(ApiServiceTest, ACarrierAnsweredWithoutABodyStillEndsItsBatchsFlight) {
    writer->reportReview(4);
    bool done = false;
    // The form without a response type, whose success callback takes no argument. No answer object
    // is handed over, so ending the flight cannot depend on one.
    api->SendRequest<player::UserStatusRequest>(api->FillHeaders({"X-adid", "X-analytics"}),
                                                std::make_shared<player::UserStatusRequest>(), [&] { done = true; },
                                                [&](const std::string&) { done = true; });
    EXPECT_TRUE(api->analyticsInFlight());
    ASSERT_TRUE(PumpFramesUntil([&] { return done; }));
    EXPECT_EQ(server->Requests("/api").back().Header("X-analytics"), "1");
    EXPECT_FALSE(api->analyticsInFlight()) << "the next request may carry the batch again";
    EXPECT_EQ(writer->records().size(), 1u) << "nothing was acknowledged";
    Status();
    EXPECT_EQ(server->Requests("/api").back().Header("X-analytics"), "1");
}

TEST_F(ApiServiceTest, ASessionLeavesNoSecretInTheLog) {
    platform::LogCapture session;
    writer->reportReview(2);
    ASSERT_TRUE(Login()->response);
    ASSERT_TRUE(Status()->response);
    Fault refused;
    refused.xStatus = "4";
    server->AddFault(refused);
    EXPECT_EQ(Status()->failure, "X_RESPONSE_STATUS: Unauthorized");
    ASSERT_TRUE(Status()->response) << "a new token";

    const std::string receipt = "RECEIPT-a8f3-store-proof";
    auto purchase = std::make_shared<player::PurchaseReceiptRequest>();
    purchase->SetReceipt(receipt);
    purchase->SetCurrencyCode("EUR");
    Fault failed;
    failed.command = "060006";
    failed.xStatus = "2";
    server->AddFault(failed);
    auto out = Send<player::PurchaseReceiptRequest, player::PurchaseReceiptResult>(purchase);
    ASSERT_TRUE(PumpFramesUntil([&] { return out->done && server->Reports().size() == 1; }));
    EXPECT_EQ(server->Reports()[0].fields["request"].find(receipt) != std::string::npos, true)
        << "the report to the server is whole";

    std::vector<std::string> secrets = {kSecret, kGuid, receipt};
    // The first seven characters, the length of "Bearer ", are cut off so that the token itself is
    // searched for.
    for (const auto& r : server->Requests("/api"))
        if (auto a = r.Header("Authorization")) secrets.push_back(a->substr(7));
    // Three fixed strings and at least two Authorization values. Without this the search could
    // pass for want of tokens to look for.
    ASSERT_GE(secrets.size(), 5u);
    bool sawReport = false;
    for (const auto& line : session.Lines()) {
        for (const auto& s : secrets) EXPECT_EQ(line.find(s), std::string::npos) << line;
        if (line.rfind("Request error:", 0) == 0) {
            sawReport = true;
            EXPECT_NE(line.find("\"receipt\":\"<redacted>\""), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(sawReport);
}

// The key decides, not the type of its value: a text, null, an array and a nested object are each
// replaced whole by the same string, and what follows the value stays as it was.
TEST(RedactedRequestTextTest, ReceiptsAndTransactionIdsAreHiddenWhereverTheyStand) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {R"([{"id":"060006","receipt":"abc","currency_code":"EUR"},null])",
         R"([{"id":"060006","receipt":"<redacted>","currency_code":"EUR"},null])"},
        {R"([{"id":"060008","transaction_ids":["t1","t\"2"]}])", R"([{"id":"060008","transaction_ids":"<redacted>"}])"},
        {R"([{"receipt":null,"x":"\"receipt\":keep"}])", R"([{"receipt":"<redacted>","x":"\"receipt\":keep"}])"},
        {R"({"a":{"receipt":{"deep":[1,{"b":2}]}},"c":3})", R"({"a":{"receipt":"<redacted>"},"c":3})"},
        {R"(["receipt"])", R"(["receipt"])"},
    };
    // Two places must keep the word "receipt" untouched: as an array element it is no key, and
    // inside a quoted string it is just text. The escaped quote in the second transaction id must
    // not end the value early, or part of it would stay visible.
    for (const auto& c : cases) EXPECT_EQ(player::RedactedRequestText(c.in), c.out) << c.in;
}

}  // namespace
