#include "net/ApiService.h"

#include "platform/services/Log.h"
#include "util/Numbers.h"
#include "wire/WireToJsonText.h"
#include "wire/records/RequestErrorReportApi.h"

namespace player {

namespace {

std::shared_ptr<ApiClient>& SharedClient() {
    static std::shared_ptr<ApiClient> client;
    return client;
}

void MissingHeader(const std::string& name) {
    platform::Log::Error("Header " + name + " was not set while was required");
}

// Past the JSON value that starts at `at` (a string, a number, a literal, an array or an object).
size_t SkipJsonValue(std::string_view text, size_t at) {
    int depth = 0;
    bool inString = false;
    for (size_t i = at; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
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
                if (depth == 0) return i;
                break;
            default: break;
        }
    }
    return text.size();
}

}  // namespace

// The values under "receipt" and "transaction_ids" are a purchase's proof: kept out of the log.
std::string RedactedRequestText(std::string_view json) {
    static const std::string_view keys[] = {"\"receipt\":", "\"transaction_ids\":"};
    std::string out;
    size_t i = 0;
    bool inString = false;
    while (i < json.size()) {
        char c = json[i];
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
                i = SkipJsonValue(json, i + key.size());
                redacted = true;
                break;
            }
        }
        if (redacted) continue;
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
    SharedClient() = std::make_shared<ApiClient>(
        std::move(settings.packageName), std::move(settings.apiUrl), std::move(settings.tokenUrl),
        std::move(settings.clientId), std::move(settings.clientSecret), std::move(settings.userName),
        std::move(settings.password), appType_);
}

std::shared_ptr<ApiClient> ApiService::client() { return SharedClient(); }
void ApiService::ResetClientForTests() { SharedClient().reset(); }

ApiHeaders ApiService::FillHeaders(const std::vector<std::string>& names, const std::optional<std::string>& referrer,
                                   const std::optional<std::string>& packageName,
                                   const std::optional<std::string>& deviceName,
                                   const std::optional<std::string>& countryCode) const {
    ApiHeaders headers;
    auto required = [&](const std::string& name, const std::optional<std::string>& value) {
        if (!value) MissingHeader(name);
        headers[name] = value.value_or("");
    };
    for (const std::string& name : names) {
        if (name == "X-appVersion")
            required(name, appVersion_);
        else if (name == "X-deviceName")
            required(name, deviceName);
        else if (name == "X-packagename")
            required(name, packageName);
        else if (name == "X-countryCode")
            required(name, countryCode);
        else if (name == "X-referrer")
            headers[name] = referrer.value_or("");
        else if (name == "X-appType")
            headers[name] = std::to_string(appType_);
        else if (name == "X-osType")
            headers[name] = std::to_string(kOsType);
        else if (name == "X-versionCheck" || name == "X-report" || name == "X-ignoreError")
            headers[name] = "1";
        else if (name == "X-adid" || name == "X-analytics")
            continue;  // never filled here
        else
            MissingHeader(name);
    }
    return headers;
}

void ApiService::Post(std::shared_ptr<Pending> pending, AnswerStep onAnswer) {
    auto client = SharedClient();
    if (!client) throw Error("ApiService: no client");
    auto self = shared_from_this();
    client->SendRequest(
        pending->headers, pending->encodedRequest,
        [onAnswer](const platform::Bytes& body, const platform::WebHeaders& headers) { onAnswer(body, headers); },
        [self, pending](ResponseStatus status, const std::string& message,
                        const std::optional<platform::WebHeaders>& headers) {
            self->HandleFailure(*pending, status, message, headers);
        });
}

void ApiService::SettleAnalytics(const Pending& pending, const AnalyticsReceipt* receipt,
                                 const platform::WebHeaders& answerHeaders) {
    if (!analytics_) return;
    if (pending.headers.count("X-analytics")) {
        if (receipt) {
            const ApiTextList& delivered = receipt->DeliveredIds();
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
    if (answerHeaders.Get("X-analytics") == "0") analytics_->Disable();
}

void ApiService::AnsweredWithoutBody(const Pending& pending) {
    // Nothing is decoded, so nothing is acknowledged; but the request has ended, and the next one may carry
    // the batch again.
    if (pending.headers.count("X-analytics")) analyticsInFlight_ = false;
}

void ApiService::HandleFailure(const Pending& pending, ResponseStatus status, const std::string& error,
                               const std::optional<platform::WebHeaders>& answerHeaders) {
    std::exception_ptr thrown;
    try {
        if (status == ResponseStatus::Maintenance && onMaintenance_) {
            std::optional<int32_t> till;
            if (answerHeaders)
                if (auto text = answerHeaders->Get("X-MaintenanceTill")) till = ParseInt32(*text);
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
    if (pending.headers.count("X-analytics")) analyticsInFlight_ = false;

    auto report = pending.headers.find("X-report");
    bool isReport = report != pending.headers.end() && report->second == "1";
    if (status == ResponseStatus::ServerError && !isReport) {
        try {
            std::string json = WireToJsonText(pending.encodedRequest);
            ReportError(json, error, [] {});
            platform::Log::Error("Request error: " + error + "\nwith request:\n" + RedactedRequestText(json));
        } catch (const std::exception&) {
            platform::Log::Error("Request error: " + error + "\n");
        }
    }
    if (thrown) std::rethrow_exception(thrown);
}

void ApiService::ReportError(const std::string& requestText, const std::string& errorText, std::function<void()> done) {
    auto request = std::make_shared<RequestErrorReportRequest>();
    request->SetRequest(requestText);
    request->SetResponse(errorText);
    SendRequest(FillHeaders({"X-ignoreError", "X-report", "X-adid", "X-analytics"}), request, std::move(done),
                FailureCallback());
}

}  // namespace player
