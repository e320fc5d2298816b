/*
 * Turns typed operation calls into server requests and sorts every ended request into a success
 * step or a failure path. Each Send method picks a row of ApiOperations and goes through the Send
 * and SendRequest templates, which fill headers, attach analytics and encode before Post hands the
 * bytes to a client held in one process-wide slot. Decoded answers come back through
 * SettleAnalytics, bodiless ones through AnsweredWithoutBody, and errors through HandleFailure,
 * which may itself send an error report. The analyticsInFlight_ flag ties these together: it is
 * set when a batch is attached and has to be cleared on whichever path ends that request, or later
 * requests would carry no batch.
 */
#include "net/ApiService.h"

#include "platform/services/Log.h"
#include "util/Numbers.h"
#include "wire/WireToJsonText.h"

namespace player {

namespace {

// Returns a reference so that the constructor and ResetClientForTests can replace the pointer in
// place. The static is created on first use, which avoids depending on the initialization order of
// other globals.
std::shared_ptr<ApiClient>& SharedClient() {
    static std::shared_ptr<ApiClient> client;
    return client;
}

void MissingHeader(const std::string& name) {
    platform::Log::Error("Header " + name + " was not set while was required");
}

// Past the JSON value that starts at `at` (a string, a number, a literal, an array or an object).
size_t SkipJsonValue(std::string_view text, size_t at) {
    // Counts open arrays and objects together, without checking that a closing bracket matches its
    // opener. For [1,"]"] the first bracket gives depth 1, the comma is passed over because the
    // depth is not 0, the quoted bracket is skipped as string content, and the last one returns
    // the index just after it.
    int depth = 0;
    bool inString = false;
    for (size_t i = at; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                // At depth 0 the string was the whole value; deeper down it is only an element or
                // a member name, and the scan goes on.
                if (depth == 0) return i + 1;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[': case '{': ++depth; break;
            case ']': case '}':
                if (depth == 0) return i;  // the end of the enclosing container: a literal ended here
                if (--depth == 0) return i + 1;
                break;
            case ',':
                // A comma at depth 0 ends a number or a literal. Its own index is returned, so the
                // caller still copies the separator and the redacted text keeps its structure.
                if (depth == 0) return i;
                break;
            default: break;
        }
    }
    // Text that ends inside the value counts as skipped to the end, which also ends the caller's
    // loop.
    return text.size();
}

}  // namespace

// The values under "receipt" and "transaction_ids" are a purchase's proof: kept out of the log.
std::string RedactedRequestText(std::string_view json) {
    // The quotes and the colon belong to the pattern, so a string value that merely reads
    // "receipt" does not match. The colon has to follow the name directly.
    static const std::string_view keys[] = {"\"receipt\":", "\"transaction_ids\":"};
    std::string out;
    size_t i = 0;
    bool inString = false;
    while (i < json.size()) {
        char c = json[i];
        // String contents are copied before any key is looked for, so the pattern cannot match in
        // the middle of a quoted text. An escape and the character after it are copied as a pair,
        // so an escaped quote does not end the string early.
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < json.size()) out += json[++i];
            else if (c == '"') inString = false;
            ++i;
            continue;
        }
        bool redacted = false;
        for (std::string_view key : keys) {
            if (json.substr(i, key.size()) == key) {
                out += key;
                out += "\"<redacted>\"";
                // Continues after the old value, whatever its type. In {"receipt":"ab","n":1} the
                // key matches at index 1 and is 10 characters long, so the skip starts at 11 and
                // returns 15, the comma; the result is {"receipt":"<redacted>","n":1}.
                i = SkipJsonValue(json, i + key.size());
                redacted = true;
                break;
            }
        }
        if (redacted) continue;
        // Reached only when no key matched here, so this quote opens an ordinary name or value.
        if (c == '"') inString = true;
        out += c;
        ++i;
    }
    return out;
}

