// Every server operation sent once through ApiService to the story server, over sockets: the body the
// server received must be its row builder's bytes, and the headers that left must be FillHeaders' values
// for the row's header list (plus the client's own three).

#include <gtest/gtest.h>

#include <set>

#include "StoryServer.h"
#include "net/ApiService.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransport.h"
#include "support/WebPump.h"

namespace {

using namespace player;
using storyserver::StoryServer;

constexpr const char* kSecret = "operations-secret";

// The curl transport with a note of every transfer, so headers are read as they left (empty ones too,
// which the server library does not show).
class RecordingTransport final : public platform::WebTransport {
public:
    uint64_t Start(platform::WebTransfer t, Done done) override {
        // The copy is taken before the move, because t may no longer hold its data once it has
        // gone to the inner transport. The note therefore exists even if the transfer later fails.
        transfers.push_back(t);
        return inner->Start(std::move(t), std::move(done));
    }
    void Cancel(uint64_t id) override { inner->Cancel(id); }
    void CancelAll() override { inner->CancelAll(); }
    void Poll() override { inner->Poll(); }
    bool WaitForActivity(int ms) override { return inner->WaitForActivity(ms); }
    size_t activeCount() const override { return inner->activeCount(); }
    std::shared_ptr<platform::WebTransport> inner = platform::MakeCurlTransport();
    // In order of starting, and not cleared during a test. It holds whatever goes through the
    // transport, not just operations, which is why Check tests the URL of the last entry. A later
    // Start may move the elements, so don't keep a reference across a send.
    std::vector<platform::WebTransfer> transfers;
};

class ApiOperationsSendTest : public ::testing::Test {
protected:
    // The server is started before its URLs are read for the settings, and the recording transport
    // is made current before the service is built and the first request goes out.
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::WebRequest::ResetDefaults();
        ApiClient::ResetRunnerForTests();
        StoryServer::Options o;
        o.clientSecret = kSecret;
        server = std::make_unique<StoryServer>(o);
        server->Start();
        transport = std::make_shared<RecordingTransport>();
        platform::WebTransport::SetCurrent(transport);
        ServerSettings s{"com.example.story", server->ApiUrl(), server->TokenUrl(), "2", kSecret, "ops", "pw"};
        // There is no analytics source, so no upload joins a request and its body can be compared
        // with the encoding of one row. With a source, as in ApiService_test.cpp, a request may
        // carry a second command.
        api = std::make_shared<ApiService>(s, "3.1.0", nullptr, 1);
    }
    void TearDown() override {
        // The service goes first, while the transport and the server it talks to are still there;
        // then the current transport is cleared and the server stopped. The static resets undo
        // state that outlives the fixture and would reach the next test.
        api.reset();
        platform::WebTransport::SetCurrent(nullptr);
        server->Stop();
        ApiService::ResetClientForTests();
        ApiClient::ResetRunnerForTests();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }

    // Sends through `call`, then checks what left and what arrived against the row.
    template <class P, class Rq, class Rs, class Call>
    void Check(const ApiOperation<P, Rq, Rs>& op, const P& params, Call call) {
        // Many operations pass through these same lines, so the row's name in the trace is what
        // tells which one failed.
        SCOPED_TRACE(std::string(op.name));
        bool done = false;
        std::string failure;
        call(params, done, failure);
        // A fatal assertion returns from Check and not from the test that called it. The remaining
        // operations still run, and this row's name stays out of sentNames, so the set comparison
        // at the end fails too.
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done; }));
        EXPECT_EQ(failure, "");
        ASSERT_FALSE(transport->transfers.empty());
        // The last transfer started is taken as this operation's, since the test sends nothing
        // else meanwhile. The URL comparison catches a different kind of transfer, such as one to
        // the token URL.
        const auto& sent = transport->transfers.back();
        ASSERT_EQ(sent.url, server->ApiUrl());
        // The expected bytes are made afresh from the row and the params. They are then compared
        // at both ends: as handed to the transport and as read by the server.
        auto expectedBody = ApiService::EncodeRequest(op.Build(params));
        EXPECT_EQ(sent.body, expectedBody);
        EXPECT_EQ(server->Requests("/api").back().body, expectedBody) << "what the server received";

        // The service fills the header list a second time from the row's own list and arguments,
        // so a send that used another list or mixed up its arguments shows here.
        ApiHeaders expected = api->FillHeaders(op.headers, op.HeaderArgs(params));
        // Whole maps are compared, so a header too many fails just as a missing one does, and a
        // header sent empty still needs its entry.
        ApiHeaders left;
        for (const auto& [name, value] : sent.headers.entries())
            if (name != "Content-Type" && name != "Accept" && name != "Authorization") left[name] = value;
        EXPECT_EQ(left, expected);
        EXPECT_EQ(sent.headers.Get("Content-Type"), "application/x-msgpack");
        sentNames.insert(std::string(op.name));
    }

    std::unique_ptr<StoryServer> server;
    std::shared_ptr<RecordingTransport> transport;
    std::shared_ptr<ApiService> api;
    std::set<std::string> sentNames;
};

