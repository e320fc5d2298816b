/*
 * Simulates an asynchronous start-up as a small state machine driven by Initialize and Poll.
 * Initialize starts an attempt or joins the running one by queueing its completion, and Poll
 * counts down the scripted number of frames. When the count runs out, Complete sets the final
 * state and then calls the waiting completions in the order they were queued. All of this lives in
 * one static object without a lock.
 */
#include "platform/services/OnlineServices.h"

#include <exception>
#include <vector>

#include "platform/services/Log.h"

namespace platform {

namespace {

struct ServicesState {
    OnlineServicesState state = OnlineServicesState::Uninitialized;
    std::string failure;
    int scriptPolls = 1;
    std::optional<std::string> scriptFailure;
    int pollsLeft = 0;
    std::vector<OnlineServices::Completion> waiting;
};
ServicesState& Services() {
    static ServicesState s;
    return s;
}

void Notify(const OnlineServices::Completion& done, bool ok, const std::string& error) {
    // Initialize may be called without a completion; the empty one is queued all the same and
    // skipped here.
    if (!done) return;
    // One caller's fault must not keep the others from hearing the result.
    try {
        done(ok, error);
    } catch (const std::exception& e) {
        Log::Error(std::string("Online services completion threw: ") + e.what());
    } catch (...) {
        Log::Error("Online services completion threw");
    }
}

void Complete() {
    auto& s = Services();
    bool ok = !s.scriptFailure.has_value();
    // The state is final before any completion runs, so one that asks for State() or calls
    // Initialize again sees the finished attempt.
    s.state = ok ? OnlineServicesState::Initialized : OnlineServicesState::Failed;
    s.failure = ok ? std::string() : *s.scriptFailure;
    // A copy, because a completion that retries after a failure clears s.failure while others
    // still need the text.
    std::string error = s.failure;
    // The list is moved out first: a completion that calls Initialize may add to s.waiting, which
    // would upset a loop running over it.
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    for (auto& done : waiting) Notify(done, ok, error);
}

}  // namespace

OnlineServicesState OnlineServices::State() { return Services().state; }

const std::string& OnlineServices::FailureMessage() { return Services().failure; }

void OnlineServices::Initialize(Completion done) {
    auto& s = Services();
    switch (s.state) {
        case OnlineServicesState::Initialized:
            Notify(done, true, {});
            return;
        case OnlineServicesState::Initializing:
            s.waiting.push_back(std::move(done));
            return;
        case OnlineServicesState::Uninitialized:
        case OnlineServicesState::Failed:
            s.state = OnlineServicesState::Initializing;
            s.failure.clear();
            // The count is copied when the attempt starts, so scripting a new one does not alter
            // an attempt under way.
            s.pollsLeft = s.scriptPolls;
            s.waiting.push_back(std::move(done));
            // With zero polls the completion runs before Initialize returns.
            if (s.pollsLeft <= 0) Complete();
            return;
    }
}

void OnlineServices::Poll() {
    auto& s = Services();
    if (s.state != OnlineServicesState::Initializing) return;
    // With two polls scripted, the first call leaves 1 and the second reaches 0 and completes.
    if (--s.pollsLeft <= 0) Complete();
}

void OnlineServices::ScriptInitialization(int polls, std::optional<std::string> failure) {
    auto& s = Services();
    s.scriptPolls = polls;
    s.scriptFailure = std::move(failure);
}

void OnlineServices::Reset() { Services() = ServicesState{}; }

}  // namespace platform