ApiService::ApiService(ServerSettings settings, std::string appVersion, std::shared_ptr<AnalyticsSource> analytics,
                       int32_t appKind)
    : appVersion_(std::move(appVersion)),
      analytics_(std::move(analytics)),
      appType_(appKind >= 0 && appKind <= 2 ? appKind + 1 : 0) {
    // Replaces the client for the whole process: a service made earlier also sends through the new
    // one from then on, because Post looks the client up for each request. appType_ is already set
    // here, for example 0 becomes 1, 2 becomes 3, and both -1 and 3 become 0.
    SharedClient() = std::make_shared<ApiClient>(
        std::move(settings.packageName), std::move(settings.apiUrl), std::move(settings.tokenUrl),
        std::move(settings.clientId), std::move(settings.clientSecret), std::move(settings.userName),
        std::move(settings.password), appType_);
}

// Null before the first service is constructed and after ResetClientForTests. The caller shares
// ownership, so a client it holds survives being replaced.
std::shared_ptr<ApiClient> ApiService::client() { return SharedClient(); }
void ApiService::ResetClientForTests() { SharedClient().reset(); }

ApiHeaders ApiService::FillHeaders(const std::vector<std::string_view>& names,
                                   const std::optional<std::string>& referrer,
                                   const std::optional<std::string>& packageName,
                                   const std::optional<std::string>& deviceName,
                                   const std::optional<std::string>& countryCode) const {
    ApiHeaders headers;
    for (std::string_view view : names) {
        std::string name(view);
        const ApiHeader* header = ApiVocabulary::FindHeader(view);
        if (!header) {
            MissingHeader(name);  // a name outside the vocabulary is not sent
            continue;
        }
        switch (header->kind) {
            case ApiHeaderKind::Required: {
                // Stays empty when the argument was not given or the name is none of the four
                // below. An argument that is present but empty counts as set and logs nothing.
                std::optional<std::string> value;
                if (name == "X-appVersion") value = appVersion_;
                else if (name == "X-deviceName") value = deviceName;
                else if (name == "X-packagename") value = packageName;
                else if (name == "X-countryCode") value = countryCode;
                if (!value) MissingHeader(name);
                headers[name] = value.value_or("");
                break;
            }
            case ApiHeaderKind::Value:
                // The app type is the one header of this kind known only at run time; the others
                // take their text from the vocabulary.
                headers[name] = name == "X-appType" ? std::to_string(appType_) : std::string(header->fixedValue);
                break;
            case ApiHeaderKind::Flag:
                headers[name] = std::string(header->fixedValue);
                break;
            case ApiHeaderKind::Optional:
                // Headers of this kind take the referrer, and a missing one is sent as empty text
                // without a log entry, unlike a required header.
                headers[name] = referrer.value_or("");
                break;
            case ApiHeaderKind::Listed:
                break;  // "X-adid" is never sent; "X-analytics" only by SendRequest
        }
    }
    return headers;
}

void ApiService::Post(std::shared_ptr<Pending> pending, AnswerStep onAnswer) {
    // A local owner keeps this client alive through the call even if the shared slot is replaced
    // meanwhile.
    auto client = SharedClient();
    if (!client) throw Error("ApiService: no client");
    // Needs the service to be owned by a shared_ptr, otherwise this throws. The failure callback
    // holds both the service and the pending request, since HandleFailure needs the headers, the
    // callback and the encoded bytes after the caller has returned.
    auto self = shared_from_this();
    client->SendRequest(
        pending->headers, pending->encodedRequest,
        [onAnswer](const platform::Bytes& body, const platform::WebHeaders& headers) { onAnswer(body, headers); },
        [self, pending](ResponseStatus status, const std::string& message,
                        const std::optional<platform::WebHeaders>& headers) {
            self->HandleFailure(*pending, status, message, headers);
        });
}

