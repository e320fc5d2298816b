/*
 * Drives the engine's static interface with modules that write what they hear into a shared
 * journal, then compares the journal and the module list with exact expectations. The first tests
 * cover the list itself: which module gets in, where it stands, and what freezing the list does to
 * later calls. The frame tests set up a change, advance the platform with Frames and read what
 * reached the modules, so the journal is cleared after set-up whose lines do not matter. The input
 * tests feed presses through the platform in the same way and follow them along the list until a
 * handler consumes them.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "engine/EngineFixture.h"
#include "platform/core/Screen.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A module of the player scene: in the list while its object is enabled, as the system's modules are.
class SceneModule : public platform::Behaviour, public RecordingModule {
public:
    SceneModule(Journal& journal, std::string name, int order) : RecordingModule(journal, std::move(name)), order_(order) {}
    // Hiding the object runs OnDisable and showing it runs OnEnable, so this call re-enters the
    // engine's registration while the engine is still switching its modules. The list has to hold
    // still during that time, or it would change under the walk.
    void SetModuleActive(bool active) override {
        RecordingModule::SetModuleActive(active);
        object()->SetActive(active);
    }

protected:
    // The second argument is false, so a module of this class that is already listed stays and
    // this one is ignored.
    void OnEnable() override { Engine::RegisterModule<SceneModule>(this, false, order_); }
    void OnDisable() override { Engine::UnregisterModule<SceneModule>(this); }

private:
    int order_;
};

// A class of its own, because the list holds one module per exact class and a second SceneModule
// would be ignored. Both overrides have to name this class, or the module would be filed under its
// base.
class OtherSceneModule : public SceneModule {
    using SceneModule::SceneModule;

protected:
    // The literal decides the place here; the order given to the constructor is stored but not
    // read by this class.
    void OnEnable() override { Engine::RegisterModule<OtherSceneModule>(this, false, -100); }
    void OnDisable() override { Engine::UnregisterModule<OtherSceneModule>(this); }
};

using EngineModules = EngineTest;

TEST_F(EngineModules, RegistrationKeepsOneModulePerExactClassPlacedByTheSignOfItsOrder) {
    Module<1> first(journal, "1"), second(journal, "1b");
    Module<2> front(journal, "2");
    Module<3> frontLater(journal, "3");
    Engine::RegisterModule(&first, false, 0);
    Engine::RegisterModule(&second, false, 0);  // same class: ignored
    EXPECT_THAT(Engine::Modules(), ElementsAre(&first));
    Engine::RegisterModule(&front, false, -100);
    Engine::RegisterModule(&frontLater, false, -1);  // only the sign counts; the later one stands first
    EXPECT_THAT(Engine::Modules(), ElementsAre(&frontLater, &front, &first));
    // The list goes from frontLater, front, first to frontLater, front, second. The next call
    // takes second out again and, with the negative order -5, puts first at the front.
    Engine::RegisterModule(&second, true, 0);  // replaced, and appended rather than put in the old place
    Engine::RegisterModule(&first, true, -5);
    EXPECT_THAT(Engine::Modules(), ElementsAre(&first, &frontLater, &front));

    // A derived class is another class.
    class Derived : public Module<1> {
        using Module<1>::Module;
    } derived(journal, "d");
    Engine::RegisterModule(&derived, false, 0);
    EXPECT_THAT(Engine::Modules(), ElementsAre(&first, &frontLater, &front, &derived));

    // The class of second is listed, but by first. Unregistering goes by the object and not by the
    // class, so first stays.
    Engine::UnregisterModule(&second);  // not in the list
    Engine::UnregisterModule(&front);
    EXPECT_THAT(Engine::Modules(), ElementsAre(&first, &frontLater, &derived));
}

TEST_F(EngineModules, SwitchingTheEngineOffAndOnKeepsEveryModuleInItsPlace) {
    // Created first but with order 0, so the module created after it with order -100 still ends up
    // in front.
    auto* late = platform::Object::Create("Late")->AddComponent<SceneModule>(journal, "late", 0);
    auto* early = platform::Object::Create("Early")->AddComponent<OtherSceneModule>(journal, "early", -100);
    ASSERT_THAT(Engine::Modules(), ElementsAre(early, late));

    Engine::SetEngineActive(false);
    EXPECT_TRUE(Engine::modulesFrozen());
    EXPECT_FALSE(engine->enabled());
    // The modules hid their objects, which would have unregistered them; the list stayed as it was.
    EXPECT_FALSE(late->object()->activeSelf());
    EXPECT_THAT(Engine::Modules(), ElementsAre(early, late));
    Module<1> newcomer(journal, "new");
    Engine::RegisterModule(&newcomer, false, 0);  // dropped, not queued
    // An explicit removal is dropped like a registration: while the list is frozen, neither call
    // changes it.
    Engine::UnregisterModule(late);
    EXPECT_THAT(Engine::Modules(), ElementsAre(early, late));

    // Switching off wrote its own lines, which would hide whether the next frame adds any.
    journal.Clear();
    Frames(1);  // nothing runs while off
    EXPECT_THAT(journal.lines, IsEmpty());

    Engine::SetEngineActive(true);
    EXPECT_FALSE(Engine::modulesFrozen());
    // Modules are switched on in list order. Showing their objects registers them a second time
    // through OnEnable, and the list must come out with the same two entries in the same places.
    EXPECT_THAT(journal.lines, ElementsAre("early:Active(1)", "late:Active(1)"));
    EXPECT_THAT(Engine::Modules(), ElementsAre(early, late));
}

TEST_F(EngineModules, AModuleDestroyedWhileTheEngineIsOffLeavesTheList) {
    auto* early = platform::Object::Create("Early")->AddComponent<OtherSceneModule>(journal, "early", -100);
    auto* doomed = platform::Object::Create("Doomed")->AddComponent<SceneModule>(journal, "doomed", 0);
    ASSERT_THAT(Engine::Modules(), ElementsAre(early, doomed));
    Engine::SetEngineActive(false);
    // The object is already hidden by the switch-off. If its entry survived the freeing, switching
    // on would call SetModuleActive through a dangling pointer, so the list has to lose it without
    // the help of UnregisterModule.
    platform::Destroy(doomed->object());  // its removal is ignored while the list is frozen
    Frames(1);                            // and now it is freed
    EXPECT_THAT(Engine::Modules(), ElementsAre(early));

    journal.Clear();
    Engine::SetEngineActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("early:Active(1)"));
    // Its class is free again for a new module.
    auto* successor = platform::Object::Create("Successor")->AddComponent<SceneModule>(journal, "successor", 0);
    EXPECT_THAT(Engine::Modules(), ElementsAre(early, successor));
}

TEST_F(EngineModules, FailuresOfSwitchingAndResettingReachTheCaller) {
    class Failing : public Module<1> {
    public:
        using Module<1>::Module;
        // Throws without recording anything, since the test looks at the exception alone.
        void SetModuleActive(bool) override { throw Error("cannot switch"); }
        void OnEngineReset() override { throw Error("cannot reset"); }
    } failing(journal, "f");
    Engine::RegisterModule(&failing, false, 0);
    EXPECT_THROW(Engine::SetEngineActive(false), Error);
    // The failed switch-off before this must not keep the reset from reaching the module, whose
    // own error comes out here.
    EXPECT_THROW(Engine::Reset(), Error);
}

// A module that throws while being switched on still reaches the caller, but the list is open afterwards:
// later registrations are not silently ignored.
TEST_F(EngineModules, AFailedSwitchOnLeavesTheListOpen) {
    class Failing : public Module<1> {
    public:
        using Module<1>::Module;
        // Starts false and is raised after the switch-off, so the engine first reaches the frozen
        // state normally and the error comes from switching on alone.
        bool fail = false;
        void SetModuleActive(bool active) override {
            Module<1>::SetModuleActive(active);
            if (fail && active) throw Error("cannot switch on");
        }
    } failing(journal, "f");
    Engine::RegisterModule(&failing, false, 0);
    Engine::SetEngineActive(false);
    EXPECT_TRUE(Engine::modulesFrozen());
    failing.fail = true;
    EXPECT_THROW(Engine::SetEngineActive(true), Error);
    EXPECT_FALSE(Engine::modulesFrozen());
    Module<2> later(journal, "later");
    Engine::RegisterModule(&later, false, 0);
    // The module that threw keeps its place, and the newcomer is appended behind it, which shows
    // that the registration was not dropped.
    EXPECT_THAT(Engine::Modules(), ElementsAre(&failing, &later));
}

TEST(EngineStatics, CompareDict) {
    using Map = OrderedMap<std::string, std::string>;
    // The maps differ from a in one respect each: order of entries, a value, the number of
    // entries, or a key. Order alone does not make two maps unequal.
    Map a{{"x", "1"}, {"y", "2"}}, reordered{{"y", "2"}, {"x", "1"}}, changed{{"x", "1"}, {"y", "3"}},
        shorter{{"x", "1"}}, otherKey{{"x", "1"}, {"z", "2"}}, empty1, empty2;
    // The cases hold pointers because null is a valid argument: null equals null but no map. Both
    // directions are listed, so a check of one side alone would fail.
    struct Case {
        const Map* a;
        const Map* b;
        bool equal;
    } cases[] = {{&a, &a, true},        {&a, &reordered, true}, {&a, &changed, false}, {&a, &shorter, false},
                 {&a, &otherKey, false}, {&empty1, &empty2, true}, {&a, nullptr, false}, {nullptr, &a, false},
                 {nullptr, nullptr, true}};
    for (auto& c : cases) EXPECT_EQ(Engine::CompareDict(c.a, c.b), c.equal);
}

TEST(EngineStatics, WithoutAnEngineObjectTheStaticOperationsFail) {
    // This test has no fixture, so it clears the engine state itself instead of relying on what
    // ran before it.
    Engine::ResetForTests();
    EXPECT_EQ(Engine::instance(), nullptr);
    EXPECT_THROW(Engine::IsPlaying(), Error);
    EXPECT_THROW(Engine::Jump(std::nullopt, true, nullptr), Error);
    EXPECT_THROW(Engine::EditVariables(), Error);
}

TEST_F(EngineModules, TheFirstEngineObjectStaysTheInstance) {
    // A second engine object may exist, but it does not take over, neither now nor when the first
    // one goes.
    auto* second = platform::Object::Create("Second")->AddComponent<Engine>();
    EXPECT_EQ(Engine::instance(), engine);
    platform::Destroy(engine->object());
    // Checked with no frame in between: the instance is cleared by the destruction itself, and
    // does not wait for the platform to free the object.
    EXPECT_EQ(Engine::instance(), nullptr);  // gone: the static operations fail rather than reach a dead one
    EXPECT_THROW(Engine::IsPreparing(), Error);
    (void)second;
}

using EngineFrames = EngineTest;

TEST_F(EngineFrames, TheTwoFramesAfterAJumpStepByZero) {
    Module<1> module(journal, "m");
    Engine::RegisterModule(&module, false, 0);
    Engine::SetChapter(MakeChapter("c", {State("s", {MakeStep("a", 5)})}), nullptr);
    // Without a load delay the state is ready when Load returns, so the four frames below all
    // belong to playback and the two zero steps can be counted from the first.
    PendingLoads::DelayFrames() = 0;
    Engine::Load(std::nullopt, nullptr);
    journal.Clear();
    Frames(4, 0.25f);
    EXPECT_THAT(journal.With("m:Update"), ElementsAre("m:Update(0)", "m:Update(0)", "m:Update(0.25)", "m:Update(0.25)"));
    // Of the four frames two stepped by 0 and two by 0.25 s, so the timeline stands at twice 0.25
    // s and not at four times.
    EXPECT_EQ(engine->currentAnimator()->currentTime(), 2 * SecondsToMs(0.25f));

    // Paused: the timeline stands still; the modules still update with the frame's time.
    Engine::SetPaused(true);
    EXPECT_TRUE(Engine::IsPaused());
    // Skipping is refused while paused and must leave the timeline where it was; the time is
    // compared again below.
    EXPECT_FALSE(Engine::SkipToEnd());
    journal.Clear();
    Frames(1, 0.25f);
    EXPECT_EQ(engine->currentAnimator()->currentTime(), 2 * SecondsToMs(0.25f));
    EXPECT_THAT(journal.lines, ElementsAre("m:Update(0.25)"));
    Engine::SetPaused(false);
    EXPECT_TRUE(Engine::SkipToEnd());
    // The single step at 5 s sets the end of the timeline, and skipping lands exactly there.
    EXPECT_EQ(engine->currentAnimator()->currentTime(), SecondsToMs(5));
}

TEST_F(EngineFrames, AnUpdateFailureEndsTheFramesStep) {
    Module<1> failing(journal, "f");
    Module<2> after(journal, "after");
    // The module writes its update line before this hook throws, which is why its lines appear
    // although every one of its updates fails.
    failing.onUpdate = [] { throw Error("update failed"); };
    Engine::RegisterModule(&failing, false, 0);
    Engine::RegisterModule(&after, false, 0);
    // No jump has happened in this test, so the first frame already steps by the full 0.5 s.
    Frames(2, 0.5f);
    // The platform logs what escaped the frame; the next frame starts afresh.
    EXPECT_THAT(journal.lines, ElementsAre("f:Update(0.5)", "f:Update(0.5)"));
    EXPECT_TRUE(log.Contains("update failed"));
}

TEST_F(EngineFrames, ChangedVariablesAreAnnouncedOnceAFrameWhenTheyDiffer) {
    Module<1> listener(journal, "v");
    listener.journalUpdates = false;
    Engine::RegisterModule(&listener, false, 0);

    // Taking the variables for writing makes the next frame compare them with what was last
    // announced. The write itself is not observed, so it has to be done before that frame.
    Engine::EditVariables()["player"] = "Ann";
    Frames(1);
    EXPECT_THAT(journal.lines, ElementsAre("v:Variables(player=Ann;)"));

    journal.Clear();
    Engine::EditVariables();  // taken for writing, left alone
    Frames(1);
    auto& vars = Engine::EditVariables();
    vars["player"] = "Bob";
    // The comparison happens in the frame and sees the end result: Ann, then Bob, then Ann again
    // equals the announced Ann, so nothing is sent.
    vars["player"] = "Ann";  // undone within the frame
    Frames(1);
    EXPECT_THAT(journal.lines, IsEmpty());

    // Statements of scripts change the variables without announcing them.
    Engine::ExecuteOnce(nullptr, "score = 3");
    Frames(1);
    EXPECT_THAT(journal.lines, IsEmpty());
    // Nothing is written here, yet asking for write access makes the next frame compare. It then
    // finds the score that the script set two frames earlier and sends the whole set, not just the
    // difference.
    Engine::EditVariables();
    Frames(1);
    EXPECT_THAT(journal.lines, ElementsAre("v:Variables(player=Ann;score=3;)"));
}

// A listener that throws does not keep the change from the listeners after it; the failure still ends the
// frame's step (no module updates in that frame), and the change is not announced again.
TEST_F(EngineFrames, EveryListenerHearsAChangeWhenOneBeforeItThrows) {
    class Throwing : public Module<1> {
    public:
        using Module<1>::Module;
        void OnVariablesChanged(const OrderedMap<std::string, std::string>& variables) override {
            // Recorded before the throw, so the journal shows that this listener was called as
            // well.
            Module<1>::OnVariablesChanged(variables);
            throw Error("listener failed");
        }
    } throwing(journal, "first");
    Module<2> second(journal, "second");
    Engine::RegisterModule(&throwing, false, 0);
    Engine::RegisterModule(&second, false, 0);
    Engine::EditVariables()["player"] = "Ann";
    Frames(1, 0.5f);
    // The list has no update lines although a frame of 0.5 s ran: the listener's failure came
    // first and ended the step.
    EXPECT_THAT(journal.lines, ElementsAre("first:Variables(player=Ann;)", "second:Variables(player=Ann;)"));
    EXPECT_TRUE(log.Contains("listener failed"));
    journal.Clear();
    // The next frame must bring updates without variable lines. A change still marked as pending
    // would be sent again here and would fail again.
    Frames(1, 0.5f);
    EXPECT_THAT(journal.lines, ElementsAre("first:Update(0.5)", "second:Update(0.5)"));
}

TEST_F(EngineFrames, ExecuteOnceRunsAStatementOncePerPreparedBatch) {
    PendingLoads::DelayFrames() = 0;
    auto command = MakeStep("e");
    Engine::ExecuteOnce(command.get(), "n++");
    // The record is kept per command, so the second call does nothing and n, unset before, ends at
    // 1. With a null command there is nothing to record under, so both calls run and m ends at 2.
    Engine::ExecuteOnce(command.get(), "n++");
    Engine::ExecuteOnce(nullptr, "m++");
    Engine::ExecuteOnce(nullptr, "m++");
    EXPECT_EQ(engine->scriptVariables().GetValue("n"), "1");
    EXPECT_EQ(engine->scriptVariables().GetValue("m"), "2");

    // A jump inside the batch keeps the record; preparing a state again forgets it.
    Engine::SetChapter(MakeChapter("c", {State("s", {command})}), nullptr);
    Engine::Load(std::nullopt, nullptr);
    // Loading prepared the state and so forgot the record made for this command above; k becomes
    // 1. The jump to step e stays inside the batch and the repeat is skipped, while the jump to s
    // prepares the state again and k becomes 2.
    Engine::ExecuteOnce(command.get(), "k++");
    Engine::Jump(std::string("e"), true, nullptr);
    Engine::ExecuteOnce(command.get(), "k++");
    EXPECT_EQ(engine->scriptVariables().GetValue("k"), "1");
    Engine::Jump(std::string("s"), true, nullptr);
    Engine::ExecuteOnce(command.get(), "k++");
    EXPECT_EQ(engine->scriptVariables().GetValue("k"), "2");
}

TEST_F(EngineFrames, SettingsAndAutoModeReachTheirListeners) {
    Module<1> first(journal, "1");
    Module<2> second(journal, "2");
    first.journalUpdates = second.journalUpdates = false;
    Engine::RegisterModule(&first, false, 0);
    Engine::RegisterModule(&second, false, 0);
    Engine::ApplySettings(nullptr);
    EXPECT_THAT(journal.lines, IsEmpty());
    PlaybackSettings settings;
    settings.mainVolume = 0.25f;
    Engine::ApplySettings(&settings);
    EXPECT_THAT(journal.lines, ElementsAre("1:Settings(0.25)", "2:Settings(0.25)"));

    // Implements both interfaces by hand: the engine lists it as a module and has to find the auto
    // mode part on it. The other overrides do nothing.
    struct AutoMode : IEngineModule, IAutoModeModule {
        std::vector<std::string> calls;
        void SetModuleActive(bool) override {}
        void PreloadCommands(const CommandList&, ResourceRequests&) override {}
        bool Apply(TimelineAnimator&, const std::shared_ptr<Command>&, ResourceLookup&) override { return false; }
        void StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) override {}
        void UpdateModule(TimelineAnimator&, float) override {}
        void SetAutoMode(bool enabled, bool stopOnTap, bool stayOff) override {
            // The three flags become one digit each in parameter order, so false, true, false
            // reads 010 and swapped arguments would show.
            calls.push_back(std::to_string(enabled) + std::to_string(stopOnTap) + std::to_string(stayOff));
        }
    } dialogue;
    Engine::RegisterModule(&dialogue, false, -100);
    Engine::SetAutoMode(false, true, false);
    EXPECT_THAT(dialogue.calls, ElementsAre("010"));
}

TEST_F(EngineFrames, ConditionalTimelineEventsAskTheEnginesVariables) {
    Engine::EditVariables()["seen"] = "1";
    // This timeline stands alone and is not the engine's, yet its conditions are answered from the
    // engine's variables.
    TimelineAnimator timeline;
    int fired = 0;
    timeline.AddEvent(TimelineId("a"), "seen == 1", 0.0f, [&](float) { ++fired; });
    timeline.AddEvent(TimelineId("b"), "seen == 2", 0.0f, [&](float) { ++fired; });
    // Both events lie at time 0, so a tick of 0 reaches both, and the condition decides: seen is
    // 1, so the one asking for 2 stays silent.
    timeline.Tick(0.0f);
    EXPECT_EQ(fired, 1);
    // The variable holds the text 1, which counts as a number in the sum and gives the text 3.
    EXPECT_EQ(Engine::EvalExpression("seen + 2"), "3");
    EXPECT_EQ(Engine::ExpandVariableTags("<variable seen/>!"), "1!");
}

// ---- Input ---------------------------------------------------------------------------------------------

class EngineInput : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The size sets the limits for the presses below and appears as the last two numbers of
        // each input line.
        platform::Screen::SetSize(100, 200);
        // The two modules have different classes, so both are cast to their common base for the
        // loop. Update lines are switched off because every press takes frames.
        for (auto* m : {static_cast<RecordingModule*>(&first), static_cast<RecordingModule*>(&second)})
            m->journalUpdates = false;
        Engine::RegisterModule(&first, false, 0);
        Engine::RegisterModule(&second, false, 0);
    }
    void Press(float x, float y) {
        platform::InputFeed::PointerDown({x, y});
        Frames(1);
        // The release gets a frame of its own. Without it, two calls in a row could not be told
        // from one long press.
        platform::InputFeed::PointerUp({x, y});
        Frames(1);
    }
    // The journal belongs to the base class, so it exists before these members take their
    // reference and outlives them.
    Module<1> first{journal, "1"};
    Module<2> second{journal, "2"};
};

TEST_F(EngineInput, PressesInsideTheScreenGoToEveryHandlerUntilOneConsumesIt) {
    Press(0, 0);
    // Coordinates are cut to whole pixels and not rounded, so 99.9 arrives as 99. Rounding would
    // give 100, which is outside.
    Press(99.9f, 199.9f);
    Press(100, 50);  // the right edge is outside
    Press(50, 200);  // and the top edge
    Press(-0.5f, 10);
    EXPECT_THAT(journal.lines, ElementsAre("1:Input(0,0,100,200)", "2:Input(0,0,100,200)", "1:Input(99,199,100,200)",
                                           "2:Input(99,199,100,200)"));

    journal.Clear();
    first.consumes = true;
    Press(10, 20);
    EXPECT_THAT(journal.lines, ElementsAre("1:Input(10,20,100,200)"));

    // Held down, a press is dispatched once; two presses are two dispatches.
    journal.Clear();
    platform::InputFeed::PointerDown({1, 1});
    Frames(3);
    platform::InputFeed::PointerUp({1, 1});
    Frames(1);
    Press(2, 2);
    EXPECT_THAT(journal.lines, ElementsAre("1:Input(1,1,100,200)", "1:Input(2,2,100,200)"));
}

TEST_F(EngineInput, AnyCapturingHandlerDropsThePressForAll) {
    // The capturing handler stands second, and still the first one hears nothing. All handlers
    // must therefore be asked before the press is given to any of them.
    second.capturing = true;
    Press(10, 10);
    EXPECT_THAT(journal.lines, IsEmpty());
    second.capturing = false;
    Press(10, 10);
    EXPECT_EQ(journal.lines.size(), 2u);  // dropped, not queued
}

TEST_F(EngineInput, PressesOverTheUserInterfaceReachNoModule) {
    std::vector<int> asked;
    Engine::SetEventSystem([&](int pointer) {
        asked.push_back(pointer);
        // Answers true for pointer 4 alone. The ordinary press asks once, with -1, and passes.
        return pointer == 4;
    });
    Press(10, 10);
    EXPECT_EQ(journal.lines.size(), 2u);
    EXPECT_THAT(asked, ElementsAre(-1));
    journal.Clear();
    // A touch that began this frame over a control; the first touch also presses the pointer.
    platform::InputFeed::TouchDown(4, {10, 10});
    // The pointer press that comes with the touch would pass, since -1 is answered with false. The
    // touch's own id has to block it.
    Frames(1);
    EXPECT_THAT(journal.lines, IsEmpty());
}

// The result tells whether the press is consumed. Two callbacks built from the same function
// compare equal, which registration and removal rely on.
bool Refuse(int, int, int, int) { return false; }
bool Accept(int, int, int, int) { return true; }

TEST_F(EngineInput, ExtraInputHandlersStandBehindTheModules) {
    Engine::RegisterExtraInput(&Refuse);
    Engine::RegisterExtraInput(ExtraInputCallback(&Refuse));  // equal: still one
    Engine::RegisterExtraInput(&Accept);                      // another one while one is there: not added
    ASSERT_EQ(Engine::Modules().size(), 3u);
    // Not equal to the registered callback, so the handler in place stays.
    Engine::UnregisterExtraInput(&Accept);
    EXPECT_EQ(Engine::Modules().size(), 3u);

    Module<3> last(journal, "3");
    last.journalUpdates = false;
    Engine::RegisterModule(&last, false, 0);
    Press(5, 5);
    // The extra handler refused, so the press went on to the module behind it.
    EXPECT_THAT(journal.lines, ElementsAre("1:Input(5,5,100,200)", "2:Input(5,5,100,200)", "3:Input(5,5,100,200)"));

    // Removal ignores the freeze of the list.
    Engine::SetEngineActive(false);
    Engine::UnregisterExtraInput(&Refuse);
    // Four entries before, three now: the extra handler left although the list is frozen. Adding
    // one still obeys the freeze, so the count stays at three below.
    EXPECT_EQ(Engine::Modules().size(), 3u);
    Engine::RegisterExtraInput(&Accept);
    EXPECT_EQ(Engine::Modules().size(), 3u);
}

// The one-shot handler of a chat reply: on the next press it unregisters itself with a new, equal callback.
struct OneShot {
    Journal* journal = nullptr;
    bool OnPress(int x, int, int, int) {
        // Removes the callback that is being run at this moment. The object lives outside the
        // callback, so its members can still be used afterwards, and the engine must not touch the
        // removed entry again.
        Engine::UnregisterExtraInput(ExtraInputCallback(this, &OneShot::OnPress));
        journal->Add("oneshot:" + std::to_string(x));
        return true;
    }
};

TEST_F(EngineInput, AOneShotHandlerRemovesItselfWhileItRuns) {
    OneShot shot{&journal};
    OneShot other{&journal};
    // Equality covers the object as well as the method; otherwise one handler could remove
    // another's registration.
    EXPECT_FALSE(ExtraInputCallback(&shot, &OneShot::OnPress) == ExtraInputCallback(&other, &OneShot::OnPress));
    Engine::RegisterExtraInput(ExtraInputCallback(&shot, &OneShot::OnPress));
    // Neither module consumes the press, so it reaches the handler behind them. The second press
    // finds the two modules alone.
    Press(7, 7);
    Press(8, 8);
    EXPECT_THAT(journal.lines, ElementsAre("1:Input(7,7,100,200)", "2:Input(7,7,100,200)", "oneshot:7",
                                           "1:Input(8,8,100,200)", "2:Input(8,8,100,200)"));
    EXPECT_EQ(Engine::Modules().size(), 2u);
}

}  // namespace
}  // namespace enginetest
