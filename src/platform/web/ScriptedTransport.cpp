/*
 * Serves prepared answers in place of a network. Start settles the answer at once and stores it
 * with a countdown; Poll lowers the countdowns and delivers what is due, in starting order.
 */
#include "platform/web/ScriptedTransport.h"

namespace platform {

void ScriptedTransport::Push(WebTransferResult result, int pollsBeforeAnswer) {
    script_.push_back({std::move(result), pollsBeforeAnswer});
}

uint64_t ScriptedTransport::Start(WebTransfer transfer, Done done) {
    uint64_t id = nextId_++;
    Pending p{id, {}, 1, std::move(done)};
    if (!script_.empty()) {
        p.result = std::move(script_.front().result);
        p.pollsLeft = script_.front().polls;
        script_.pop_front();
    } else if (responder_) {
        p.result = responder_(transfer);
    } else {
        p.result.error = "No scripted answer";
    }
    transfers_.push_back(std::move(transfer));
    pending_.push_back(std::move(p));
    return id;
}

void ScriptedTransport::Cancel(uint64_t id) {
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

void ScriptedTransport::CancelAll() { pending_.clear(); }

void ScriptedTransport::Poll() {
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A count of 1, or anything lower, answers on the next Poll; 3 answers on the third.
        if (--it->pollsLeft <= 0) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after the loop because a completion may start or cancel transfers, which changes
    // pending_.
    for (auto& p : due)
        if (p.done) p.done(std::move(p.result));
}

}  // namespace platform
