#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "net/AnalyticsSource.h"
#include "net/api/ApiClient.h"
#include "net/api/ApiHeaders.h"
#include "net/api/ApiOperations.h"
#include "net/api/ResponseStatus.h"
#include "platform/web/WebHeaders.h"
#include "wire/ResolverChain.h"
#include "wire/records/AnalyticsApi.h"

namespace player {

// The seven server texts the client is made with.
struct ServerSettings {
    std::optional<std::string> packageName;
    std::string apiUrl;
    std::string tokenUrl;
    std::string clientId;
    std::string clientSecret;
    std::string userName;
    std::string password;
};

// The JSON text of a request with the values under "receipt" and "transaction_ids" replaced by
// "<redacted>", for the log.
std::string RedactedRequestText(std::string_view json);

// The answer type of calls whose answer body is of no interest: nothing is decoded.
struct EmptyResponse {};

// The one object through which the app talks to the story server. For every operation it builds the
// request headers and record, encodes it, hands it to the shared ApiClient and turns the answer into a
// decoded record for the success callback, or a message for the failure callback. It routes maintenance
// and forced-update answers to the app's handlers, reports requests the server failed back to the server,
// and lets the pending analytics batch ride on the requests that can carry it (one at a time).
//
// Every call ends in exactly one of: its success callback, its failure callback (when given), the
// maintenance handler or the update handler; on the main thread, from a later frame. Made with
// std::make_shared: open calls keep it alive.
class ApiService : public std::enable_shared_from_this<ApiService> {
public:
    using FailureCallback = std::function<void(const std::string& message)>;
    using MaintenanceHandler =
        std::function<void(int32_t timeTill, std::optional<std::string> linkEn, std::optional<std::string> linkRu)>;

    static constexpr int32_t kOsType = 2;

    // The app type is the kind plus 1 for the kinds 0 to 2, else 0. The settings make the shared client.
    ApiService(ServerSettings settings, std::string appVersion, std::shared_ptr<AnalyticsSource> analytics,
               int32_t appKind);

    // The header set of an operation from its header names, in the vocabulary of the API (values below).
    // A required header without a value is sent empty and an error is logged; so is an unknown name, which
    // is not sent. "X-adid" is never filled and "X-analytics" only by SendRequest.
    ApiHeaders FillHeaders(const std::vector<std::string_view>& names, const std::optional<std::string>& referrer = {},
                           const std::optional<std::string>& packageName = {},
                           const std::optional<std::string>& deviceName = {},
                           const std::optional<std::string>& countryCode = {}) const;
    ApiHeaders FillHeaders(const std::vector<std::string_view>& names, const ApiHeaderArgs& args) const {
        return FillHeaders(names, args.referrer, args.packageName, args.deviceName, args.countryCode);
    }

    template <class TRequest, class TResponse>
    void SendRequest(ApiHeaders headers, std::shared_ptr<TRequest> request,
                     std::function<void(std::shared_ptr<TResponse>)> onResult, FailureCallback onFailure);
    // For calls without an answer body: the body is never decoded, and the callback takes nothing.
    template <class TRequest>
    void SendRequest(ApiHeaders headers, std::shared_ptr<TRequest> request, std::function<void()> onResult,
                     FailureCallback onFailure);

    // Exactly the MessagePack bytes of the record; a failure of the serializer propagates.
    template <class T>
    static WireBuffer EncodeRequest(const std::shared_ptr<T>& value);
    // The record, or none with the decoder's message in `error` (also for a body that decodes to nil).
    template <class T>
    static std::shared_ptr<T> DecodeResponse(WireBytes bytes, std::optional<std::string>& error);

    // Sends the error report "011004" with the request as JSON text and the error message.
    void ReportError(const std::string& requestText, const std::string& errorText, std::function<void()> done);

    // ---- One call per server operation (the rows of ApiOperations): headers from the row's list, the
    // request from its builder, the answer decoded as its record. The service's app type goes into the
    // parameters that carry one.
    template <class Response>
    using ResultCallback = std::function<void(std::shared_ptr<Response>)>;

