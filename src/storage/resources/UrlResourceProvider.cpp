/*
 * Turns resource names into web addresses and fetches each with a GET. The provider resolves a
 * name against its base address and answers with nothing if no address comes out; otherwise it
 * passes the address to one runner shared by all URL providers. The runner's coroutine waits for a
 * free place, sends the request and calls back with the body. Address checks work on the text
 * alone, without any network access.
 */
#include "storage/resources/UrlResourceProvider.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/web/WebRequest.h"
#include "storage/resources/ResourcePaths.h"

namespace player {

platform::Ref<UrlDownloadRunner> UrlDownloadRunner::shared_;

namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only `a` is lowered, so `b` must be given in lower case: "HTTP" matches "http", but not the
// other way round.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The host part of "//authority..." is there: not empty once user information and port are taken off.
bool HasHost(std::string_view rest) {
    if (rest.substr(0, 2) != "//") return false;
    std::string_view authority = rest.substr(2);
    // The authority ends at the first slash, question mark or hash, or with the text. From
    // "//user:pw@host:80/x" this leaves "user:pw@host:80", the next step "host:80", and the port
    // check "host".
    authority = authority.substr(0, authority.find_first_of("/?#"));
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An IPv6 address contains colons itself, so it is handled before the search for a port.
    // "[::1]" and "[::1]:8080" pass, while "[]" fails because its closing bracket stands at index
    // 1.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos || close < 2) return false;
        std::string_view after = authority.substr(close + 1);
        if (after.empty()) return true;
        if (after.front() != ':') return false;
        return std::all_of(after.begin() + 1, after.end(), IsDigit);
    }
    size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        // An empty port is accepted, as in "host:", since all_of is true for an empty range;
        // "host:8a" is refused.
        if (!std::all_of(port.begin(), port.end(), IsDigit)) return false;
        authority = authority.substr(0, colon);
    }
    return !authority.empty();
}

}  // namespace

bool UrlResourceProvider::IsAbsoluteUri(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes above 0x7F are negative and would count as control
        // characters; the cast lets UTF-8 text through.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    size_t colon = text.find(':');
    // One letter before the colon is a drive ("C:"), not a scheme.
    if (colon == std::string_view::npos || colon < 2 || colon + 1 >= text.size()) return false;
    if (!IsAlpha(text[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    std::string_view scheme = text.substr(0, colon);
    if (EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https")) return HasHost(text.substr(colon + 1));
    return true;
}

std::optional<std::string> UrlResourceProvider::Resolve(const std::optional<std::string>& baseUrl,
                                                        bool allowForeignUrls, std::string_view name) {
    // Without a base the name is passed on unchecked, and `allowForeignUrls` has no effect.
    if (!baseUrl) return std::string(name);
    if (IsAbsoluteUri(name)) {
        if (allowForeignUrls) return std::string(name);
        const std::string& base = *baseUrl;
        // An exact, case-sensitive comparison; a name shorter than the base yields a shorter piece
        // and so fails as well.
        if (name.substr(0, base.size()) != base) return std::nullopt;
        // A base that ends in a slash already marks a boundary, so the matching prefix is enough.
        // Past this line the name is longer than the base, which keeps the index below in range.
        // For a base ending in "/x", names going on as "/x/y" or "/x?y" pass and "/xy" gets
        // nothing.
        if (base.empty() || base.back() == '/' || name.size() == base.size()) return std::string(name);
        char next = name[base.size()];
        if (next == '/' || next == '?' || next == '#') return std::string(name);
        return std::nullopt;
    }
    return ResourcePaths::Join(*baseUrl, name);
}

UrlResourceProvider::UrlResourceProvider(std::string baseUrl, bool allowForeignUrls)
    : allowForeignUrls_(allowForeignUrls) {
    // Any other base is dropped without a message, and the provider then behaves as if it had been
    // given none.
    if (IsAbsoluteUri(baseUrl)) baseUrl_ = std::move(baseUrl);
}

// The result says nothing about success: a refused name also returns true, with `location` empty,
// so callers must test `location`.
bool UrlResourceProvider::ResolvePathImplementation(const std::string& name, std::optional<std::string>& location) {
    location = Resolve(baseUrl_, allowForeignUrls_, name);
    return true;
}

// A name that is empty or resolves to nothing is answered before this function returns, whereas a
// download answers later; callers must cope with both.
void UrlResourceProvider::LoadDataImplementation(const std::string& name, DataCallback callback) {
    if (name.empty()) {
        callback(std::nullopt);
        return;
    }
    std::optional<std::string> location;
    ResolvePathImplementation(name, location);  // virtual: a subclass may answer another place
    if (!location || location->empty()) {
        callback(std::nullopt);
        return;
    }
    UrlDownloadRunner::Shared().Download(std::move(*location), maxConnections, std::move(callback));
}

UrlDownloadRunner& UrlDownloadRunner::Shared() {
    // A runner that still exists but is disabled or inactive is replaced too. The new one counts
    // its running requests from 0.
    if (!shared_ || !shared_->isActiveAndEnabled()) {
        auto* object = platform::Object::Create("WebResProvider");
        shared_ = object->AddComponent<UrlDownloadRunner>();
    }
    return *shared_;
}

void UrlDownloadRunner::Reset() { shared_.Reset(); }

void UrlDownloadRunner::Download(std::string url, int32_t maxConnections, ResourceProvider::DataCallback callback) {
    StartRoutine(Run(std::move(url), maxConnections, std::move(callback)));
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first suspension.
platform::Routine UrlDownloadRunner::Run(std::string url, int32_t maxConnections,
                                         ResourceProvider::DataCallback callback) {
    while (maxConnections >= 1 && activeRequests > maxConnections) co_await platform::Wait::NextFrame();
    // Raised only after the wait, so requests still waiting are not counted against the limit.
    ++activeRequests;
    // Lowers the count however the coroutine ends, be it by finishing, by an exception or by being
    // destroyed while suspended; a missed decrement would take up a place for good.
    struct Done {
        int32_t& count;
        ~Done() { --count; }
    } done{activeRequests};
    auto request = platform::WebRequest::Get(std::move(url));
    // Declared after `request`, so it is destroyed first and can still use it. It matters when the
    // coroutine is dropped during Send: the unfinished transfer is aborted.
    struct AbortUnfinished {
        platform::WebRequest& request;
        ~AbortUnfinished() {
            if (!request.isDone()) request.Abort();
        }
    } abortUnfinished{request};
    co_await request.Send();
    std::optional<platform::Bytes> body;
    if (request.succeeded()) body = request.body();
    // The request still counts as running during the callback, since its place is given back only
    // when the coroutine's locals are destroyed.
    if (callback) callback(std::move(body));
}

}  // namespace player
