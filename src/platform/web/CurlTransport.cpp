// The libcurl transport: one multi handle, driven without blocking once per frame.

#include <curl/curl.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/web/WebTransport.h"

namespace platform {

namespace {

// One request from Start to its completion. Curl holds raw pointers to this object, its body and
// its error buffer, so it lives behind a unique_ptr: moving that between containers leaves the
// address unchanged.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    Bytes body;  // the upload; curl reads it in place
    WebTransport::Done done;
    WebTransferResult result;
    int64_t limit = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first, because it still refers to the header list and the body.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n')) --e;
    return std::string(text.substr(b, e - b));
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    auto& body = t->result.body;
    // Stops a body that outgrows the limit while it arrives, even if no length was announced. With
    // a limit of 10 and 8 bytes held, a piece of 4 is refused whole. The flag lets Finish tell
    // this from other write errors.
    if (t->limit > 0 && static_cast<int64_t>(body.size() + n) > t->limit) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or an interim answer): only the last one's fields count.
        t->result.headers.Clear();
        return n;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;  // the blank end line, folded lines
    t->result.headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return n;
}

class CurlTransport final : public WebTransport {
public:
    CurlTransport() {
        // A function-local static, so curl's global setup runs once however many transports are
        // made.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)initialised;
        multi_ = curl_multi_init();
    }
    ~CurlTransport() override {
        // Easy handles have to leave the multi handle before it is cleaned up.
        CancelAll();
        if (multi_) curl_multi_cleanup(multi_);
    }

    // Sets up the curl handle and gets the request moving. The completion never runs from here:
    // even a failure to start is queued for the next Poll, so the caller has the id before it
    // hears the result.
    uint64_t Start(WebTransfer transfer, Done done) override {
        auto t = std::make_unique<Transfer>();
        t->id = nextId_++;
        t->done = std::move(done);
        t->limit = transfer.maxResponseBytes;
        // Moved before curl is given its address below, since curl does not copy the data passed
        // as CURLOPT_POSTFIELDS.
        t->body = std::move(transfer.body);
        CURL* e = curl_easy_init();
        t->easy = e;
        if (!e || !multi_) {
            t->result.error = "Unable to start a web request";
            failedAtStart_.push_back(std::move(t));
            return failedAtStart_.back()->id;
        }
        curl_easy_setopt(e, CURLOPT_URL, transfer.url.c_str());
        // Lets Poll find the Transfer again from the bare handle in curl's message.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        // Keeps curl from using signals for its timeouts, which is unsafe in a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are WebRequest's to follow, one checked hop at a time: libcurl would carry our headers
        // and the body to wherever the answer points.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // loopback never through a proxy
        curl_easy_setopt(e, CURLOPT_USERAGENT, "storyplayer");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!transfer.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, transfer.caFile.c_str());
        // Rounded up so that a tiny positive timeout becomes 1 ms; 0 would make curl fall back to
        // its own default.
        if (transfer.connectTimeoutSeconds > 0)
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(std::ceil(transfer.connectTimeoutSeconds * 1000)));
        if (transfer.idleTimeoutSeconds > 0) {
            // Gives up when less than 1 byte per second arrives for the whole idle time, so a slow
            // but moving transfer may go on. Whole seconds, rounded up: 2.3 becomes 3.
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                             std::max(1L, static_cast<long>(std::ceil(transfer.idleTimeoutSeconds))));
        }
        // Refuses at once when the announced length is over the limit; OnBody counts what really
        // arrives.
        if (t->limit > 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        if (transfer.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            // An empty vector's data may be null, and null would make curl ask its read callback
            // for the body.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.empty() ? "" : reinterpret_cast<const char*>(t->body.data()));
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        bool expectGiven = false;
        for (const auto& [name, value] : transfer.headers.entries()) {
            if (WebHeaders::NamesEqual(name, "Expect")) expectGiven = true;
            // "Name;" is curl's way of sending a field with an empty value ("Name:" would remove it).
            std::string field = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, field.c_str());
        }
        if (!expectGiven) t->headerList = curl_slist_append(t->headerList, "Expect:");  // no 100-continue wait
        // Curl keeps the pointer and does not copy the list, so it stays in the Transfer until the
        // handle is cleaned up.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

        // Copied now, because t is moved from on both paths below.
        uint64_t id = t->id;
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            t->result.error = "Unable to start a web request";
            failedAtStart_.push_back(std::move(t));
            return id;
        }
        running_.emplace(id, std::move(t));
        int stillRunning = 0;
        // If the request finishes already here, its message waits inside curl until Poll collects
        // it.
        curl_multi_perform(multi_, &stillRunning);  // starts resolving and connecting now
        return id;
    }

    // Drops a transfer without calling its completion, whether it is running or waiting to report
    // a failed start. An unknown id changes nothing.
    void Cancel(uint64_t id) override {
        auto it = running_.find(id);
        if (it != running_.end()) {
            curl_multi_remove_handle(multi_, it->second->easy);
            running_.erase(it);
        }
        std::erase_if(failedAtStart_, [id](const std::unique_ptr<Transfer>& t) { return t->id == id; });
    }

    void CancelAll() override {
        for (auto& [id, t] : running_) curl_multi_remove_handle(multi_, t->easy);
        running_.clear();
        failedAtStart_.clear();
    }

    // Gathers everything that has finished, then runs the completions. Failed starts are taken
    // first, so they are reported even when nothing is running.
    void Poll() override {
        std::vector<std::unique_ptr<Transfer>> finished = std::move(failedAtStart_);
        failedAtStart_.clear();
        if (!running_.empty()) {
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                // Read before the handle is removed, as removal invalidates the message.
                CURLcode code = msg->data.result;
                curl_multi_remove_handle(multi_, msg->easy_handle);
                if (!raw) continue;
                auto it = running_.find(raw->id);
                if (it == running_.end()) continue;
                Finish(*raw, code);
                // The Transfer itself stays where it is; only its ownership passes from the map to
                // the list, so erasing the entry does not destroy it.
                finished.push_back(std::move(it->second));
                running_.erase(it);
            }
        }
        // Completions run after the bookkeeping: they may start or cancel transfers.
        for (auto& t : finished) {
            // The callback and result are taken out and the Transfer destroyed first, so the curl
            // handle is already released when the completion runs.
            Done done = std::move(t->done);
            WebTransferResult result = std::move(t->result);
            t.reset();
            if (done) done(std::move(result));
        }
    }

    // True means a Poll is worth making, not that data came: with a transfer running it is true
    // after a timeout too. A waiting failed start returns true without any wait, and an idle
    // transport returns false at once.
    bool WaitForActivity(int timeoutMilliseconds) override {
        if (running_.empty()) return !failedAtStart_.empty();
        int fds = 0;
        curl_multi_poll(multi_, nullptr, 0, std::max(0, timeoutMilliseconds), &fds);
        return true;
    }

    size_t activeCount() const override { return running_.size() + failedAtStart_.size(); }

