/*
 * Implements a completion handle whose copies share one state object. Whoever does the work calls
 * SetProgress and then Complete or Fail; the first of these two wins, and later calls change
 * nothing. Both end in Finish, which marks the state done before it runs the callbacks. Nothing
 * here locks, so an operation belongs to one thread.
 */
#include "platform/core/AsyncOperation.h"

#include "platform/services/Log.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace detail {
struct AsyncOperationState {
    bool done = false;
    float progress = 0;
    std::string error;
    std::vector<std::function<void()>> callbacks;
};
}  // namespace detail

namespace {
void RunCallback(const std::function<void()>& callback) {
    // Caught one by one, so a throwing callback does not keep the later ones from running.
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error(std::string(e.what()) + " (in a completion callback of an asynchronous operation)");
    } catch (...) {
        Log::Error("Unknown exception (in a completion callback of an asynchronous operation)");
    }
}

void Finish(detail::AsyncOperationState& s, bool succeeded) {
    s.done = true;
    if (succeeded) s.progress = 1;
    // Moved out first. A callback that calls OnCompleted finds `done` set and runs its function at
    // once, so the list being walked never grows.
    auto callbacks = std::move(s.callbacks);
    s.callbacks.clear();
    for (auto& cb : callbacks)
        if (cb) RunCallback(cb);
}
}  // namespace

AsyncOperation::AsyncOperation() : state_(std::make_shared<detail::AsyncOperationState>()) {}

bool AsyncOperation::isDone() const { return state_->done; }
float AsyncOperation::progress() const { return state_->progress; }
bool AsyncOperation::failed() const { return !state_->error.empty(); }
const std::string& AsyncOperation::error() const { return state_->error; }

void AsyncOperation::SetProgress(float progress) {
    // std::clamp would let a NaN through, since its comparisons with NaN are false.
    if (state_->done || std::isnan(progress)) return;
    state_->progress = std::clamp(progress, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
    if (state_->done) return;
    auto keep = state_;  // a callback may drop the last copy of this operation
    Finish(*keep, true);
}

void AsyncOperation::Fail(std::string error) {
    if (state_->done) return;
    auto keep = state_;
    // failed() only looks for a non-empty message, so an empty one is replaced.
    keep->error = error.empty() ? "failed" : std::move(error);
    Finish(*keep, false);
}

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (!callback) return;
    if (state_->done) {
        RunCallback(callback);
        return;
    }
    state_->callbacks.push_back(std::move(callback));
}

}  // namespace platform
