#include "net/api/WebRequestRunner.h"

#include "platform/core/Routine.h"
#include "platform/core/RoutineHost.h"
#include "platform/web/WebRequest.h"

namespace player {

namespace {

bool NamesEqual(std::string_view a, std::string_view b) { return platform::WebHeaders::NamesEqual(a, b); }

}  // namespace

void SetApiHeader(ApiHeaders& headers, const std::string& name, std::string value) {
    std::erase_if(headers, [&](const auto& entry) { return NamesEqual(entry.first, name); });
    headers[name] = std::move(value);
}

struct WebRequestRunner::Post {
    std::string url;
    platform::Bytes body;
    ApiHeaders headers;
    OnLoaded onLoaded;
    OnFail onFail;
};

void WebRequestRunner::Request(std::string url, platform::Bytes body, ApiHeaders headers, OnLoaded onLoaded,
                               OnFail onFail) {
    auto post = std::make_shared<Post>(
        Post{std::move(url), std::move(body), std::move(headers), std::move(onLoaded), std::move(onFail)});
    platform::RoutineHost::StartRoutine(Send(shared_from_this(), std::move(post)));
}

platform::Routine WebRequestRunner::Send(std::shared_ptr<WebRequestRunner> self, std::shared_ptr<Post> post) {
    while (self->limit_ >= 1 && self->inFlight_ > self->limit_) co_await platform::Wait::NextFrame();
    ++self->inFlight_;
    auto request = platform::WebRequest::Post(post->url, std::move(post->body), "");
    // The token form and the bearer token go to the configured server and nowhere else.
    request.SetRedirectPolicy({.maxHops = 0});
    std::string refused;
    for (const auto& [name, value] : post->headers) {
        try {
            request.SetRequestHeader(name, value);
        } catch (const platform::WebHeaderError&) {
            try {
                request.SetRequestHeader(name, platform::WebRequest::EscapeURL(value));
            } catch (const platform::WebHeaderError& e) {
                refused = e.what();  // a name no escaping can mend
                break;
            }
        }
    }
    if (refused.empty()) co_await request.Send();
    --self->inFlight_;
    if (!refused.empty())
        post->onFail(refused);
    else if (request.succeeded())
        post->onLoaded(request.body(), request.responseHeaders());
    else
        post->onFail(request.error());
}

}  // namespace player
