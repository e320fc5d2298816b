/*
 * Runs an HTTP request from its setup to the last answer and follows redirects itself, hop by hop.
 * The factories fill a shared State from process-wide defaults, and Send checks the address and
 * hands the transfer to StartTransfer. The completion set there either ends the request or, when
 * HopRefusal has no objection, lets FollowRedirect rewrite the transfer and start the next hop.
 * Copies of a request and the pending completion hold the same State, whose `sent` and `done`
 * flags keep it from starting or ending twice. Nothing here locks, so the calls belong on the main
 * thread, where completions arrive.
 */
#include "platform/web/WebRequest.h"

#include <cstdlib>

#include "platform/services/Log.h"
#include "platform/web/WebTransport.h"

namespace platform {

namespace {

struct Defaults {
    std::string caFile;
    double connectTimeout = WebRequest::kDefaultConnectTimeout;
    double idleTimeout = WebRequest::kDefaultIdleTimeout;
    bool caFromEnvironment = false;
};

// The environment is read on the first call and again on the first call after ResetDefaults,
// because the flag lives inside the struct that is reset. An unset variable leaves `caFile` as it
// was.
Defaults& TheDefaults() {
    static Defaults d;
    if (!d.caFromEnvironment) {
        d.caFromEnvironment = true;
        if (const char* env = std::getenv("STORYPLAYER_CA_FILE")) d.caFile = env;
    }
    return d;
}

// Plain range checks keep the answer independent of the C locale, and bytes above 0x7F fall
// through to false.
bool IsTokenChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
        case '-': case '.': case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// Lives as long as a request copy or a pending completion holds it. `transfer` always describes
// the current hop, so after a redirect its address, method and headers are no longer those first
// given.
struct WebRequest::State {
    WebTransfer transfer;
    RedirectPolicy redirects;
    std::vector<std::string> ownOriginHeaders;  // dropped on the first hop to another origin
    int hops = 0;
    bool sent = false;
    bool done = false;
    bool ok = false;
    uint64_t transferId = 0;
    std::shared_ptr<WebTransport> transport;  // keeps the one that runs it alive for Abort
    std::string error;
    long status = 0;
    Bytes body;
    WebHeaders headers;
    AsyncOperation operation;
};

void WebForm::AddField(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }

// A field adds at least "=", so an empty `text` can only mean the first one. The fields ("a b",
// "1&2") and ("c", "") give "a%20b=1%262&c=".
Bytes WebForm::Encode() const {
    std::string text;
    for (const auto& [name, value] : fields_) {
        if (!text.empty()) text += '&';
        text += WebRequest::EscapeURL(name);
        text += '=';
        text += WebRequest::EscapeURL(value);
    }
    return Bytes(text.begin(), text.end());
}

// The defaults are copied here, so changing them later leaves requests already made as they are.
WebRequest WebRequest::Make(std::string method, std::string url) {
    auto state = std::make_shared<State>();
    auto& d = TheDefaults();
    state->transfer.method = std::move(method);
    state->transfer.url = std::move(url);
    state->transfer.maxResponseBytes = kDefaultMaxResponseBytes;
    state->transfer.connectTimeoutSeconds = d.connectTimeout;
    state->transfer.idleTimeoutSeconds = d.idleTimeout;
    state->transfer.caFile = d.caFile;
    return WebRequest(std::move(state));
}

WebRequest WebRequest::Get(std::string url) { return Make("GET", std::move(url)); }

WebRequest WebRequest::Post(std::string url, Bytes body, std::string_view contentType) {
    WebRequest r = Make("POST", std::move(url));
    r.state_->transfer.body = std::move(body);
    if (!contentType.empty()) r.SetRequestHeader("Content-Type", contentType);
    return r;
}

WebRequest WebRequest::PostForm(std::string url, const WebForm& form) {
    return Post(std::move(url), form.Encode(), WebForm::kContentType);
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value, HeaderScope scope) {
    if (name.empty()) throw WebHeaderError("A request header needs a name");
    // The rejected name may hold control characters, so it goes into the message escaped: "a\nb"
    // shows as "a%0Ab". The message for a bad value can use the name as it is, having passed this
    // check.
    for (unsigned char c : name)
        if (!IsTokenChar(c)) throw WebHeaderError("Invalid request header name: " + EscapeURL(name));
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            throw WebHeaderError("Invalid value of the request header " + std::string(name));
    // Comes after the checks, so a malformed header throws even on a request already sent.
    if (state_->sent) return;
    state_->transfer.headers.Set(std::string(name), std::string(value));
    // The scope of the latest call counts. The old binding is dropped whatever the case of the
    // name, so "X-Key" set as OwnOriginOnly and then "x-key" as AnyOrigin travels to other
    // origins.
    auto& bound = state_->ownOriginHeaders;
    std::erase_if(bound, [&](const std::string& n) { return WebHeaders::NamesEqual(n, name); });
    if (scope == HeaderScope::OwnOriginOnly) bound.emplace_back(name);
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
    return state_->transfer.headers.Get(name);
}

void WebRequest::SetTimeouts(double connectSeconds, double idleSeconds) {
    state_->transfer.connectTimeoutSeconds = connectSeconds;
    state_->transfer.idleTimeoutSeconds = idleSeconds;
}

void WebRequest::SetMaxResponseBytes(int64_t bytes) { state_->transfer.maxResponseBytes = bytes; }

void WebRequest::SetRedirectPolicy(RedirectPolicy policy) {
    if (!state_->sent) state_->redirects = policy;
}

namespace {

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A user or password in the address ("http://user:pw@host/"): curl would send them as a Basic
// authorization to whatever host the redirect names.
bool CarriesCredentials(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view rest = url.substr(scheme + 3);
    return rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos;
}

// Why the hop from `from` to `to` may not be taken; empty when it may.
std::string HopRefusal(const WebRequest::RedirectPolicy& policy, int hopsTaken, const std::string& from,
                       const std::string& to) {
    // `hopsTaken` counts the hops already followed, so with `maxHops` at 5 the fifth redirect
    // arrives with 4 and passes, and the sixth arrives with 5 and is refused.
    if (policy.maxHops <= 0) return "this request follows no redirect";
    if (hopsTaken >= policy.maxHops) return "more than " + std::to_string(policy.maxHops) + " redirects";
    auto target = WebRequest::SchemeAndHost(to);
    if (!target || !WebRequest::Origin(to)) return "its address does not parse";
    if (target->first != "http" && target->first != "https") return "only http and https are followed";
    if (CarriesCredentials(to)) return "its address carries a user or password";
    auto source = WebRequest::SchemeAndHost(from);
    if (source && source->first == "https" && target->first == "http") return "it leaves https for plain http";
    if (policy.secureOrLoopbackOnly && !WebRequest::IsSecureOrLoopback(to))
        return "plain http is followed only to this machine";
    return {};
}

}  // namespace


AsyncOperation WebRequest::Send() {
    auto s = state_;
    // Also the way out after an Abort that came before Send: the operation has failed by then and
    // no transfer starts.
    if (s->sent) return s->operation;
    s->sent = true;
    auto target = SchemeAndHost(s->transfer.url);
    if (!target || (target->first != "http" && target->first != "https")) {
        s->done = true;
        s->error = "Unsupported or malformed URL (only http and https are fetched)";
        s->operation.Fail(s->error);
        return s->operation;
    }
    // Taken once; later hops start on this same transport.
    s->transport = WebTransport::Current();
    StartTransfer(s);
    return s->operation;
}

void WebRequest::StartTransfer(const std::shared_ptr<State>& s) {
    // The transport holds the completion and the completion the state, so a request nobody keeps still
    // finishes; a cancelled transfer drops its completion and with it the state.
    s->transferId = s->transport->Start(s->transfer, [s](WebTransferResult result) {
        // A completion that still arrives after Abort must not overwrite its outcome.
        if (s->done) return;
        // A redirect status without an address to go to is treated as the final answer and, being
        // below 400, counts as success.
        if (result.completed && IsRedirectStatus(result.status) && !result.redirectUrl.empty()) {
            std::string refusal = HopRefusal(s->redirects, s->hops, s->transfer.url, result.redirectUrl);
            if (refusal.empty()) {
                FollowRedirect(s, result.status, std::move(result.redirectUrl));
                return;
            }
            std::string line = "Refused a redirect (HTTP " + std::to_string(result.status) + ") from " +
                               Origin(s->transfer.url).value_or("?") + " to " +
                               Origin(result.redirectUrl).value_or("an address that does not parse") + ": " +
                               refusal;
            Log::Warning(line);
            // Sends the refused redirect down the failure branch below. The status, headers and
            // body of the redirect answer are still kept for the caller.
            result.completed = false;
            result.error = std::move(line);
        }
        // The results are all stored before the operation ends, so code waiting on it finds them
        // in place. FollowRedirect needs `transport`, which is why it is let go only here, after
        // the last hop.
        s->done = true;
        s->transport.reset();
        s->status = result.status;
        s->headers = std::move(result.headers);
        s->body = std::move(result.body);
        if (!result.completed) {
            s->error = result.error.empty() ? "The request failed" : std::move(result.error);
        } else if (result.status >= 400) {
            s->error = "HTTP " + std::to_string(result.status);
        } else {
            s->ok = true;
        }
        auto operation = s->operation;
        if (s->ok)
            operation.Complete();
        else
            operation.Fail(s->error);
    });
}

void WebRequest::FollowRedirect(const std::shared_ptr<State>& s, long status, std::string to) {
    WebTransfer& t = s->transfer;
    // `t.url` still holds the address being left, so this comparison has to come before it is
    // replaced. If the old address has no valid origin the two differ and the headers are dropped.
    // Removed headers are not put back when a later hop returns to the first origin.
    if (Origin(to) != Origin(t.url)) {
        for (const auto& name : s->ownOriginHeaders) t.headers.Remove(name);
        t.headers.Remove("Authorization");
        t.headers.Remove("Cookie");
        s->ownOriginHeaders.clear();
    }
    // As browsers and curl do: 303 asks for a GET, and a POST answered 301 or 302 becomes one.
    if (t.method == "POST" && status != 307 && status != 308) {
        // The type described the body, so it goes with it; a later 307 or 308 then repeats a GET.
        t.method = "GET";
        t.body.clear();
        t.headers.Remove("Content-Type");
    }
    t.url = std::move(to);
    ++s->hops;
    StartTransfer(s);
}

// Does nothing once the request is done. Before Send there is no transport to cancel, but setting
// `sent` keeps a later Send from starting one. The local pointer keeps the state alive when the
// cancelled completion lets go of its own.
void WebRequest::Abort() {
    auto s = state_;
    if (s->done) return;
    if (s->transport) s->transport->Cancel(s->transferId);
    s->transport.reset();
    s->sent = true;
    s->done = true;
    s->error = "Request aborted";
    s->operation.Fail(s->error);
}

const std::string& WebRequest::url() const { return state_->transfer.url; }
const std::string& WebRequest::method() const { return state_->transfer.method; }
bool WebRequest::isDone() const { return state_->done; }
bool WebRequest::succeeded() const { return state_->done && state_->ok; }
const std::string& WebRequest::error() const { return state_->error; }
long WebRequest::responseCode() const { return state_->status; }
const Bytes& WebRequest::body() const { return state_->body; }
std::string WebRequest::text() const { return std::string(state_->body.begin(), state_->body.end()); }
const WebHeaders& WebRequest::responseHeaders() const { return state_->headers; }
std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    return state_->headers.Get(name);
}
AsyncOperation WebRequest::operation() const { return state_->operation; }

// The bytes are taken as unsigned, so the shift gives an index from 0 to 15 even above 0x7F. The
// UTF-8 letter "é" (C3 A9) becomes "%C3%A9".
std::string WebRequest::EscapeURL(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> WebRequest::SchemeAndHost(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme = Lowered(url.substr(0, colon));
    for (char c : scheme)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return std::nullopt;
    if (url.substr(colon, 3) != "://") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host;
    // An IPv6 address holds colons of its own, so its brackets mark the end of the host:
    // "[::1]:80" gives "::1", without them. After the closing bracket only a port may follow.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return std::nullopt;
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return std::nullopt;
    for (unsigned char c : host)
        if (c <= ' ' || c == 0x7F || c == '\\') return std::nullopt;
    return std::make_pair(scheme, Lowered(host));
}

std::optional<std::string> WebRequest::Origin(std::string_view url) {
    auto target = SchemeAndHost(url);
    if (!target) return std::nullopt;
    // SchemeAndHost has accepted the address, so "://" is there, and a host that opens with a
    // bracket also closes it.
    std::string_view rest = url.substr(url.find("://") + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        std::string_view after = authority.substr(authority.find(']') + 1);
        if (!after.empty()) port = after.substr(1);
    } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
        port = authority.substr(colon + 1);
    }
    int number = target->first == "https" ? 443 : target->first == "http" ? 80 : 0;
    const int schemeDefault = number;
    if (!port.empty()) {
        if (port.size() > 5) return std::nullopt;
        number = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number > 65535) return std::nullopt;
    }
    // A host holding a colon can only have come from brackets, and they are put back to keep the
    // port apart.
    const bool bracketed = target->second.find(':') != std::string::npos;
    std::string origin = target->first + "://" + (bracketed ? "[" + target->second + "]" : target->second);
    if (number != schemeDefault) origin += ":" + std::to_string(number);
    return origin;
}

