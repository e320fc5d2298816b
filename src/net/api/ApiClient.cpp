#include "net/api/ApiClient.h"

#include "platform/core/Routine.h"
#include "platform/core/RoutineHost.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"

namespace player {

namespace {

std::shared_ptr<WebRequestRunner>& SharedRunner() {
    static std::shared_ptr<WebRequestRunner> runner;
    return runner;
}

platform::Routine WaitThen(double seconds, std::function<void()> next) {
    co_await platform::Wait::Seconds(seconds);
    next();
}

platform::Routine NextFrameThen(std::function<void()> next) {
    co_await platform::Wait::NextFrame();
    next();
}

}  // namespace

struct ApiClient::Call {
    ApiHeaders headers;
    platform::Bytes body;
    OnResult onResult;
    OnFailure onFailure;
    int32_t retryCount = kRetries;
    int32_t waitTime = 0;
};

ApiClient::ApiClient(std::optional<std::string> packageName, std::string apiUrl, std::string tokenUrl,
                     std::string clientId, std::string clientSecret, std::string userName, std::string password,
                     int32_t appTypeId)
    : packageName_(std::move(packageName)),
      apiUrl_(std::move(apiUrl)),
      tokenUrl_(std::move(tokenUrl)),
      clientId_(std::move(clientId)),
      clientSecret_(std::move(clientSecret)),
      userName_(std::move(userName)),
      password_(std::move(password)),
      appTypeId_(appTypeId) {}

std::shared_ptr<WebRequestRunner> ApiClient::runner() { return SharedRunner(); }
void ApiClient::ResetRunnerForTests() { SharedRunner().reset(); }

void ApiClient::SendRequest(std::optional<ApiHeaders> headers, platform::Bytes body, OnResult onResult,
                            OnFailure onFailure) {
    auto call = std::make_shared<Call>();
    call->headers = headers ? std::move(*headers) : ApiHeaders{};
    SetApiHeader(call->headers, "Content-Type", "application/x-msgpack");
    SetApiHeader(call->headers, "Accept", "application/json");
    call->body = std::move(body);
    call->onResult = std::move(onResult);
    call->onFailure = std::move(onFailure);
    call->retryCount = kRetries;
    call->waitTime = 0;
    // The bearer token and the login's secrets may only travel encrypted, or stay on this machine.
    if (!platform::WebRequest::IsSecureOrLoopback(apiUrl_) || !platform::WebRequest::IsSecureOrLoopback(tokenUrl_)) {
        platform::Log::Error("Refused to send a server request: the API and token addresses must use https");
        platform::RoutineHost::StartRoutine(NextFrameThen([call] {
            if (call->onFailure)
                call->onFailure(ResponseStatus::NetworkError, "The server address must use https", std::nullopt);
        }));
        return;
    }
    SendRequestWithRetry(std::move(call));
}

void ApiClient::SendRequestWithRetry(std::shared_ptr<Call> call) {
    auto self = shared_from_this();
    if (!token_) {
        RequestOauth([self, call] {
            if (self->token_) {
                self->SendRequestWithRetry(call);
                return;
            }
            if (call->retryCount-- < 1) {
                if (call->onFailure) call->onFailure(ResponseStatus::Unauthorized, "Oauth failed", std::nullopt);
                return;
            }
            self->WaitAndRetry(call);
        });
        return;
    }
    SetApiHeader(call->headers, "Authorization", "Bearer " + token_->accessToken.value_or(""));
    auto runner = SharedRunner();
    if (!runner) runner = SharedRunner() = std::make_shared<WebRequestRunner>(1);  // a token without a runner: tests
    runner->Request(
        apiUrl_, call->body, call->headers,
        [self, call](const platform::Bytes& body, const platform::WebHeaders& headers) {
            self->HandleResponse(call, body, headers);
        },
        [self, call](const std::string& error) {
            if (call->retryCount-- < 1) {
                if (call->onFailure) call->onFailure(ResponseStatus::NetworkError, error, std::nullopt);
                return;
            }
            self->WaitAndRetry(call);
        });
}

void ApiClient::WaitAndRetry(std::shared_ptr<Call> call) {
    auto self = shared_from_this();
    if (!SharedRunner()) {
        SendRequestWithRetry(std::move(call));
        return;
    }
    call->waitTime += 1;
    platform::RoutineHost::StartRoutine(
        WaitThen(call->waitTime, [self, call] { self->SendRequestWithRetry(call); }));
}

void ApiClient::HandleResponse(const std::shared_ptr<Call>& call, const platform::Bytes& body,
                               const platform::WebHeaders& headers) {
    auto statusText = headers.Get("X-Status");
    if (!statusText || statusText->empty()) {
        if (call->onResult) call->onResult(body, headers);
        return;
    }
    auto status = ParseResponseStatus(*statusText);
    if (!status) {
        if (call->onFailure)
            call->onFailure(ResponseStatus::InvalidResponse, "Incorrect X_RESPONSE_STATUS: " + *statusText, headers);
        return;
    }
    if (*status == ResponseStatus::Ok) {
        if (call->onResult) call->onResult(body, headers);
        return;
    }
    if (*status == ResponseStatus::Unauthorized) token_.reset();  // the next request asks for a new one
    if (call->onFailure)
        call->onFailure(*status, "X_RESPONSE_STATUS: " + std::string(ResponseStatusName(*status)), headers);
}

void ApiClient::RequestOauth(std::function<void()> onFinished) {
    if (token_) {
        if (onFinished) onFinished();
        return;
    }
    if (!SharedRunner()) SharedRunner() = std::make_shared<WebRequestRunner>(1);
    platform::WebForm form;
    form.AddField("grant_type", "password");
    form.AddField("client_id", clientId_);
    form.AddField("client_secret", clientSecret_);
    form.AddField("username", userName_);
    form.AddField("password", password_);
    form.AddField("package_name", packageName_.value_or(""));
    form.AddField("app_type_id", std::to_string(appTypeId_));
    form.AddField("scope", "*");
    auto self = shared_from_this();
    SharedRunner()->Request(
        tokenUrl_, form.Encode(), ApiHeaders{{"Content-Type", platform::WebForm::kContentType}},
        [self, onFinished](const platform::Bytes& body, const platform::WebHeaders&) {
            std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
            try {
                // An answer with "error" is the server's refusal; its value is the reason, never a secret.
                auto error = OAuthToken::ErrorOf(text);
                if (error) {
                    platform::Log::Error("Oauth error: " + *error);
                    self->token_.reset();
                } else {
                    self->token_ = OAuthToken::FromJson(text);
                }
            } catch (const std::exception& e) {
                platform::Log::Error(e.what());
                self->token_.reset();
            }
            if (onFinished) onFinished();
        },
        [self, onFinished](const std::string& error) {
            self->token_.reset();
            platform::Log::Warning(error);
            if (onFinished) onFinished();
        });
}

}  // namespace player
