#include "storage/resources/DownloadRunner.h"

#include "platform/web/WebRequest.h"

namespace player {

struct DownloadRunner::Pending {
    std::string url;
    platform::WebHeaders headers;
    OnLoaded onLoaded;
    OnFail onFail;
    int64_t maxResponseBytes = 0;
};

void DownloadRunner::Request(std::string url, platform::WebHeaders headers, OnLoaded onLoaded, OnFail onFail,
                             int64_t maxResponseBytes) {
    auto pending = std::make_shared<Pending>(
        Pending{std::move(url), std::move(headers), std::move(onLoaded), std::move(onFail), maxResponseBytes});
    StartRoutine(Run(std::move(pending)));
}

platform::Routine DownloadRunner::Run(std::shared_ptr<Pending> pending) {
    // "Greater than": with the limit 4 a fifth request still starts.
    while (limit >= 1 && activeRequests > limit) co_await platform::Wait::NextFrame();
    ++activeRequests;
    // The count drops after the callbacks, also when one throws.
    struct Done {
        int32_t& count;
        ~Done() { --count; }
    } done{activeRequests};

    auto request = platform::WebRequest::Get(pending->url);
    // A routine ended with its object leaves no transfer running behind it.
    struct AbortUnfinished {
        platform::WebRequest& request;
        ~AbortUnfinished() {
            if (!request.isDone()) request.Abort();
        }
    } abortUnfinished{request};
    if (pending->maxResponseBytes > 0) request.SetMaxResponseBytes(pending->maxResponseBytes);
    // Storage may hand a file on to another address, but only where a key could go, and the key itself
    // stays with the host it was given for.
    request.SetRedirectPolicy({.maxHops = kMaxRedirects, .secureOrLoopbackOnly = true});
    std::string refused;
    for (const auto& [name, value] : pending->headers.entries()) {
        try {
            request.SetRequestHeader(name, value, platform::WebRequest::HeaderScope::OwnOriginOnly);
        } catch (const platform::WebHeaderError& e) {
            refused = e.what();
            break;
        }
    }
    if (!refused.empty()) {
        if (pending->onFail) pending->onFail(refused);
        co_return;
    }
    co_await request.Send();
    if (request.succeeded()) {
        if (pending->onLoaded) pending->onLoaded(request.body(), request.responseHeaders());
    } else if (pending->onFail) {
        pending->onFail(request.error());
    }
}

}  // namespace player
