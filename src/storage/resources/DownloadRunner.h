#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/services/Files.h"
#include "platform/web/WebHeaders.h"

namespace player {

// Runs the web resource provider's HTTP GETs as routines on its engine object ("WebResProvider"), under
// one concurrency gate for every provider. A request waits, a frame at a time, while more than `limit`
// are running, so with the limit 4 a fifth still starts: at most limit + 1 run at once (below 1: no gate).
//
// A file may lie behind up to kMaxRedirects redirects, each https or http to a loopback host and never
// from https down to http; the request's headers (the customer keys) go only to the first address's origin.
//
// Exactly one callback runs per request, in a later frame (or at once for a refused header), and before
// `activeRequests` drops: a retry started from onFail passes the gate with its predecessor still counted.
// Requests still running when the object is destroyed end with it, without callbacks, as routines do.
class DownloadRunner : public platform::Behaviour {
public:
    using OnLoaded = std::function<void(platform::Bytes body, const platform::WebHeaders& headers)>;
    using OnFail = std::function<void(const std::string& error)>;

    static constexpr int kMaxRedirects = 3;

    int32_t limit = 4;
    int32_t activeRequests = 0;

    // Starts one request routine and returns. `maxResponseBytes` above 0 replaces the platform's cap on
    // the body; a longer body is a failure.
    void Request(std::string url, platform::WebHeaders headers, OnLoaded onLoaded, OnFail onFail,
                 int64_t maxResponseBytes = 0);

private:
    struct Pending;
    platform::Routine Run(std::shared_ptr<Pending> pending);
};

}  // namespace player
