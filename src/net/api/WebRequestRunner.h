#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/api/ApiHeaders.h"
#include "platform/core/Routine.h"
#include "platform/services/Files.h"
#include "platform/web/WebHeaders.h"

namespace player {

// Posts bodies for the API client, each in its own routine on the shared RoutineHost, and limits how many
// run at once. The gate lets a post start while the number in flight is not above the limit, so the
// limit 1 lets two posts run together and a third wait. A post follows no redirect.
class WebRequestRunner : public std::enable_shared_from_this<WebRequestRunner> {
public:
    using OnLoaded = std::function<void(const platform::Bytes& body, const platform::WebHeaders& headers)>;
    using OnFail = std::function<void(const std::string& error)>;

    explicit WebRequestRunner(int32_t limit) : limit_(limit) {}  // made with std::make_shared

    // Exactly one of the two callbacks runs, from a later frame. A header value the platform refuses goes
    // out URL-escaped.
    void Request(std::string url, platform::Bytes body, ApiHeaders headers, OnLoaded onLoaded, OnFail onFail);

    int32_t limit() const { return limit_; }
    void SetLimit(int32_t limit) { limit_ = limit; }  // below 1: no gate
    int32_t inFlight() const { return inFlight_; }

private:
    struct Post;
    static platform::Routine Send(std::shared_ptr<WebRequestRunner> self, std::shared_ptr<Post> post);
    int32_t limit_;
    int32_t inFlight_ = 0;
};

}  // namespace player
