#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/web/WebTransport.h"

namespace platform {

// A transport without sockets for tests and fuzz targets: every transfer is recorded and answered, on a
// later Poll, by the next scripted result (or by the responder when the script is empty; a failure
// "No scripted answer" when there is neither). A result may be held back for some polls.
class ScriptedTransport final : public WebTransport {
public:
    using Responder = std::function<WebTransferResult(const WebTransfer&)>;

    void Push(WebTransferResult result, int pollsBeforeAnswer = 1);
    void SetResponder(Responder responder) { responder_ = std::move(responder); }

    const std::vector<WebTransfer>& transfers() const { return transfers_; }

    uint64_t Start(WebTransfer transfer, Done done) override;
    void Cancel(uint64_t id) override;
    void CancelAll() override;
    void Poll() override;
    bool WaitForActivity(int) override { return !pending_.empty(); }
    size_t activeCount() const override { return pending_.size(); }

private:
    struct Scripted {
        WebTransferResult result;
        int polls = 1;
    };
    struct Pending {
        uint64_t id;
        WebTransferResult result;
        int pollsLeft;
        Done done;
    };
    std::deque<Scripted> script_;
    Responder responder_;
    std::vector<WebTransfer> transfers_;
    std::vector<Pending> pending_;
    uint64_t nextId_ = 1;
};

}  // namespace platform
