#pragma once

#include "platform/core/AsyncOperation.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Behaviour;
class RoutineAwaiter;

class Routine;
class RoutineHandle;

namespace detail {
struct RoutineState;
RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
void StopRoutine(const Behaviour* owner, const RoutineHandle& handle);
}  // namespace detail

// The return type of a routine: a coroutine that runs across frames on a behaviour.
//
//     Routine FadeOut(float seconds) {
//         for (float t = 0; t < seconds; t += Time::deltaTime()) { ...; co_await Wait::NextFrame(); }
//     }
//     auto handle = StartRoutine(FadeOut(0.5f));
//
// A routine does nothing until it is started; StartRoutine runs it up to its first wait and then it moves
// on by one step per frame. Prefer member functions or free functions taking their arguments by value: a
// coroutine lambda's captures die with the lambda object, before the routine has run.
//
// g++ 12 destroys the by-value captures of a lambda written inside a co_await expression twice (a compiler
// fault). Inside routines, capture by reference (the routine's locals outlive the wait), or name the lambda
// first:
//     co_await Wait::Until([op] { return op.isDone(); });    // wrong with g++ 12: `op` destroyed twice
//     co_await Wait::Until([&op] { return op.isDone(); });   // fine
//     co_await op;                                            // fine, and says it best
class Routine {
public:
    struct promise_type {
        std::weak_ptr<detail::RoutineState> state;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();  // a routine never started is dropped here, its locals destroyed

    bool valid() const { return static_cast<bool>(handle_); }

    // `co_await Other(...)` inside a routine starts Other on the same behaviour and waits for its end.
    RoutineAwaiter operator co_await() &&;

private:
    friend class RoutineAwaiter;
    friend RoutineHandle detail::StartRoutine(Behaviour* owner, Routine routine);
    explicit Routine(Handle h) : handle_(h) {}
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    Handle handle_{};
};

// A started routine. Copies refer to the same routine; a default handle refers to none.
class RoutineHandle {
public:
    RoutineHandle() = default;

    bool running() const;  // started and neither finished nor stopped
    bool done() const { return !running(); }
    bool operator==(const RoutineHandle&) const = default;

    // `co_await handle` waits, inside another routine, until this one has finished or was stopped.
    RoutineAwaiter operator co_await() const;

private:
    friend class RoutineAwaiter;
    friend RoutineHandle detail::StartRoutine(Behaviour* owner, Routine routine);
    friend void detail::StopRoutine(const Behaviour* owner, const RoutineHandle& handle);
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::RoutineState> state_;
};

// What a routine can wait for. Frame-based waits end at the earliest in the next frame.
struct Wait {
    // Resumes in the next frame, after every Update.
    static RoutineAwaiter NextFrame();
    // Resumes at the end of this frame, after the render hooks (of the next frame when waited for between
    // frames or at the end of a frame).
    static RoutineAwaiter EndOfFrame();
    // Seconds of scaled time (Time::time); a time scale of 0 holds it.
    static RoutineAwaiter Seconds(double seconds);
    // Seconds of real time (Time::realtimeSinceStartup), whatever the time scale.
    static RoutineAwaiter RealSeconds(double seconds);
    // Until the predicate holds: checked at once, then once per frame after every Update.
    static RoutineAwaiter Until(std::function<bool()> predicate);
    // While the predicate holds.
    static RoutineAwaiter While(std::function<bool()> predicate);
};

// The awaitable behind every wait. Only routines (functions returning Routine) can wait.
class RoutineAwaiter {
public:
    bool await_ready();
    bool await_suspend(Routine::Handle awaiting);
    void await_resume() const noexcept {}

    RoutineAwaiter(RoutineAwaiter&&) noexcept;
    ~RoutineAwaiter();

private:
    friend struct Wait;
    friend class Routine;
    friend class RoutineHandle;
    friend RoutineAwaiter operator co_await(const AsyncOperation& operation);

    enum class Kind { NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, Operation, Awaited, Child };
    explicit RoutineAwaiter(Kind kind) : kind_(kind) {}

    Kind kind_;
    double seconds_ = 0;
    std::function<bool()> predicate_;
    std::optional<AsyncOperation> operation_;
    std::shared_ptr<detail::RoutineState> target_;
    Routine child_;
};

// `co_await operation;` waits until the operation is done: checked at once, then once per frame.
RoutineAwaiter operator co_await(const AsyncOperation& operation);

}  // namespace platform