// Runs after an answer was decoded and before the result callback, so a request sent from that
// callback can already carry the next batch. A null receipt means the answer type reports no
// delivered ids: nothing is acknowledged, but the batch stops being in flight.
void ApiService::SettleAnalytics(const Pending& pending, const AnalyticsReceipt* receipt,
                                 const platform::WebHeaders& answerHeaders) {
    // Without a source AttachAnalytics never sets the flag, so there is nothing to clear.
    if (!analytics_) return;
    if (pending.headers.count("X-analytics")) {
        if (receipt) {
            const ApiTextList& delivered = receipt->DeliveredIds();
            // Keeps a missing list apart from an empty one: no list is passed on as nullopt, an
            // empty list as an empty vector. Null entries are dropped, so "a", null, "b" becomes
            // "a", "b".
            std::optional<std::vector<std::string>> ids;
            if (delivered) {
                ids.emplace();
                for (const auto& id : *delivered)
                    if (id) ids->push_back(*id);
            }
            analytics_->Acknowledge(ids);
        }
        analyticsInFlight_ = false;
    }
    // The server can switch analytics off in the answer to a request that carried no batch, so
    // this check stands outside the block above. It comes after the acknowledgement, so ids
    // delivered with the same answer are still passed on.
    if (answerHeaders.Get("X-analytics") == "0") analytics_->Disable();
}

void ApiService::AnsweredWithoutBody(const Pending& pending) {
    // Nothing is decoded, so nothing is acknowledged; but the request has ended, and the next one may carry
    // the batch again.
    if (pending.headers.count("X-analytics")) analyticsInFlight_ = false;
}

// Reached from the client's failure callback and from SendRequest when a body cannot be decoded.
// One handler at most is called: maintenance and forced update take precedence over the request's
// own callback, but only if their handler is set; otherwise the message goes to onFailure.
void ApiService::HandleFailure(const Pending& pending, ResponseStatus status, const std::string& error,
                               const std::optional<platform::WebHeaders>& answerHeaders) {
    std::exception_ptr thrown;
    try {
        if (status == ResponseStatus::Maintenance && onMaintenance_) {
            std::optional<int32_t> till;
            if (answerHeaders)
                if (auto text = answerHeaders->Get("X-MaintenanceTill")) till = ParseInt32(*text);
            // Without a time the handler gets 0 and no links, even if the answer had link headers.
            if (till)
                onMaintenance_(*till, answerHeaders->Get("X-MaintenanceFb"), answerHeaders->Get("X-MaintenanceVk"));
            else
                onMaintenance_(0, std::nullopt, std::nullopt);
        } else if (status == ResponseStatus::UpdateRequired && onForceUpgrade_) {
            onForceUpgrade_();
        } else if (pending.onFailure) {
            pending.onFailure(error);
        }
    } catch (...) {
        thrown = std::current_exception();  // the bookkeeping below still runs
    }
    // Cleared after the callbacks, unlike on success: while a failed request's batch still counts
    // as in flight, a retry sent from its failure callback goes out without one. The batch was not
    // acknowledged, so a later request may take it again.
    if (pending.headers.count("X-analytics")) analyticsInFlight_ = false;

    auto report = pending.headers.find("X-report");
    // Requests marked with X-report "1" are not reported when they fail. Without this check a
    // failing server would answer each such report with an error that triggers another one.
    bool isReport = report != pending.headers.end() && report->second == "1";
    if (status == ResponseStatus::ServerError && !isReport) {
        // Turning the bytes into JSON or sending the report may throw. That must not replace the
        // original error, so the message is then logged without the request text.
        try {
            std::string json = WireToJsonText(pending.encodedRequest);
            ReportError(json, error, [] {});
            platform::Log::Error("Request error: " + error + "\nwith request:\n" + RedactedRequestText(json));
        } catch (const std::exception&) {
            platform::Log::Error("Request error: " + error + "\n");
        }
    }
    // Rethrown last, so an exception from a handler still reaches the caller, but only once the
    // flag is cleared and the report is sent.
    if (thrown) std::rethrow_exception(thrown);
}

// Uses the ordinary send path with an empty failure callback, so a report that fails tells its
// sender nothing, and done runs only when the report was answered.
void ApiService::ReportError(const std::string& requestText, const std::string& errorText, std::function<void()> done) {
    SendRequestErrorReport(ErrorReportParams{requestText, errorText}, std::move(done), FailureCallback());
}

// ---- The operations

