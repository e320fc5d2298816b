#include "platform/web/WebRequest.h"

#include <cstdlib>

#include "platform/web/WebTransport.h"

namespace platform {

namespace {

struct Defaults {
    std::string caFile;
    double connectTimeout = WebRequest::kDefaultConnectTimeout;
    double idleTimeout = WebRequest::kDefaultIdleTimeout;
    bool caFromEnvironment = false;
};

Defaults& TheDefaults() {
    static Defaults d;
    if (!d.caFromEnvironment) {
        d.caFromEnvironment = true;
        if (const char* env = std::getenv("STORYPLAYER_CA_FILE")) d.caFile = env;
    }
    return d;
}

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

struct WebRequest::State {
    WebTransfer transfer;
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

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    if (name.empty()) throw WebHeaderError("A request header needs a name");
    for (unsigned char c : name)
        if (!IsTokenChar(c)) throw WebHeaderError("Invalid request header name: " + EscapeURL(name));
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            throw WebHeaderError("Invalid value of the request header " + std::string(name));
    if (state_->sent) return;
    state_->transfer.headers.Set(std::string(name), std::string(value));
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
    return state_->transfer.headers.Get(name);
}

void WebRequest::SetTimeouts(double connectSeconds, double idleSeconds) {
    state_->transfer.connectTimeoutSeconds = connectSeconds;
    state_->transfer.idleTimeoutSeconds = idleSeconds;
}

void WebRequest::SetMaxResponseBytes(int64_t bytes) { state_->transfer.maxResponseBytes = bytes; }

AsyncOperation WebRequest::Send() {
    auto s = state_;
    if (s->sent) return s->operation;
    s->sent = true;
    auto target = SchemeAndHost(s->transfer.url);
    if (!target || (target->first != "http" && target->first != "https")) {
        s->done = true;
        s->error = "Unsupported or malformed URL (only http and https are fetched)";
        s->operation.Fail(s->error);
        return s->operation;
    }
    s->transport = WebTransport::Current();
    // The transport holds the completion and the completion the state, so a request nobody keeps still
    // finishes; a cancelled transfer drops its completion and with it the state.
    s->transferId = s->transport->Start(s->transfer, [s](WebTransferResult result) {
        if (s->done) return;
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
    return s->operation;
}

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

void WebRequest::SetDefaultCaFile(std::string path) { TheDefaults().caFile = std::move(path); }
const std::string& WebRequest::defaultCaFile() { return TheDefaults().caFile; }

void WebRequest::SetDefaultTimeouts(double connectSeconds, double idleSeconds) {
    auto& d = TheDefaults();
    d.connectTimeout = connectSeconds;
    d.idleTimeout = idleSeconds;
}

void WebRequest::ResetDefaults() {
    auto& d = TheDefaults();
    d = Defaults{};
}

}  // namespace platform
