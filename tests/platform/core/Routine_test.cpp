/*
 * Runs coroutines on host behaviours through hand-stepped frames and checks when they resume, end
 * and are freed. StartRoutine runs the body up to its first unfinished wait inside the call, and
 * Frames(n) then drives the later steps. Routines write to the fixture's journal or to a local
 * frame number, so order and timing are compared exactly. A Sentinel among a routine's locals adds
 * the moment its coroutine frame is destroyed, which tells a routine that was really freed from
 * one that merely stopped being stepped.
 */
#include "platform/WorldFixture.h"

#include "platform/core/AsyncOperation.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

#include <functional>
#include <stdexcept>

using namespace platform;

namespace {

using Journal = std::vector<std::string>;

// Notes its end when the routine's frame is destroyed, however the routine ended.
struct Sentinel {
    Journal& j;
    std::string label;
    ~Sentinel() { j.push_back(label + " destroyed"); }
};

Routine Steps(Journal& j) {
    Sentinel s{j, "steps"};
    j.push_back("step 1");
    co_await Wait::NextFrame();
    j.push_back("step 2 frame " + std::to_string(Time::frameCount()));
    co_await Wait::NextFrame();
    j.push_back("step 3 frame " + std::to_string(Time::frameCount()));
}

// The label is taken by value because a coroutine copies its parameters into its own frame, where
// the text outlasts the start call. The journal is only a reference and must outlive the routine.
// The loop has no exit, so this routine ends only by being stopped.
Routine Forever(Journal& j, std::string label) {
    Sentinel s{j, label};
    for (;;) {
        j.push_back(label + " frame " + std::to_string(Time::frameCount()));
        co_await Wait::NextFrame();
    }
}

// The caller's variable is written through a reference once the wait is over, so it must outlive
// the routine. Callers begin with -1, which no frame count equals, to tell a wait still pending
// from one that ended at frame 0.
Routine RecordAfter(RoutineAwaiter wait, int64_t& frame) {
    co_await std::move(wait);
    frame = Time::frameCount();
}

Host* MakeHost(const char* name = "host") { return Object::Create(name)->AddComponent<Host>(); }

}  // namespace

TEST_F(WorldTest, StartRunsTheFirstStepInsideTheCallThenOneStepPerFrame) {
    Journal& j = journal;
    Host* host = MakeHost();
    j.push_back("before");
    RoutineHandle h = host->StartRoutine(Steps(j));
    j.push_back("after");
    EXPECT_TRUE(h.running());
    // Steps needs only two frames after its start; the third shows that the finished routine adds
    // nothing and that its handle can still be asked.
    Frames(3);
    EXPECT_EQ(j, (Journal{"before", "step 1", "after", "step 2 frame 1", "step 3 frame 2", "steps destroyed"}));
    EXPECT_TRUE(h.done());
    EXPECT_EQ(World::routineCount(), 0);
}

TEST_F(WorldTest, RoutinesRunAfterUpdateAndBeforeLateUpdate) {
    Journal& j = journal;
    struct Starter : Recorder {
        using Recorder::Recorder;
        void Start() override {
            Recorder::Start();
            StartRoutine(Forever(journal_, "routine"));
        }
    };
    Object::Create("o")->AddComponent<Starter>(j, "o");
    // Drops what the recorder noted while it was being added, so the expected list begins with the
    // first frame.
    j.clear();
    Frames(2);
    // The first step runs inside Start and so lands before the first Update. Only frame 2 shows
    // the regular place of a routine step, between Update and LateUpdate.
    EXPECT_EQ(j, (Journal{"o:Start", "routine frame 1", "o:Update", "o:LateUpdate", "o:Update",
                          "routine frame 2", "o:LateUpdate"}));
}

TEST_F(WorldTest, EndOfFrameWaitsResumeAfterTheRenderHooks) {
    Journal& j = journal;
    struct Ender : Behaviour {
        Journal* j = nullptr;
        static Routine AtEnd(Journal& j) {
            co_await Wait::EndOfFrame();
            j.push_back("end of frame " + std::to_string(Time::frameCount()));
        }
        void Update() override {
            if (Time::frameCount() == 1) StartRoutine(AtEnd(*j));
        }
        void LateUpdate() override { j->push_back("late"); }
    };
    auto* e = Object::Create("e")->AddComponent<Ender>();
    // Update and LateUpdate read this pointer, so it has to be set before the first frame is
    // stepped.
    e->j = &j;
    FrameLoop::AddRenderHook([&](FrameBuffer&) { j.push_back("render"); });
    // Waited for between frames, the end of the next frame is meant.
    MakeHost()->StartRoutine(Ender::AtEnd(j));
    Frames(2);
    // The routine begun before frame 1 and the one begun in its Update both resume at the end of
    // frame 1. Neither waits again, so frame 2 adds only its late and render entries.
    EXPECT_EQ(j, (Journal{"late", "render", "end of frame 1", "end of frame 1", "late", "render"}));
}

