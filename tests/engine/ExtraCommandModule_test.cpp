/*
 * Checks the module that plugs callbacks for one command class into the engine, first alone with a
 * bare timeline and then inside a running engine. A command passes through it in two stages:
 * preloading calls the prepare callback at once, while applying puts an event on the timeline that
 * calls the apply callback when its time comes. Between the two, the module keeps the ids it has
 * applied, and starting commands clears them. The callbacks write tags into a vector, whose order
 * is what the tests compare.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "engine/EngineFixture.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A class of its own with a field that the base lacks, so the callbacks prove that they received
// the command with its real type.
class Custom : public Step {
public:
    using Step::Step;
    std::string tag;
};

// With the default time of 0 the command's event fires on the first tick, even one of length 0.
std::shared_ptr<Custom> MakeCustom(std::string id, std::string tag, float time = 0.0f) {
    auto s = std::make_shared<Custom>(std::move(id), time);
    s->tag = std::move(tag);
    return s;
}

// A resource set stands in for the batch's requests and look-ups; the module uses neither.
struct Harness {
    ResourceSet resources;
    TimelineAnimator animator;
};

TEST(ExtraCommandModule, AppliesOnlyItsClassAndSchedulesOnlyWithAnApplyCallback) {
    Harness h;
    std::vector<std::string> applied;
    ExtraCommandModule<Custom> withApply(nullptr, [&](Custom& s) { applied.push_back(s.tag); });
    ExtraCommandModule<Custom> withoutApply(nullptr, nullptr);

    EXPECT_FALSE(withApply.Apply(h.animator, MakeStep("plain"), h.resources));
    EXPECT_FALSE(withApply.Apply(h.animator, nullptr, h.resources));
    // True means that the command belongs to this module's class, even if there is no callback and
    // nothing was scheduled.
    EXPECT_TRUE(withoutApply.Apply(h.animator, MakeCustom("quiet", "q"), h.resources));
    EXPECT_FALSE(h.animator.HasEvent(TimelineId("plain")));
    EXPECT_FALSE(h.animator.HasEvent(TimelineId("quiet")));

    EXPECT_TRUE(withApply.Apply(h.animator, MakeCustom("s", "one", 0.5f), h.resources));
    ASSERT_TRUE(h.animator.HasEvent(TimelineId("s")));
    h.animator.Tick(0.0f);
    // The first tick stays at 0 and the second passes 0.5, so the event fires once, from the
    // second.
    h.animator.Tick(1.0f);
    EXPECT_THAT(applied, ElementsAre("one"));
}

TEST(ExtraCommandModule, PreparesItsCommandsInListOrderUntilOneFails) {
    Harness h;
    std::vector<std::string> prepared;
    ExtraCommandModule<Custom> module([&](Custom& s) {
        if (s.tag == "bad") throw Error("cannot prepare");
        prepared.push_back(s.tag);
    }, nullptr);
    // The plain step and the null entry must be passed over without an error and without stopping
    // the walk.
    CommandList list{MakeCustom("1", "a"), MakeStep("2"), nullptr, MakeCustom("3", "b")};
    module.PreloadCommands(list, h.resources);
    EXPECT_THAT(prepared, ElementsAre("a", "b"));

    prepared.clear();
    list = {MakeCustom("1", "a"), MakeCustom("2", "bad"), MakeCustom("3", "b")};
    EXPECT_THROW(module.PreloadCommands(list, h.resources), Error);
    // The command before the failing one was prepared and keeps its effect; the one after it was
    // not reached.
    EXPECT_THAT(prepared, ElementsAre("a"));

    ExtraCommandModule<Custom> none(nullptr, nullptr);
    none.PreloadCommands(list, h.resources);  // nothing to call
}

TEST(ExtraCommandModule, AppliesEachIdOnceBetweenTwoStartsOfATimeline) {
    Harness h;
    std::vector<std::string> applied;
    int failures = 1;
    ExtraCommandModule<Custom> module(nullptr, [&](Custom& s) {
        // The counter starts at 1, so the first call throws and lowers it to 0, and the next call
        // goes through.
        if (s.tag == "flaky" && failures-- > 0) throw Error("not yet");
        applied.push_back(s.tag);
    });
    auto first = MakeCustom("same", "first");
    auto twin = MakeCustom("same", "twin");  // shares the record of its id
    auto unnamed = MakeCustom("", "unnamed");
    auto flaky = MakeCustom("f", "flaky");
    for (auto& c : CommandList{first, twin, unnamed, flaky}) module.Apply(h.animator, c, h.resources);

    h.animator.Tick(0.0f);
    EXPECT_THAT(applied, ElementsAre("first", "unnamed"));  // flaky failed: the timeline dropped it
    // The failed command left no id in the record, so it gets another chance here. The others are
    // recorded, the empty id included, and are skipped.
    h.animator.Jump(std::nullopt, true);                    // fires every event again
    EXPECT_THAT(applied, ElementsAre("first", "unnamed", "flaky"));
    module.StartCommands(h.animator, {}, h.resources);
    EXPECT_THAT(module.appliedIds(), IsEmpty());
    // With the record cleared every id is applied once more. The twin still loses to the first
    // command, which takes their common id before it.
    h.animator.Jump(std::nullopt, true);
    EXPECT_THAT(applied, ElementsAre("first", "unnamed", "flaky", "first", "unnamed", "flaky"));
}

using ExtraCommands = EngineTest;

TEST_F(ExtraCommands, RegisteringAgainReplacesTheModuleOfTheClass) {
    std::vector<std::string> seen;
    Module<1> other(journal, "other");
    Engine::RegisterModule(&other, false, 0);
    // Appended behind the other module and ahead of the one for Text, so moving to the end on
    // replacement shows in the order.
    Engine::RegisterExtraCommand<Custom>(nullptr, [&](Custom& s) { seen.push_back("old " + s.tag); });
    Engine::RegisterExtraCommand<Text>(nullptr, nullptr);
    ASSERT_EQ(Engine::Modules().size(), 3u);
    Engine::RegisterExtraCommand<Custom>([&](Custom& s) { seen.push_back("prepare " + s.tag); },
                                          [&](Custom& s) { seen.push_back("apply " + s.tag); });
    auto modules = Engine::Modules();
    ASSERT_EQ(modules.size(), 3u);  // the old one went, the new one stands at the end
    EXPECT_NE(dynamic_cast<ExtraCommandModule<Text>*>(modules[1]), nullptr);
    EXPECT_NE(dynamic_cast<ExtraCommandModule<Custom>*>(modules[2]), nullptr);

    // Played by the engine: prepared with the batch, applied when its time comes, once per id and batch.
    PendingLoads::DelayFrames() = 0;
    // Both commands carry the id k. Each is prepared, but x is applied at 0.1 and y finds the id
    // taken at 0.2.
    Engine::SetChapter(MakeChapter("c", {State("s", {MakeCustom("k", "x", 0.1f), MakeCustom("k", "y", 0.2f),
                                                     MakeStep("later", 1)})}),
                       nullptr);
    Engine::Load(std::nullopt, nullptr);
    EXPECT_THAT(seen, ElementsAre("prepare x", "prepare y"));
    Frames(5);
    EXPECT_THAT(seen, ElementsAre("prepare x", "prepare y", "apply x"));
    seen.clear();
    Engine::Jump(std::string("s"), true, nullptr);  // the state prepared anew
    Frames(5);
    EXPECT_THAT(seen, ElementsAre("prepare x", "prepare y", "apply x"));

    // While the list is frozen the old module still goes, and the new one does not come.
    Engine::SetEngineActive(false);
    Engine::RegisterExtraCommand<Custom>(nullptr, nullptr);
    // Three modules become two: the removal went through and the addition was dropped, leaving no
    // module for this class.
    EXPECT_EQ(Engine::Modules().size(), 2u);
}

}  // namespace
}  // namespace enginetest