void ApiService::SendLogin(LoginParams params, ResultCallback<LoginResponse> onResult, FailureCallback onFailure) {
    // The parameters are taken by value so that this can overwrite them: whatever app type the
    // caller set is replaced by the service's own.
    params.app_type = appType_;
    Send(ApiOperations::Login(), params, std::move(onResult), std::move(onFailure));
}
// The pattern of the calls with an answer record: onResult gets a record that is never null, since
// a body that fails to decode or decodes to nil goes to HandleFailure instead. A request that
// cannot be encoded throws out of this call, and neither callback runs.
void ApiService::SendAppUrl(const AppUrlParams& params, ResultCallback<AppUrlResponse> onResult,
                            FailureCallback onFailure) {
    Send(ApiOperations::AppUrl(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendStoryReport(const StoryReportParams& params, ResultCallback<StoryReportResult> onResult,
                                 FailureCallback onFailure) {
    Send(ApiOperations::StoryReport(), params, std::move(onResult), std::move(onFailure));
}
// A callback without arguments selects the Send overload that never decodes the body, so any
// answer the client delivers as a success counts, whatever its bytes are.
void ApiService::SendRequestErrorReport(const ErrorReportParams& params, std::function<void()> onResult,
                                        FailureCallback onFailure) {
    Send(ApiOperations::RequestErrorReport(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendConditionReport(const ConditionReportParams& params, std::function<void()> onResult,
                                     FailureCallback onFailure) {
    Send(ApiOperations::ConditionReport(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendSaveProgress(const SaveProgressParams& params, ResultCallback<SaveProgressResult> onResult,
                                  FailureCallback onFailure) {
    Send(ApiOperations::SaveProgress(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendCommand012001(ResultCallback<Command012001Result> onResult, FailureCallback onFailure) {
    // An operation without arguments still needs a parameter object, because Send passes it to
    // both the header arguments and the request builder of the row.
    Send(ApiOperations::Command012001(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendCall012002(ResultCallback<Call012002Response> onResult, FailureCallback onFailure) {
    Send(ApiOperations::Call012002(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendAsset(const AssetParams& params, ResultCallback<AssetResult> onResult, FailureCallback onFailure) {
    Send(ApiOperations::Asset(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendStringList(ResultCallback<StringListResult> onResult, FailureCallback onFailure) {
    Send(ApiOperations::StringList(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendJackpotStart(ResultCallback<JackpotStartResponse> onResult, FailureCallback onFailure) {
    Send(ApiOperations::JackpotStart(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendMinigameAdBonus(ResultCallback<MinigameAdBonusResult> onResult, FailureCallback onFailure) {
    Send(ApiOperations::MinigameAdBonus(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendDramaInfo(const DramaParams& params, ResultCallback<DramaInfoResponse> onResult,
                               FailureCallback onFailure) {
    Send(ApiOperations::DramaInfo(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendResourceList(const ResourceListParams& params, ResultCallback<ResourcesListResponse> onResult,
                                  FailureCallback onFailure) {
    Send(ApiOperations::ResourceList(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendDramaKeyword(const DramaKeywordParams& params, ResultCallback<DramaKeywordResponse> onResult,
                                  FailureCallback onFailure) {
    Send(ApiOperations::DramaKeyword(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendManifestList(const ManifestListParams& params, ResultCallback<ManifestListResult> onResult,
                                  FailureCallback onFailure) {
    Send(ApiOperations::ManifestList(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendUserStatus(ResultCallback<UserStatusResponse> onResult, FailureCallback onFailure) {
    Send(ApiOperations::UserStatus(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
// ChapterParams also serves SendLoadProgress, SendRestartChapter and SendJumpToChapter. Only the
// operation row tells the four apart, so a wrong row paired with its own response type would still
// compile.
void ApiService::SendGameProgress(const ChapterParams& params, ResultCallback<GameProgressResponse> onResult,
                                  FailureCallback onFailure) {
    Send(ApiOperations::GameProgress(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendEndChapter(const ProgressPoint& params, ResultCallback<EndChapterResponse> onResult,
                                FailureCallback onFailure) {
    Send(ApiOperations::EndChapter(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendProgressReset(const ProgressResetParams& params, ResultCallback<ProgressResetResult> onResult,
                                   FailureCallback onFailure) {
    Send(ApiOperations::ProgressReset(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendSetLanguage(const LanguageParams& params, ResultCallback<SetLanguageResponse> onResult,
                                 FailureCallback onFailure) {
    Send(ApiOperations::SetLanguage(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendLoadProgress(const ChapterParams& params, ResultCallback<LoadProgressResult> onResult,
                                  FailureCallback onFailure) {
    Send(ApiOperations::LoadProgress(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendRestartChapter(const ChapterParams& params, ResultCallback<RestartChapterResponse> onResult,
                                    FailureCallback onFailure) {
    Send(ApiOperations::RestartChapter(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendTicketRefill(ResultCallback<TicketRefillResponse> onResult, FailureCallback onFailure) {
    Send(ApiOperations::TicketRefill(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendVideoBonus(ResultCallback<VideoBonusResponse> onResult, FailureCallback onFailure) {
    Send(ApiOperations::VideoBonus(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendJumpToChapter(const ChapterParams& params, ResultCallback<JumpToChapterResult> onResult,
                                   FailureCallback onFailure) {
    Send(ApiOperations::JumpToChapter(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendShopCatalog(ResultCallback<ShopCatalogResponse> onResult, FailureCallback onFailure) {
    Send(ApiOperations::ShopCatalog(), NoApiParams{}, std::move(onResult), std::move(onFailure));
}
void ApiService::SendShopProduct(const ShopProductParams& params, ResultCallback<ShopProductResult> onResult,
                                 FailureCallback onFailure) {
    Send(ApiOperations::ShopProduct(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendExchange(const ExchangeParams& params, ResultCallback<ExchangeResponse> onResult,
                              FailureCallback onFailure) {
    Send(ApiOperations::Exchange(), params, std::move(onResult), std::move(onFailure));
}
// Takes the same parameters as SendPurchaseReceipt but uses another operation and answer record,
// so the two are not interchangeable.
void ApiService::SendStoreReceipt(const ReceiptParams& params, ResultCallback<StoreReceiptResult> onResult,
                                  FailureCallback onFailure) {
    Send(ApiOperations::StoreReceipt(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendPurchaseReceipt(const ReceiptParams& params, ResultCallback<PurchaseReceiptResult> onResult,
                                     FailureCallback onFailure) {
    Send(ApiOperations::PurchaseReceipt(), params, std::move(onResult), std::move(onFailure));
}
// The result callback says only that the request was answered. Nothing from the body reaches the
// caller, so code that needs details must get them from another operation.
void ApiService::SendPurchaseComplete(const PurchaseCompleteParams& params, std::function<void()> onResult,
                                      FailureCallback onFailure) {
    Send(ApiOperations::PurchaseComplete(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendLanguageList(LanguageListParams params, ResultCallback<LanguageListResult> onResult,
                                  FailureCallback onFailure) {
    // Overwritten as in SendLogin; in the other calls the parameters go to Send exactly as the
    // caller gave them.
    params.app_type = appType_;
    Send(ApiOperations::LanguageList(), params, std::move(onResult), std::move(onFailure));
}
// Shares its parameter type with SendSetLanguage; the row and the response type decide which
// operation is sent.
void ApiService::SendI18N(const LanguageParams& params, ResultCallback<I18NResponse> onResult,
                          FailureCallback onFailure) {
    Send(ApiOperations::I18N(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendLocalPurchase(const LocalPurchaseParams& params, ResultCallback<LocalPurchaseResponse> onResult,
                                   FailureCallback onFailure) {
    Send(ApiOperations::LocalPurchase(), params, std::move(onResult), std::move(onFailure));
}
void ApiService::SendAIChat(const AIChatParams& params, ResultCallback<AIChatResult> onResult,
                            FailureCallback onFailure) {
    Send(ApiOperations::AIChat(), params, std::move(onResult), std::move(onFailure));
}

}  // namespace player