TEST_F(WorldTest, ScaledAndRealSecondsUnderHalfTimeScale) {
    Host* host = MakeHost();
    Time::SetTimeScale(0.5f);
    int64_t scaled = -1, real = -1;
    host->StartRoutine(RecordAfter(Wait::Seconds(1.0), scaled));
    host->StartRoutine(RecordAfter(Wait::RealSeconds(1.0), real));
    // 25 frames of 0.1 give 2.5 real seconds and, at half scale, 1.25 scaled seconds, enough for
    // both one-second waits to end.
    Frames(25, 0.1f);
    EXPECT_EQ(real, 10);    // ten frames of 0.1 real seconds
    EXPECT_EQ(scaled, 20);  // scaled time moves at half the rate
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::time(), 1.25, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 2.5, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.5, 1e-6);
}

TEST_F(WorldTest, ZeroTimeScaleHoldsScaledWaitsOnly) {
    Host* host = MakeHost();
    Time::SetTimeScale(0);
    int64_t scaled = -1, real = -1, zero = -1;
    host->StartRoutine(RecordAfter(Wait::Seconds(1.0), scaled));
    host->StartRoutine(RecordAfter(Wait::RealSeconds(1.0), real));
    host->StartRoutine(RecordAfter(Wait::Seconds(0), zero));
    Frames(30, 0.1f);
    EXPECT_EQ(real, 10);
    EXPECT_EQ(scaled, -1);
    EXPECT_EQ(zero, 1);  // no time needed, but still the next frame
    EXPECT_EQ(Time::time(), 0.0);
    // The scaled wait gathered nothing during the 30 frames at scale 0 but is still pending. It
    // now needs the full second, ten frames of 0.1, and so ends at frame 40.
    Time::SetTimeScale(1);
    Frames(10, 0.1f);
    EXPECT_EQ(scaled, 40);
}

TEST_F(WorldTest, PredicatesAreCheckedAtOnceThenOncePerFrame) {
    Journal& j = journal;
    Host* host = MakeHost();
    int checks = 0;
    bool ready = false;
    // The lambda takes what it needs as parameters instead of captures. A coroutine's parameters
    // are kept in its frame, while captures stay in the lambda object, which would then have to
    // outlive the routine.
    auto routine = [](Journal& j, int& checks, bool& ready) -> Routine {
        co_await Wait::Until([] { return true; });
        j.push_back("true at once");
        co_await Wait::Until([&] {
            ++checks;
            return ready;
        });
        j.push_back("ready at frame " + std::to_string(Time::frameCount()));
    };
    host->StartRoutine(routine(j, checks, ready));
    EXPECT_EQ(j, (Journal{"true at once"}));
    EXPECT_EQ(checks, 1);
    Frames(3);
    // One check inside the start call plus one in each of three frames makes 4. The fifth, in
    // frame 4, finds the flag set, and frame 5 checks no more because the wait is over.
    EXPECT_EQ(checks, 4);
    ready = true;
    Frames(2);
    EXPECT_EQ(checks, 5);
    EXPECT_EQ(j.back(), "ready at frame 4");
}

TEST_F(WorldTest, AsyncOperationsAreAwaited) {
    Host* host = MakeHost();
    AsyncOperation pending, finished;
    finished.Complete();
    int64_t atPending = -1, atFinished = -1;
    // The operation is passed by value, yet completing the test's own object ends the wait, so
    // copies stand for the same operation.
    auto wait = [](AsyncOperation op, int64_t& frame) -> Routine {
        co_await op;
        frame = Time::frameCount();
    };
    host->StartRoutine(wait(finished, atFinished));
    host->StartRoutine(wait(pending, atPending));
    EXPECT_EQ(atFinished, 0);  // already done: no wait at all
    Frames(2);
    EXPECT_EQ(atPending, -1);
    pending.SetProgress(0.5f);
    EXPECT_FLOAT_EQ(pending.progress(), 0.5f);
    pending.Complete();
    Frames(1);
    // Complete does not resume the routine itself, which would have recorded frame 2. The waiting
    // routine finds out in the step of the next frame.
    EXPECT_EQ(atPending, 3);
}