// The callbacks every call gets.
#define TYPED(Method)                                                                           \
    [this](const auto& p, bool& done, std::string& failure) {                                  \
        api->Method(                                                                            \
            p, [&done](auto r) { done = r != nullptr; }, [&](const std::string& m) { done = true; failure = m; }); \
    }
// These rows have no input, so the params are dropped here; Check still uses them to build the
// expected row. As in TYPED, a null answer leaves done false, so the wait runs out and the check
// fails.
#define TYPED_NO_PARAMS(Method)                                                                 \
    [this](const auto&, bool& done, std::string& failure) {                                    \
        api->Method([&done](auto r) { done = r != nullptr; },                                   \
                    [&](const std::string& m) { done = true; failure = m; });                   \
    }
#define BODILESS(Method)                                                                        \
    [this](const auto& p, bool& done, std::string& failure) {                                  \
        api->Method(p, [&done] { done = true; }, [&](const std::string& m) { done = true; failure = m; }); \
    }

TEST_F(ApiOperationsSendTest, EveryOperationSendsItsBuildersBytesWithItsHeaders) {
    ProgressPoint point{12, 3, 3, 5, 41, 1, R"({"vars":{"a":1}})"};
    LoginParams login{"ops", "com.example.story", std::nullopt, "7", "Pixel 7", "DE", 7};  // app type: the service's

    // SendLogin puts in the app type itself, so the params it gets and the params that describe
    // the expected row differ in that one field. The lambda therefore ignores what Check passes
    // and sends the original login.
    auto loginExpected = login;
    loginExpected.app_type = api->appType();
    Check(ApiOperations::Login(), loginExpected, [&](const LoginParams&, bool& done, std::string& failure) {
        api->SendLogin(login, [&done](auto r) { done = r != nullptr; },
                       [&](const std::string& m) { done = true; failure = m; });
    });
    Check(ApiOperations::AppUrl(), AppUrlParams{"com.example.story"}, TYPED(SendAppUrl));
    Check(ApiOperations::StoryReport(), StoryReportParams{12, 3, 5, "typo in chapter 5", ApiCountMap{}},
          TYPED(SendStoryReport));
    Check(ApiOperations::RequestErrorReport(), ErrorReportParams{"[]", "X_RESPONSE_STATUS: ServerError"},
          BODILESS(SendRequestErrorReport));
    Check(ApiOperations::ConditionReport(), ConditionReportParams{"cond", "Error", "at main"},
          BODILESS(SendConditionReport));
    Check(ApiOperations::SaveProgress(), SaveProgressParams{point, "Ana", 0.5f, 0.75f}, TYPED(SendSaveProgress));
    Check(ApiOperations::Command012001(), NoApiParams{}, TYPED_NO_PARAMS(SendCommand012001));
    Check(ApiOperations::Call012002(), NoApiParams{}, TYPED_NO_PARAMS(SendCall012002));
    Check(ApiOperations::Asset(), AssetParams{4, 2}, TYPED(SendAsset));
    Check(ApiOperations::StringList(), NoApiParams{}, TYPED_NO_PARAMS(SendStringList));
    Check(ApiOperations::JackpotStart(), NoApiParams{}, TYPED_NO_PARAMS(SendJackpotStart));
    Check(ApiOperations::MinigameAdBonus(), NoApiParams{}, TYPED_NO_PARAMS(SendMinigameAdBonus));
    Check(ApiOperations::DramaInfo(), DramaParams{12}, TYPED(SendDramaInfo));
    Check(ApiOperations::ResourceList(),
          ResourceListParams{12, "com.example.story", std::vector<ApiText>{"h1", "h2"}}, TYPED(SendResourceList));
    Check(ApiOperations::DramaKeyword(), DramaKeywordParams{"sea"}, TYPED(SendDramaKeyword));
    Check(ApiOperations::ManifestList(), ManifestListParams{12, 3}, TYPED(SendManifestList));
    Check(ApiOperations::UserStatus(), NoApiParams{}, TYPED_NO_PARAMS(SendUserStatus));
    Check(ApiOperations::GameProgress(), ChapterParams{12, 3, 5, 1}, TYPED(SendGameProgress));
    Check(ApiOperations::EndChapter(), point, TYPED(SendEndChapter));
    Check(ApiOperations::ProgressReset(), ProgressResetParams{12, 3, 2}, TYPED(SendProgressReset));
    Check(ApiOperations::SetLanguage(), LanguageParams{2}, TYPED(SendSetLanguage));
    Check(ApiOperations::LoadProgress(), ChapterParams{12, 3, 5, 1}, TYPED(SendLoadProgress));
    Check(ApiOperations::RestartChapter(), ChapterParams{12, 3, 5, 1}, TYPED(SendRestartChapter));
    Check(ApiOperations::TicketRefill(), NoApiParams{}, TYPED_NO_PARAMS(SendTicketRefill));
    Check(ApiOperations::VideoBonus(), NoApiParams{}, TYPED_NO_PARAMS(SendVideoBonus));
    Check(ApiOperations::JumpToChapter(), ChapterParams{12, 3, 6, 1}, TYPED(SendJumpToChapter));
    Check(ApiOperations::ShopCatalog(), NoApiParams{}, TYPED_NO_PARAMS(SendShopCatalog));
    Check(ApiOperations::ShopProduct(), ShopProductParams{8}, TYPED(SendShopProduct));
    Check(ApiOperations::Exchange(), ExchangeParams{1, 2, 3, 4}, TYPED(SendExchange));
    ReceiptParams receipt{"receipt-text", "EUR", Decimal{false, 199, 2}};
    Check(ApiOperations::StoreReceipt(), receipt, TYPED(SendStoreReceipt));
    Check(ApiOperations::PurchaseReceipt(), receipt, TYPED(SendPurchaseReceipt));
    Check(ApiOperations::PurchaseComplete(), PurchaseCompleteParams{std::vector<ApiText>{"t1", "t2"}},
          BODILESS(SendPurchaseComplete));
    // Same arrangement as for the login: the 0 given here must be replaced by the service's app
    // type, or the bodies would differ.
    LanguageListParams languages{"com.example.story", 0};
    auto languagesExpected = languages;
    languagesExpected.app_type = api->appType();
    Check(ApiOperations::LanguageList(), languagesExpected,
          [&](const LanguageListParams&, bool& done, std::string& failure) {
              api->SendLanguageList(languages, [&done](auto r) { done = r != nullptr; },
                                    [&](const std::string& m) { done = true; failure = m; });
          });
    Check(ApiOperations::I18N(), LanguageParams{2}, TYPED(SendI18N));
    Check(ApiOperations::LocalPurchase(), LocalPurchaseParams{"hat", 1, 12, 3, 5}, TYPED(SendLocalPurchase));
    Check(ApiOperations::AIChat(), AIChatParams{12, "conv", "cmd", "prof", AIChatType::YesNo, 3, "hello"},
          TYPED(SendAIChat));

    // Reads the full table of rows, so an operation added to ApiOperations::All() without a Check
    // call above makes this test fail.
    std::set<std::string> all;
    for (const ApiOperationRow* row : ApiOperations::All()) all.insert(std::string(row->name));
    EXPECT_EQ(sentNames, all) << "every row once";
}

TEST_F(ApiOperationsSendTest, AMissingRequiredHeaderGoesOutEmptyWithItsErrorLine) {
    platform::LogCapture log;
    LoginParams login{"ops", "com.example.story", std::nullopt, "0", std::nullopt, std::nullopt, 0};
    bool done = false;
    // Either outcome ends the wait: the test is about the headers that left, not about the answer.
    api->SendLogin(login, [&](auto) { done = true; }, [&](const std::string&) { done = true; });
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done; }));
    const auto& sent = transport->transfers.back();
    EXPECT_EQ(sent.headers.Get("X-deviceName"), "");
    EXPECT_EQ(sent.headers.Get("X-countryCode"), "");
    EXPECT_EQ(sent.headers.Get("X-referrer"), "") << "optional: empty without an error";
    // Three results are told apart here: a required header without a value goes out empty and logs
    // an error, the optional X-referrer goes out empty in silence, and X-adid is not sent at all.
    EXPECT_FALSE(sent.headers.Has("X-adid"));
    EXPECT_TRUE(log.HasLine("Header X-deviceName was not set while was required"));
    EXPECT_TRUE(log.HasLine("Header X-countryCode was not set while was required"));
    EXPECT_FALSE(log.Contains("X-referrer"));
}

}  // namespace
