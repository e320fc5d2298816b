#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/services/Files.h"
#include "platform/web/WebHeaders.h"

namespace platform {

// A header name or value the request refuses: a value holding CR, LF or NUL (which would split or end the
// field), or a name that is not an HTTP token. The message names the header, never its value.
class WebHeaderError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// URL-encoded form fields ("application/x-www-form-urlencoded"), in the order added.
class WebForm {
public:
    void AddField(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // name=value pairs joined by "&", each part percent-encoded (only A-Z a-z 0-9 - . _ ~ stay).
    Bytes Encode() const;
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// One HTTP exchange driven by the frame loop: made, given headers, sent once; it finishes on the main
// thread between frames, when its operation is done. Copies share the request.
//
//     auto request = WebRequest::Get(url);
//     co_await request.Send();
//     if (request.succeeded()) Use(request.body());
//
// Only http and https addresses are fetched. Redirects (301, 302, 303, 307, 308 with a Location) are
// followed here, one hop at a time, each checked before it is sent (see RedirectPolicy); 301, 302 and 303
// turn a POST into a GET without its body, 307 and 308 repeat it. The answer is the last hop's. TLS peers
// are verified (the system's trust store, or the CA file of SetDefaultCaFile / STORYPLAYER_CA_FILE). A status of 400 or more is a failure
// ("HTTP 503") that keeps the answer's headers and body. Time-outs are real time: connecting (10 s by
// default) and going without a received byte (30 s). The answer's body is limited (16 MiB by default); a
// longer one fails the request.
class WebRequest {
public:
    static constexpr int64_t kDefaultMaxResponseBytes = int64_t{16} << 20;
    static constexpr double kDefaultConnectTimeout = 10;
    static constexpr double kDefaultIdleTimeout = 30;

    static constexpr int kDefaultMaxRedirects = 5;

    // Where a redirect may lead. Every hop is http or https and never goes from https down to http; with
    // `secureOrLoopbackOnly` a hop is https, or http to a loopback host (where a secret may be sent). A hop
    // that breaks the rule, or one past `maxHops`, is not sent: the request fails with the reason, which is
    // also logged with the two addresses' origins (never their paths, which may carry signatures).
    struct RedirectPolicy {
        int maxHops = kDefaultMaxRedirects;  // 0 or less: a redirect answer fails the request
        bool secureOrLoopbackOnly = false;
    };
    // Whether a request header goes along to a hop on another origin (scheme, host and port). "Authorization"
    // and "Cookie" never do. A header left behind stays behind for the rest of the hops.
    enum class HeaderScope { AnyOrigin, OwnOriginOnly };

    static WebRequest Get(std::string url);
    // The body as raw upload data, with a "Content-Type" header unless the type is empty.
    static WebRequest Post(std::string url, Bytes body, std::string_view contentType = "application/octet-stream");
    static WebRequest PostForm(std::string url, const WebForm& form);

    // Sets (replaces) a request header. Refuses, with WebHeaderError, a value with CR, LF or NUL and a name
    // that is empty or holds anything but token characters. Ignored once sent.
    void SetRequestHeader(std::string_view name, std::string_view value,
                          HeaderScope scope = HeaderScope::AnyOrigin);
    std::optional<std::string> GetRequestHeader(std::string_view name) const;
    void SetTimeouts(double connectSeconds, double idleSeconds);  // 0 or less: no limit
    void SetMaxResponseBytes(int64_t bytes);                      // 0 or less: no limit
    void SetRedirectPolicy(RedirectPolicy policy);                // ignored once sent

    // Starts the exchange; later calls return the same operation. An address that is not http or https
    // fails at once, unsent.
    AsyncOperation Send();
    // Ends the exchange; a request not yet done fails with "Request aborted".
    void Abort();

    const std::string& url() const;
    const std::string& method() const;
    bool isDone() const;
    bool succeeded() const;           // done, the exchange completed and the status is below 400
    const std::string& error() const; // why it failed; empty otherwise
    long responseCode() const;        // 0 when no answer came
    const Bytes& body() const;
    std::string text() const;         // the body as bytes in a string
    const WebHeaders& responseHeaders() const;
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    AsyncOperation operation() const;

    // Percent-encodes every byte except A-Z a-z 0-9 - . _ ~ (a header value the request refuses, a form part).
    static std::string EscapeURL(std::string_view text);
    // The scheme ("http", "https", ...), lower case, and the host of an absolute URL; nothing when it does
    // not parse.
    static std::optional<std::pair<std::string, std::string>> SchemeAndHost(std::string_view url);
    // "scheme://host" with ":port" unless it is the scheme's default (80, 443); nothing when the URL does not
    // parse or its port is not a number up to 65535. Two URLs of one origin give the same text.
    static std::optional<std::string> Origin(std::string_view url);
    // "localhost", 127.0.0.0/8 or ::1.
    static bool IsLoopbackHost(std::string_view host);
    // https, or http to a loopback host: where a secret may be sent.
    static bool IsSecureOrLoopback(std::string_view url);

    // Defaults of new requests: the CA file (initially $STORYPLAYER_CA_FILE) and the time-outs.
    static void SetDefaultCaFile(std::string path);
    static const std::string& defaultCaFile();
    static void SetDefaultTimeouts(double connectSeconds, double idleSeconds);
    static void ResetDefaults();

private:
    struct State;
    explicit WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static WebRequest Make(std::string method, std::string url);
    static void StartTransfer(const std::shared_ptr<State>& s);
    static void FollowRedirect(const std::shared_ptr<State>& s, long status, std::string to);
    std::shared_ptr<State> state_;
};

}  // namespace platform