TEST_F(WorldTest, AwaitingARoutineRunsItAndGoesOnWhenItEnds) {
    Journal& j = journal;
    auto child = [](Journal& j) -> Routine {
        j.push_back("child start");
        co_await Wait::NextFrame();
        j.push_back("child end frame " + std::to_string(Time::frameCount()));
    };
    auto instant = [](Journal& j) -> Routine {
        j.push_back("instant");
        co_return;
    };
    // The captured references are read through this lambda object after the parent routine has
    // begun, so the object has to stay alive until that routine ends.
    auto parent = [&child, &instant](Journal& j) -> Routine {
        j.push_back("parent start");
        co_await instant(j);
        co_await child(j);
        j.push_back("parent end frame " + std::to_string(Time::frameCount()));
    };
    MakeHost()->StartRoutine(parent(j));
    // An awaited routine starts within the same call. One that ends without waiting costs no
    // frame, so the parent reaches the second child at once.
    EXPECT_EQ(j, (Journal{"parent start", "instant", "child start"}));
    Frames(2);
    // The parent goes on in the very frame in which its child ends, not one frame later.
    EXPECT_EQ(j, (Journal{"parent start", "instant", "child start", "child end frame 1", "parent end frame 1"}));
}

TEST_F(WorldTest, AwaitingAHandleWaitsForItsEndOrItsStop) {
    Host* host = MakeHost();
    Journal& j = journal;
    RoutineHandle worker = host->StartRoutine(Forever(j, "worker"));
    int64_t over = -1;
    auto watcher = [](RoutineHandle h, int64_t& frame) -> Routine {
        co_await h;
        frame = Time::frameCount();
    };
    host->StartRoutine(watcher(worker, over));
    Frames(2);
    EXPECT_EQ(over, -1);
    // The worker never ends by itself, so only this stop can release the watcher. It falls between
    // frames 2 and 3, and the watcher goes on in frame 3.
    host->StopRoutine(worker);
    Frames(1);
    EXPECT_EQ(over, 3);
}

TEST_F(WorldTest, StoppingByHandleDestroysTheRoutineAndItsLocals) {
    Journal& j = journal;
    Host* host = MakeHost();
    Host* other = MakeHost("other");
    RoutineHandle a = host->StartRoutine(Forever(j, "a"));
    RoutineHandle b = host->StartRoutine(Forever(j, "b"));
    other->StopRoutine(a);  // not its routine
    EXPECT_TRUE(a.running());
    host->StopRoutine(a);
    EXPECT_TRUE(a.done());
    // The sentinel's entry is there with no frame stepped in between, so the stop frees the
    // routine's locals inside the call.
    EXPECT_EQ(j, (Journal{"a frame 0", "b frame 0", "a destroyed"}));
    host->StopAllRoutines();
    EXPECT_TRUE(b.done());
    EXPECT_EQ(j.back(), "b destroyed");
    EXPECT_EQ(World::routineCount(), 0);
}

TEST_F(WorldTest, DisablingDeactivatingOrDestroyingStopsRoutines) {
    Journal& j = journal;
    Host* disabled = MakeHost("disabled");
    Object* parent = Object::Create("parent");
    Host* deactivated = Object::Create("child", parent)->AddComponent<Host>();
    Host* destroyed = MakeHost("destroyed");
    auto h1 = disabled->StartRoutine(Forever(j, "1"));
    auto h2 = deactivated->StartRoutine(Forever(j, "2"));
    auto h3 = destroyed->StartRoutine(Forever(j, "3"));
    Frames(1);
    j.clear();
    disabled->SetEnabled(false);
    // The host sits on the child, so its routine has to stop through the parent's change of state
    // alone.
    parent->SetActive(false);
    Destroy(destroyed->object());
    EXPECT_EQ(j, (Journal{"1 destroyed", "2 destroyed", "3 destroyed"}));
    // The handles stay usable after their routines are freed, even when the host's object was
    // destroyed.
    EXPECT_TRUE(h1.done() && h2.done() && h3.done());
    // Enabling again does not bring a stopped routine back.
    disabled->SetEnabled(true);
    parent->SetActive(true);
    Frames(2);
    EXPECT_EQ(j.size(), 3u);
}

TEST_F(WorldTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
    Journal& j = journal;
    Host* host = MakeHost();
    auto selfStopping = [](Journal& j, Host* host) -> Routine {
        Sentinel s{j, "self"};
        co_await Wait::NextFrame();
        // The routine is executing at this point, and a coroutine may be destroyed only while
        // suspended. The stop therefore takes effect at the next wait, and the line after this one
        // still runs.
        host->SetEnabled(false);
        j.push_back("still running until its wait");
        co_await Wait::NextFrame();
        j.push_back("never");
    };
    host->StartRoutine(selfStopping(j, host));
    Frames(3);
    EXPECT_EQ(j, (Journal{"still running until its wait", "self destroyed"}));
}

