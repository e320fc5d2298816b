#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/api/ApiHeaders.h"
#include "net/api/OAuthToken.h"
#include "net/api/ResponseStatus.h"
#include "net/api/WebRequestRunner.h"
#include "platform/services/Files.h"
#include "platform/web/WebHeaders.h"

namespace player {

// The one path to the server API. Posts an encoded request body to the API address with the content
// type, accept and bearer headers; gets the access token itself, by the OAuth 2 password grant, when it
// has none; retries a failed post (at most three posts, waiting 1 s and then 2 s of scaled time); and turns
// the answer's "X-Status" header into the result callback with the raw body, or the failure callback with
// a status. It knows nothing of operations or records (ApiService builds those).
//
// Every SendRequest ends in exactly one of its two callbacks, on the main thread, in a later frame.
// The token, the client secret and the password (the installation's guid) go only to the server, never to
// the log, and only over https or to a loopback host: a request for any other address fails unsent. Nor
// does a request follow a redirect: that answer is a failed request (logged), so nothing is posted again
// to wherever it points.
class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    using OnResult = std::function<void(const platform::Bytes& body, const platform::WebHeaders& headers)>;
    using OnFailure = std::function<void(ResponseStatus status, const std::string& message,
                                         const std::optional<platform::WebHeaders>& headers)>;

    // Made with std::make_shared (its calls keep it alive until they end).
    ApiClient(std::optional<std::string> packageName, std::string apiUrl, std::string tokenUrl, std::string clientId,
              std::string clientSecret, std::string userName, std::string password, int32_t appTypeId);

    void SendRequest(std::optional<ApiHeaders> headers, platform::Bytes body, OnResult onResult, OnFailure onFailure);
    // Ensures a token; `onFinished` runs in every outcome, with or without one.
    void RequestOauth(std::function<void()> onFinished);

    bool hasToken() const { return token_.has_value(); }
    void DropToken() { token_.reset(); }
    const std::string& apiUrl() const { return apiUrl_; }

    // The runner shared by every client: made by the first token request, with the limit 1.
    static std::shared_ptr<WebRequestRunner> runner();
    static void ResetRunnerForTests();

    static constexpr int32_t kRetries = 2;

private:
    struct Call;
    void SendRequestWithRetry(std::shared_ptr<Call> call);
    void WaitAndRetry(std::shared_ptr<Call> call);
    void HandleResponse(const std::shared_ptr<Call>& call, const platform::Bytes& body,
                        const platform::WebHeaders& headers);

    std::optional<std::string> packageName_;
    std::string apiUrl_;
    std::string tokenUrl_;
    std::string clientId_;
    std::string clientSecret_;
    std::string userName_;
    std::string password_;
    int32_t appTypeId_;
    std::optional<OAuthToken> token_;
};

}  // namespace player
