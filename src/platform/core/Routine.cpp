/*
 * Runs coroutines across frames, each on behalf of a behaviour and with a shared RoutineState in
 * the scheduler's list. A co_await writes what the routine waits for into that state through
 * await_suspend; RunFrameRoutines and RunEndOfFrameRoutines later test the waits and resume the
 * routines that are due. BeginFrameForRoutines has to come before them in a frame, since the
 * serials it advances decide which suspensions are old enough. Both passes walk a copy of the
 * list, because resumed code may start or stop routines, and drop the finished ones afterwards.
 */
#include "platform/core/Routine.h"

#include "platform/core/Behaviour.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"
#include "platform/core/WorldState.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace platform {

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, Operation, Awaited };

// One started routine, shared by the scheduler's list, its handles and those waiting for it.
// Finish destroys the coroutine frame, but the state can outlive it and still tell that the
// routine has finished.
struct RoutineState {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    std::shared_ptr<const Liveness> ownerLife;

    WaitKind wait = WaitKind::None;
    uint64_t suspendSerial = 0;
    double due = 0;
    std::function<bool()> predicate;
    std::optional<AsyncOperation> operation;
    std::shared_ptr<RoutineState> target;  // the routine waited for
    bool ownsTarget = false;               // started by `co_await Routine`: stops with this one
    std::vector<std::weak_ptr<RoutineState>> waiters;

    bool running = false;  // its code is on the stack: it can only be stopped once it suspends
    bool stopRequested = false;
    bool finished = false;
};

namespace {

// Sums of float frame times drift; a wait of 1 s after ten frames of 0.1 s should be over.
constexpr double kTimeSlack = 1e-6;

struct Scheduler {
    std::vector<std::shared_ptr<RoutineState>> all;  // in start order
    uint64_t serial = 0;
    uint64_t frameStartSerial = 0;
    uint64_t endOfFrameSerial = 0;
    RoutineState* current = nullptr;  // the routine whose code runs now, innermost first
};

Scheduler& Sched() {
    static Scheduler* s = new Scheduler();  // lives for the process: routines may end during exit
    return *s;
}

void Finish(const std::shared_ptr<RoutineState>& s, bool naturalEnd);
void Resume(const std::shared_ptr<RoutineState>& s);

// Destroying a coroutine that is not suspended is undefined behaviour, so a running one is only
// flagged; Resume or RunFrameRoutines ends it once control is back there.
void Stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->finished) return;
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    Finish(s, false);
}

void Finish(const std::shared_ptr<RoutineState>& s, bool naturalEnd) {
    if (s->finished) return;
    // Set before anything else, so that a destructor run by h.destroy() which stops this routine
    // again returns at once.
    s->finished = true;
    std::exception_ptr error;
    std::string where;
    if (s->handle) {
        // The promise lives in the coroutine frame, so the error is copied out before h.destroy()
        // frees it. The owner is described only while alive, as the raw pointer may dangle
        // otherwise.
        error = s->handle.promise().error;
        if (error && s->ownerLife && s->ownerLife->alive) where = "a routine of " + Describe(s->owner);
        Routine::Handle h = s->handle;
        s->handle = {};
        // Runs the destructors of the routine's locals; they may start or stop routines themselves.
        DispatchScope scope;
        h.destroy();
    }
    if (error) LogException(error, where.empty() ? "a routine" : where);
    auto target = std::move(s->target);
    s->target.reset();
    // Only a child begun by `co_await Routine` is stopped along with its parent; a routine waited
    // for through a handle keeps running.
    if (s->ownsTarget) Stop(target);
    s->predicate = nullptr;
    s->operation.reset();
    s->wait = WaitKind::None;

    // Whoever waited for a routine that ran to its end goes on at once, as a caller would after a return;
    // waiters of a stopped routine notice at their next frame check.
    auto waiters = std::move(s->waiters);
    s->waiters.clear();
    if (!naturalEnd) return;
    for (auto& weak : waiters) {
        auto w = weak.lock();
        // The code of an earlier waiter may have stopped a later one or moved it on, so each must
        // still be waiting for this very routine.
        if (!w || w->finished || w->running || w->wait != WaitKind::Awaited || w->target != s) continue;
        Resume(w);
    }
}

// Clears the old wait before running the code, because the next co_await writes a new one into the
// same fields. An exception that escapes the routine is stored in its promise and the coroutine
// still reaches its final suspension, so done() is true and waiters go on as after a normal end.
void Resume(const std::shared_ptr<RoutineState>& s) {
    if (s->finished || s->running || !s->handle) return;
    s->wait = WaitKind::None;
    s->target.reset();
    s->ownsTarget = false;
    s->predicate = nullptr;
    s->operation.reset();
    s->running = true;
    RoutineState* outer = Sched().current;
    Sched().current = s.get();
    {
        DispatchScope scope;
        s->handle.resume();
    }
    Sched().current = outer;
    s->running = false;
    bool ended = s->handle.done();
    if (ended || s->stopRequested) Finish(s, ended);
}