bool WebRequest::IsLoopbackHost(std::string_view host) {
    std::string h = Lowered(host);
    if (h == "localhost" || h == "::1" || h == "0:0:0:0:0:0:0:1") return true;
    // 127.a.b.c with four decimal parts
    if (h.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t i = 0;
    while (i <= h.size()) {
        size_t end = h.find('.', i);
        if (end == std::string::npos) end = h.size();
        std::string_view part(h.data() + i, end - i);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        i = end + 1;
    }
    return parts == 4;
}

bool WebRequest::IsSecureOrLoopback(std::string_view url) {
    auto target = SchemeAndHost(url);
    if (!target) return false;
    if (target->first == "https") return true;
    return target->first == "http" && IsLoopbackHost(target->second);
}

// TheDefaults reads the environment before the assignment, so the path given here wins and is not
// overwritten by a later call.
void WebRequest::SetDefaultCaFile(std::string path) { TheDefaults().caFile = std::move(path); }
const std::string& WebRequest::defaultCaFile() { return TheDefaults().caFile; }

void WebRequest::SetDefaultTimeouts(double connectSeconds, double idleSeconds) {
    auto& d = TheDefaults();
    d.connectTimeout = connectSeconds;
    d.idleTimeout = idleSeconds;
}

void WebRequest::ResetDefaults() {
    auto& d = TheDefaults();
    // Also clears `caFromEnvironment`, so the next use takes the CA file from the environment
    // afresh.
    d = Defaults{};
}

}  // namespace platform