private:
    // Turns curl's outcome into the result. An HTTP error status such as 404 still counts as
    // completed, since an answer arrived; only a failed transfer gets an error text.
    static void Finish(Transfer& t, CURLcode code) {
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            t.result.completed = true;
            t.result.status = status;
            char* location = nullptr;
            // Curl gives the target as an absolute address. The string belongs to the handle, so
            // it is copied while the handle still exists.
            if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
                t.result.redirectUrl = location;
            return;
        }
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // May be 0 when the failure came before any status line.
        t.result.status = status;
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            t.result.error = "The answer is larger than " + std::to_string(t.limit) + " bytes";
        } else if (t.errorBuffer[0] != '\0') {
            t.result.error = std::string(curl_easy_strerror(code)) + ": " + t.errorBuffer;
        } else {
            t.result.error = curl_easy_strerror(code);
        }
        // A partial body is not handed on; headers already received stay in the result.
        t.result.body.clear();
    }

    CURLM* multi_ = nullptr;
    uint64_t nextId_ = 1;
    std::map<uint64_t, std::unique_ptr<Transfer>> running_;
    std::vector<std::unique_ptr<Transfer>> failedAtStart_;
};

struct TransportState {
    std::shared_ptr<WebTransport> current;
    bool pollRegistered = false;
};

TransportState& Transports() {
    static TransportState* s = new TransportState();  // outlives static destruction order of the tests
    return *s;
}

// Registers one hook for the life of the process. It looks up the current transport on every call,
// so replacing the transport needs no new hook, and its own shared_ptr keeps the polled one alive
// until Poll returns.
void EnsurePoll() {
    auto& s = Transports();
    if (s.pollRegistered) return;
    s.pollRegistered = true;
    FrameLoop::AddPollHook([] {
        auto transport = Transports().current;  // a completion may replace the transport
        if (transport) transport->Poll();
    });
}

}  // namespace

std::shared_ptr<WebTransport> MakeCurlTransport() { return std::make_shared<CurlTransport>(); }

std::shared_ptr<WebTransport> WebTransport::Current() {
    auto& s = Transports();
    if (!s.current) s.current = MakeCurlTransport();
    EnsurePoll();
    return s.current;
}

// The new transport is in place before the old one's transfers are dropped, without their
// completions. Passing the one already in use leaves its transfers alone; passing null makes the
// next Current() create a curl transport.
void WebTransport::SetCurrent(std::shared_ptr<WebTransport> transport) {
    auto& s = Transports();
    auto old = std::move(s.current);
    s.current = std::move(transport);
    if (old && old != s.current) old->CancelAll();
    EnsurePoll();
}

}  // namespace platform