    void SendLogin(LoginParams params, ResultCallback<LoginResponse> onResult, FailureCallback onFailure = {});
    void SendAppUrl(const AppUrlParams& params, ResultCallback<AppUrlResponse> onResult, FailureCallback onFailure = {});
    void SendStoryReport(const StoryReportParams& params, ResultCallback<StoryReportResult> onResult,
                         FailureCallback onFailure = {});
    void SendRequestErrorReport(const ErrorReportParams& params, std::function<void()> onResult,
                                FailureCallback onFailure = {});
    void SendConditionReport(const ConditionReportParams& params, std::function<void()> onResult,
                             FailureCallback onFailure = {});
    void SendSaveProgress(const SaveProgressParams& params, ResultCallback<SaveProgressResult> onResult,
                          FailureCallback onFailure = {});
    void SendCommand012001(ResultCallback<Command012001Result> onResult, FailureCallback onFailure = {});
    void SendCall012002(ResultCallback<Call012002Response> onResult, FailureCallback onFailure = {});
    void SendAsset(const AssetParams& params, ResultCallback<AssetResult> onResult, FailureCallback onFailure = {});
    void SendStringList(ResultCallback<StringListResult> onResult, FailureCallback onFailure = {});
    void SendJackpotStart(ResultCallback<JackpotStartResponse> onResult, FailureCallback onFailure = {});
    void SendMinigameAdBonus(ResultCallback<MinigameAdBonusResult> onResult, FailureCallback onFailure = {});
    void SendDramaInfo(const DramaParams& params, ResultCallback<DramaInfoResponse> onResult,
                       FailureCallback onFailure = {});
    void SendResourceList(const ResourceListParams& params, ResultCallback<ResourcesListResponse> onResult,
                          FailureCallback onFailure = {});
    void SendDramaKeyword(const DramaKeywordParams& params, ResultCallback<DramaKeywordResponse> onResult,
                          FailureCallback onFailure = {});
    void SendManifestList(const ManifestListParams& params, ResultCallback<ManifestListResult> onResult,
                          FailureCallback onFailure = {});
    void SendUserStatus(ResultCallback<UserStatusResponse> onResult, FailureCallback onFailure = {});
    void SendGameProgress(const ChapterParams& params, ResultCallback<GameProgressResponse> onResult,
                          FailureCallback onFailure = {});
    void SendEndChapter(const ProgressPoint& params, ResultCallback<EndChapterResponse> onResult,
                        FailureCallback onFailure = {});
    void SendProgressReset(const ProgressResetParams& params, ResultCallback<ProgressResetResult> onResult,
                           FailureCallback onFailure = {});
    void SendSetLanguage(const LanguageParams& params, ResultCallback<SetLanguageResponse> onResult,
                         FailureCallback onFailure = {});
    void SendLoadProgress(const ChapterParams& params, ResultCallback<LoadProgressResult> onResult,
                          FailureCallback onFailure = {});
    void SendRestartChapter(const ChapterParams& params, ResultCallback<RestartChapterResponse> onResult,
                            FailureCallback onFailure = {});
    void SendTicketRefill(ResultCallback<TicketRefillResponse> onResult, FailureCallback onFailure = {});
    void SendVideoBonus(ResultCallback<VideoBonusResponse> onResult, FailureCallback onFailure = {});
    void SendJumpToChapter(const ChapterParams& params, ResultCallback<JumpToChapterResult> onResult,
                           FailureCallback onFailure = {});
    void SendShopCatalog(ResultCallback<ShopCatalogResponse> onResult, FailureCallback onFailure = {});
    void SendShopProduct(const ShopProductParams& params, ResultCallback<ShopProductResult> onResult,
                         FailureCallback onFailure = {});
    void SendExchange(const ExchangeParams& params, ResultCallback<ExchangeResponse> onResult,
                      FailureCallback onFailure = {});
    void SendStoreReceipt(const ReceiptParams& params, ResultCallback<StoreReceiptResult> onResult,
                          FailureCallback onFailure = {});
    void SendPurchaseReceipt(const ReceiptParams& params, ResultCallback<PurchaseReceiptResult> onResult,
                             FailureCallback onFailure = {});
    void SendPurchaseComplete(const PurchaseCompleteParams& params, std::function<void()> onResult,
                              FailureCallback onFailure = {});
    void SendLanguageList(LanguageListParams params, ResultCallback<LanguageListResult> onResult,
                          FailureCallback onFailure = {});
    void SendI18N(const LanguageParams& params, ResultCallback<I18NResponse> onResult, FailureCallback onFailure = {});
    void SendLocalPurchase(const LocalPurchaseParams& params, ResultCallback<LocalPurchaseResponse> onResult,
                           FailureCallback onFailure = {});
    void SendAIChat(const AIChatParams& params, ResultCallback<AIChatResult> onResult, FailureCallback onFailure = {});

    // Any row by its typed operation: with an answer record, or (rows whose answer has no body) without.
    template <class Params, class Request, class Response>
    void Send(const ApiOperation<Params, Request, Response>& op, const Params& params,
              ResultCallback<Response> onResult, FailureCallback onFailure);
    template <class Params, class Request, class Response>
    void Send(const ApiOperation<Params, Request, Response>& op, const Params& params, std::function<void()> onResult,
              FailureCallback onFailure);

    void SetOnMaintenance(MaintenanceHandler handler) { onMaintenance_ = std::move(handler); }
    void SetOnForceUpgrade(std::function<void()> handler) { onForceUpgrade_ = std::move(handler); }

    int32_t appType() const { return appType_; }
    int32_t osType() const { return kOsType; }
    const std::string& appVersion() const { return appVersion_; }
    bool analyticsInFlight() const { return analyticsInFlight_; }

    // The client shared by every service; made by the constructor.
    static std::shared_ptr<ApiClient> client();
    static void ResetClientForTests();

private:
    struct Pending {
        ApiHeaders headers;
        FailureCallback onFailure;
        WireBuffer encodedRequest;
    };
    using AnswerStep = std::function<void(const platform::Bytes& body, const platform::WebHeaders& headers)>;