std::shared_ptr<RoutineState> Launch(Behaviour* owner, Routine::Handle handle) {
    auto s = std::make_shared<RoutineState>();
    s->handle = handle;
    s->owner = owner;
    s->ownerLife = owner->liveness();
    handle.promise().state = s;
    Sched().all.push_back(s);
    Resume(s);
    return s;
}

std::shared_ptr<RoutineState> StateOf(Routine::Handle h) { return h.promise().state.lock(); }

void Compact() {
    auto& all = Sched().all;
    std::erase_if(all, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

// Tells whether a wait is over, as seen from RunFrameRoutines. With due at 1.0, a clock of
// 0.9999995 already passes, as the slack lifts it to 1.0000005. Empty predicates do not get here,
// because await_ready lets them through without suspending.
bool Due(RoutineState& s) {
    switch (s.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::ScaledSeconds: return Time::time() + kTimeSlack >= s.due;
        case WaitKind::RealSeconds: return Time::realtimeSinceStartup() + kTimeSlack >= s.due;
        case WaitKind::Until: return s.predicate && s.predicate();
        case WaitKind::Operation: return !s.operation || s.operation->isDone();
        case WaitKind::Awaited: return !s.target || s.target->finished;
        case WaitKind::EndOfFrame:
        case WaitKind::None: return false;
    }
    return false;
}

}  // namespace

RoutineHandle StartRoutine(Behaviour* owner, Routine routine) {
    if (!routine.valid()) return {};
    return RoutineHandle(Launch(owner, routine.Release()));
}

void StopRoutine(const Behaviour* owner, const RoutineHandle& handle) {
    if (handle.state_ && handle.state_->owner == owner) Stop(handle.state_);
}

void StopRoutinesOf(const Behaviour* owner) {
    auto snapshot = Sched().all;
    for (auto& s : snapshot)
        if (s->owner == owner) Stop(s);
}

void StopEveryRoutine() {
    auto snapshot = Sched().all;
    for (auto& s : snapshot) Stop(s);
    Compact();
}

// Say this sets the serial to 5. A routine that suspended earlier holds 4 or less and may resume
// in RunFrameRoutines; one that suspends in this frame before that pass holds 5 and is passed
// over. RunEndOfFrameRoutines then moves the serial to 6 and resumes end-of-frame waits holding 5,
// while a routine that waits again in that phase holds 6 and is left for the next frame.
void BeginFrameForRoutines() { Sched().frameStartSerial = ++Sched().serial; }

void RunFrameRoutines() {
    auto snapshot = Sched().all;
    uint64_t frameStart = Sched().frameStartSerial;
    for (auto& s : snapshot) {
        if (s->finished || s->running || s->wait == WaitKind::None || s->wait == WaitKind::EndOfFrame) continue;
        if (s->suspendSerial >= frameStart) continue;  // waited during this frame: from the next one on
        bool due = false;
        bool failed = false;
        // A predicate may stop its own routine; the routine, whose frame holds the predicate's captures,
        // is only ended once the predicate has returned.
        s->running = true;
        try {
            DispatchScope scope;
            due = Due(*s);
        } catch (...) {
            LogException(std::current_exception(), "the wait condition of a routine of " + Describe(s->owner));
            failed = true;
        }
        s->running = false;
        // The running flag is down again, so Stop ends the routine here. A condition that threw
        // counts as a stop, so waiters are not resumed at once but find out in a frame check.
        if (failed || s->stopRequested) {
            Stop(s);
            continue;
        }
        if (due) Resume(s);
    }
    Compact();
}

void RunEndOfFrameRoutines() {
    uint64_t phase = Sched().endOfFrameSerial = ++Sched().serial;
    auto snapshot = Sched().all;
    for (auto& s : snapshot) {
        if (s->finished || s->running || s->wait != WaitKind::EndOfFrame) continue;
        if (s->suspendSerial >= phase) continue;
        Resume(s);
    }
    Compact();
}

int RunningRoutineCount() {
    int n = 0;
    for (auto& s : Sched().all)
        if (!s->finished) ++n;
    return n;
}

}  // namespace detail

// --- Routine ---------------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// The awaiter owns the coroutine until await_suspend launches it; if that never happens, the
// awaiter's destructor drops it.
RoutineAwaiter Routine::operator co_await() && {
    RoutineAwaiter a(RoutineAwaiter::Kind::Child);
    a.child_ = std::move(*this);
    return a;
}

