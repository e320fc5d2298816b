#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class RoutineAwaiter;

namespace detail {
struct AsyncOperationState;
}

// Something that finishes later on the main thread: a scene load, a download. Copies share one operation.
// Routines wait for it with `co_await operation;`.
class AsyncOperation {
public:
    AsyncOperation();  // a new operation, not yet done

    bool isDone() const;
    float progress() const;  // 0 to 1; 1 once done
    bool failed() const;
    const std::string& error() const;  // why it failed; empty otherwise

    // For whoever carries the operation out.
    void SetProgress(float progress);  // clamped to [0, 1]; ignored once done
    void Complete();                    // done, progress 1, completion callbacks run once
    void Fail(std::string error);       // done with an error (progress stays); callbacks run once

    // Runs when the operation is done; at once when it already is.
    void OnCompleted(std::function<void()> callback);

    bool operator==(const AsyncOperation& o) const { return state_ == o.state_; }

private:
    friend class RoutineAwaiter;
    friend RoutineAwaiter operator co_await(const AsyncOperation& operation);
    std::shared_ptr<detail::AsyncOperationState> state_;
};

}  // namespace platform
