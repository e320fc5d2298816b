#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/Files.h"
#include "platform/web/WebHeaders.h"

namespace platform {

// One exchange as WebRequest hands it to the transport.
struct WebTransfer {
    std::string method;  // "GET" or "POST"
    std::string url;
    WebHeaders headers;  // checked already: no CR, LF or NUL
    Bytes body;          // POST only
    int64_t maxResponseBytes = 0;
    double connectTimeoutSeconds = 0;
    double idleTimeoutSeconds = 0;  // no byte received for this long ends the transfer
    std::string caFile;             // empty: the system's trust store
};

// What came back. `completed` is false when no HTTP exchange finished (refused, cut, timed out, too large);
// then `error` says why. A completed exchange keeps its status, headers and body whatever the status.
// The transport never follows a redirect itself: for an answer that names a Location, `redirectUrl` is that
// address made absolute against the request's, and WebRequest decides whether to go there.
struct WebTransferResult {
    bool completed = false;
    long status = 0;
    WebHeaders headers;
    Bytes body;
    std::string error;
    std::string redirectUrl;
};

// The seam under WebRequest: libcurl's multi interface in the running player; tests and fuzz targets put a
// scripted one in its place. Completions are delivered only from Poll, which the frame loop calls once
// per frame on the main thread, never from inside Start.
class WebTransport {
public:
    using Done = std::function<void(WebTransferResult)>;

    virtual ~WebTransport() = default;
    // Returns an id for Cancel.
    virtual uint64_t Start(WebTransfer transfer, Done done) = 0;
    // The transfer ends without its completion being called; an unknown id is ignored.
    virtual void Cancel(uint64_t id) = 0;
    virtual void CancelAll() = 0;
    virtual void Poll() = 0;
    // Blocks up to the time-out until some transfer has news (for drivers and tests that would otherwise
    // spin frames while waiting on a socket). False when nothing is running.
    virtual bool WaitForActivity(int timeoutMilliseconds) = 0;
    virtual size_t activeCount() const = 0;

    // The transport in use; the libcurl one unless another was installed. The first use registers the
    // frame loop's poll of the current transport.
    static std::shared_ptr<WebTransport> Current();
    // Installs a transport (none: the libcurl one again). Transfers running on the replaced one are
    // cancelled: they never finish.
    static void SetCurrent(std::shared_ptr<WebTransport> transport);
};

// The libcurl transport: one multi handle, transfers driven without blocking from Poll.
std::shared_ptr<WebTransport> MakeCurlTransport();

}  // namespace platform