    template <class TRequest>
    void AttachAnalytics(ApiHeaders& headers, TRequest& request);
    template <class TRequest>
    WireBuffer EncodeOrRelease(const Pending& pending, const std::shared_ptr<TRequest>& request);
    void Post(std::shared_ptr<Pending> pending, AnswerStep onAnswer);
    void SettleAnalytics(const Pending& pending, const AnalyticsReceipt* receipt,
                         const platform::WebHeaders& answerHeaders);
    void AnsweredWithoutBody(const Pending& pending);
    void HandleFailure(const Pending& pending, ResponseStatus status, const std::string& error,
                       const std::optional<platform::WebHeaders>& answerHeaders);

    std::string appVersion_;
    std::shared_ptr<AnalyticsSource> analytics_;
    int32_t appType_ = 0;
    bool analyticsInFlight_ = false;
    MaintenanceHandler onMaintenance_;
    std::function<void()> onForceUpgrade_;
};

// ---- Templates

template <class Params, class Request, class Response>
void ApiService::Send(const ApiOperation<Params, Request, Response>& op, const Params& params,
                      ResultCallback<Response> onResult, FailureCallback onFailure) {
    if (op.noBody) throw Error(std::string(op.name) + ": the answer has no body to decode");
    SendRequest<Request, Response>(FillHeaders(op.headers, op.HeaderArgs(params)), op.Build(params),
                                   std::move(onResult), std::move(onFailure));
}

template <class Params, class Request, class Response>
void ApiService::Send(const ApiOperation<Params, Request, Response>& op, const Params& params,
                      std::function<void()> onResult, FailureCallback onFailure) {
    SendRequest<Request>(FillHeaders(op.headers, op.HeaderArgs(params)), op.Build(params), std::move(onResult),
                         std::move(onFailure));
}

template <class T>
WireBuffer ApiService::EncodeRequest(const std::shared_ptr<T>& value) {
    return WireSerializer::Encode(value);
}

template <class T>
std::shared_ptr<T> ApiService::DecodeResponse(WireBytes bytes, std::optional<std::string>& error) {
    try {
        return WireSerializer::Decode<std::shared_ptr<T>>(bytes);  // bytes after the first value are ignored
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// A request that cannot be encoded is never sent: its batch is no longer in flight.
template <class TRequest>
WireBuffer ApiService::EncodeOrRelease(const Pending& pending, const std::shared_ptr<TRequest>& request) {
    try {
        return EncodeRequest(request);
    } catch (...) {
        if (pending.headers.count("X-analytics")) analyticsInFlight_ = false;
        throw;
    }
}

template <class TRequest>
void ApiService::AttachAnalytics(ApiHeaders& headers, TRequest& request) {
    if constexpr (std::is_base_of_v<AnalyticsCarrier, TRequest>) {
        if (analytics_ && !analyticsInFlight_ && analytics_->HasPending()) {
            analyticsInFlight_ = true;
            request.AttachAnalytics(analytics_->TakePending());
            headers["X-analytics"] = "1";
        }
    }
}

template <class TRequest, class TResponse>
void ApiService::SendRequest(ApiHeaders headers, std::shared_ptr<TRequest> request,
                             std::function<void(std::shared_ptr<TResponse>)> onResult, FailureCallback onFailure) {
    auto pending = std::make_shared<Pending>();
    pending->headers = std::move(headers);
    pending->onFailure = std::move(onFailure);
    if (request) AttachAnalytics(pending->headers, *request);
    pending->encodedRequest = EncodeOrRelease(*pending, request);  // after the attachment: the batch is in the bytes
    auto self = shared_from_this();
    Post(pending, [self, pending, onResult](const platform::Bytes& body, const platform::WebHeaders& answerHeaders) {
        std::optional<std::string> error;
        auto response = DecodeResponse<TResponse>(body, error);
        if (!response) {
            self->HandleFailure(*pending, ResponseStatus::InvalidResponse,
                                "Error: unable to decode server response: " + error.value_or(""), answerHeaders);
            return;
        }
        const AnalyticsReceipt* receipt = nullptr;
        if constexpr (std::is_polymorphic_v<TResponse>) receipt = dynamic_cast<const AnalyticsReceipt*>(response.get());
        self->SettleAnalytics(*pending, receipt, answerHeaders);
        if (onResult) onResult(std::move(response));
    });
}

template <class TRequest>
void ApiService::SendRequest(ApiHeaders headers, std::shared_ptr<TRequest> request, std::function<void()> onResult,
                             FailureCallback onFailure) {
    auto pending = std::make_shared<Pending>();
    pending->headers = std::move(headers);
    pending->onFailure = std::move(onFailure);
    if (request) AttachAnalytics(pending->headers, *request);
    pending->encodedRequest = EncodeOrRelease(*pending, request);
    auto self = shared_from_this();
    Post(pending, [self, pending, onResult](const platform::Bytes&, const platform::WebHeaders&) {
        self->AnsweredWithoutBody(*pending);
        if (onResult) onResult();
    });
}

}  // namespace player