bool RoutineHandle::running() const { return state_ && !state_->finished; }

RoutineAwaiter RoutineHandle::operator co_await() const {
    RoutineAwaiter a(RoutineAwaiter::Kind::Awaited);
    a.target_ = state_;
    return a;
}

// --- Waits -------------------------------------------------------------------------------------------------

RoutineAwaiter Wait::NextFrame() { return RoutineAwaiter(RoutineAwaiter::Kind::NextFrame); }
RoutineAwaiter Wait::EndOfFrame() { return RoutineAwaiter(RoutineAwaiter::Kind::EndOfFrame); }

RoutineAwaiter Wait::Seconds(double seconds) {
    RoutineAwaiter a(RoutineAwaiter::Kind::ScaledSeconds);
    // Negative, NaN and infinite values become 0, which still suspends until the next frame at the
    // earliest, because await_ready returns false for timed waits.
    a.seconds_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    return a;
}

RoutineAwaiter Wait::RealSeconds(double seconds) {
    RoutineAwaiter a(RoutineAwaiter::Kind::RealSeconds);
    a.seconds_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    return a;
}

RoutineAwaiter Wait::Until(std::function<bool()> predicate) {
    RoutineAwaiter a(RoutineAwaiter::Kind::Until);
    a.predicate_ = std::move(predicate);
    return a;
}

RoutineAwaiter Wait::While(std::function<bool()> predicate) {
    // Calling an empty function in the lambda below would throw std::bad_function_call;
    // Until(nullptr) ends at once instead.
    if (!predicate) return Until(nullptr);
    return Until([p = std::move(predicate)] { return !p(); });
}

RoutineAwaiter operator co_await(const AsyncOperation& operation) {
    RoutineAwaiter a(RoutineAwaiter::Kind::Operation);
    a.operation_ = operation;
    return a;
}

RoutineAwaiter::RoutineAwaiter(RoutineAwaiter&&) noexcept = default;
RoutineAwaiter::~RoutineAwaiter() = default;

// Returning true goes on without suspending. An exception from the predicate surfaces here inside
// the routine, which can catch it, whereas one thrown during RunFrameRoutines is logged and ends
// the routine.
bool RoutineAwaiter::await_ready() {
    // A routine stopped while it runs ends at its next wait, even one that is already over.
    if (const detail::RoutineState* self = detail::Sched().current; self && self->stopRequested) return false;
    switch (kind_) {
        case Kind::Until: return !predicate_ || predicate_();
        case Kind::Operation: return !operation_ || operation_->isDone();
        case Kind::Awaited: return !target_ || target_->finished;
        case Kind::Child: return !child_.valid();
        default: return false;
    }
}

bool RoutineAwaiter::await_suspend(Routine::Handle awaiting) {
    using detail::WaitKind;
    auto self = detail::StateOf(awaiting);
    if (!self) return true;  // not a started routine: cannot happen through the public API
    if (self->stopRequested) return true;  // stays suspended; the scheduler destroys it when it returns
    self->suspendSerial = detail::Sched().serial;
    switch (kind_) {
        case Kind::NextFrame: self->wait = WaitKind::NextFrame; break;
        case Kind::EndOfFrame: self->wait = WaitKind::EndOfFrame; break;
        case Kind::ScaledSeconds:
            self->wait = WaitKind::ScaledSeconds;
            self->due = Time::time() + seconds_;
            break;
        case Kind::RealSeconds:
            self->wait = WaitKind::RealSeconds;
            self->due = Time::realtimeSinceStartup() + seconds_;
            break;
        case Kind::Until:
            self->wait = WaitKind::Until;
            self->predicate = std::move(predicate_);
            break;
        case Kind::Operation:
            self->wait = WaitKind::Operation;
            self->operation = std::move(operation_);
            break;
        case Kind::Awaited:
            self->wait = WaitKind::Awaited;
            self->target = target_;
            target_->waiters.push_back(self);
            break;
        case Kind::Child: {
            // The child runs its first step now, inside this co_await, on the same behaviour.
            auto child = detail::Launch(self->owner, child_.Release());
            // The parent is not yet among the child's waiters, so Finish cannot have resumed it.
            // Here false continues the parent in this same step, and true leaves a parent that was
            // stopped meanwhile for Resume to destroy.
            if (child->finished) return self->stopRequested;  // ended at once: go straight on
            if (self->stopRequested) {
                detail::Stop(child);
                return true;
            }
            self->wait = WaitKind::Awaited;
            self->target = child;
            self->ownsTarget = true;
            child->waiters.push_back(self);
            break;
        }
    }
    return true;
}

}  // namespace platform