TEST_F(WorldTest, AnExceptionEndsOnlyItsRoutine) {
    Journal& j = journal;
    Host* host = MakeHost();
    auto failing = [](Journal& j) -> Routine {
        Sentinel s{j, "failing"};
        co_await Wait::NextFrame();
        throw std::runtime_error("routine went wrong");
    };
    RoutineHandle bad = host->StartRoutine(failing(j));
    RoutineHandle good = host->StartRoutine(Forever(j, "good"));
    Frames(2);
    EXPECT_TRUE(bad.done());
    EXPECT_TRUE(good.running());
    EXPECT_TRUE(log.Contains("routine went wrong"));
    // The failing routine is freed in frame 1 before the good one takes its step, and the good one
    // still steps in that same frame.
    EXPECT_EQ(j, (Journal{"good frame 0", "failing destroyed", "good frame 1", "good frame 2"}));
}

TEST_F(WorldTest, StartingOnAnInactiveBehaviourIsRefused) {
    Journal& j = journal;
    Host* host = MakeHost();
    host->SetEnabled(false);
    RoutineHandle h = host->StartRoutine(Forever(j, "refused"));
    EXPECT_TRUE(h.done());
    // The sentinel inside Forever is never constructed either, so not even a destroyed entry
    // appears.
    EXPECT_TRUE(j.empty());  // its body never began
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u);
}

TEST_F(WorldTest, WhileWaitsAsLongAsThePredicateHolds) {
    Host* host = MakeHost();
    int countdown = 3;
    int64_t at = -1;
    // The start call's check brings the count to 2 and frame 1 brings it to 1, both still above
    // zero. Frame 2 reaches 0, which ends the wait at frame 2.
    host->StartRoutine(RecordAfter(Wait::While([&] { return --countdown > 0; }), at));
    Frames(5);
    EXPECT_EQ(at, 2);
}

TEST_F(WorldTest, AStoppedRoutineDoesNotGoOnThroughAWaitThatIsAlreadyOver) {
    Journal& j = journal;
    AsyncOperation done;
    done.Complete();
    struct Case {
        const char* label;
        std::function<void(Host*)> stop;
    } cases[] = {
        {"stop all", [](Host* h) { h->StopAllRoutines(); }},
        {"disable", [](Host* h) { h->SetEnabled(false); }},
        {"destroy", [](Host* h) { Destroy(h->object()); }},
    };
    for (auto& c : cases) {
        j.clear();
        Host* host = MakeHost(c.label);
        // The stop function is held by reference across a wait, which works because the array of
        // cases outlives the frames stepped below.
        auto routine = [](Journal& j, Host* host, const std::function<void(Host*)>& stop, AsyncOperation done) -> Routine {
            Sentinel s{j, "routine"};
            co_await Wait::NextFrame();
            stop(host);
            // A finished operation normally lets the routine run straight on without suspending.
            // After the stop in the line before, this wait must end the routine instead, or the
            // entry below would appear.
            co_await done;
            j.push_back("went on past a finished operation");
            co_await Wait::Until([] { return true; });
            j.push_back("went on past a predicate that holds");
        };
        RoutineHandle h = host->StartRoutine(routine(j, host, c.stop, done));
        Frames(2);
        EXPECT_EQ(j, (Journal{"routine destroyed"})) << c.label;
        EXPECT_TRUE(h.done()) << c.label;
    }
}

TEST_F(WorldTest, APredicateThatStopsItsOwnRoutineEndsItSafely) {
    Journal& j = journal;
    Host* host = MakeHost();
    auto routine = [](Journal& j, Host* host) -> Routine {
        Sentinel s{j, "routine"};
        int checks = 0;
        // The predicate's captures live in this frame: it must not be freed under the running predicate.
        co_await Wait::Until([&] {
            // The checks run in the start call, in frame 1 and in frame 2, so the third destroys
            // the host in frame 2. The counter is still read afterwards, and although the
            // predicate then returns true, the routine must not go on.
            if (++checks == 3) Destroy(host->object());
            return checks >= 3;
        });
        j.push_back("never");
    };
    RoutineHandle h = host->StartRoutine(routine(j, host));
    Frames(4);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(j, (Journal{"routine destroyed"}));
}
