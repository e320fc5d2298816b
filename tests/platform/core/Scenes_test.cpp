/*
 * Registers small scene builders by build index and checks how booting and asynchronous loading
 * run them. Boot builds scene 0 between two stages of hooks, while later scenes are requested with
 * LoadSceneAsync and built at the start of the next frame. Builders and recorders write to the
 * fixture's journal, so the build order can be compared with start-up routines and object
 * callbacks. Loading and activating are separate steps, and the active scene decides where new
 * parentless objects go.
 */
#include "platform/WorldFixture.h"

#include "platform/core/HeadlessDriver.h"
#include "platform/core/Routine.h"
#include "platform/core/Scenes.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

using Journal = std::vector<std::string>;

// A scene of one object named after it, with a recorder.
SceneBuilder OneObject(Journal& j, std::string name) {
    // The name is copied into the builder, which runs long after this call returns. The journal is
    // held by reference and must outlive the registered scene.
    return [&j, name] { Object::Create(name)->AddComponent<Recorder>(j, name); };
}

// Loads every scene after the first in build order, one at a time, making each the active one; what a
// start-up routine does.
Routine LoadTheRest(Journal& j) {
    for (int i = 1; i < Scenes::sceneCountInBuild(); ++i) {
        if (Scenes::IsLoaded(i)) continue;
        AsyncOperation op = Scenes::LoadSceneAsync(i);
        // The predicate refers to a local of this routine, which stays valid across the wait
        // because it lives in the coroutine frame.
        co_await Wait::Until([&op] { return op.isDone(); });
        // A failed load also counts as done, for example at an index with no registered scene, so
        // the scene is made active only if it is really loaded.
        if (Scenes::IsLoaded(i)) Scenes::SetActiveScene(i);
    }
    j.push_back("all loaded at frame " + std::to_string(Time::frameCount()));
}

}  // namespace

TEST_F(WorldTest, BootBuildsSceneZeroBetweenTheStartHooks) {
    Journal& j = journal;
    Scenes::Register(0, "Startup", OneObject(j, "first"));
    // Registered before the other hook on purpose of the check: the stage, not the order of
    // registration, decides which one runs first.
    FrameLoop::AddBootHook(BootStage::AfterFirstScene, [&] {
        j.push_back("after: loaded " + std::to_string(Scenes::IsLoaded(0)));
    });
    FrameLoop::AddBootHook(BootStage::BeforeFirstScene, [&] {
        j.push_back("before: loaded " + std::to_string(Scenes::IsLoaded(0)));
    });
    HeadlessDriver::Run(1);
    HeadlessDriver::Step();  // booting happens once
    // Booting runs only Awake and OnEnable. Start waits for the first frame, which is why it comes
    // after the second hook's entry.
    EXPECT_EQ(j, (Journal{"before: loaded 0", "first:Awake", "first:OnEnable", "after: loaded 1", "first:Start",
                          "first:Update", "first:LateUpdate", "first:Update", "first:LateUpdate"}));
    EXPECT_EQ(Scenes::activeScene(), 0);
    EXPECT_EQ(World::Find("first")->scene(), 0);
}

TEST_F(WorldTest, AnAdditiveLoadIsDoneAfterOneFrame) {
    Journal& j = journal;
    Scenes::Register(0, "Startup", OneObject(j, "first"));
    Scenes::Register(1, "Menu", OneObject(j, "menu"));
    FrameLoop::Boot();
    AsyncOperation op = Scenes::LoadSceneAsync(1);
    EXPECT_FALSE(op.isDone());
    EXPECT_FALSE(Scenes::IsLoaded(1));
    EXPECT_EQ(Scenes::LoadSceneAsync(1), op);  // one load per index at a time
    FrameLoop::Step(0.1f);
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(op.failed());
    EXPECT_FLOAT_EQ(op.progress(), 1.0f);
    EXPECT_TRUE(Scenes::IsLoaded(1));
    EXPECT_TRUE(Scenes::IsLoaded(0));  // additive
    EXPECT_EQ(Scenes::loadedSceneCount(), 2);
    ASSERT_EQ(Scenes::RootObjects(1).size(), 1u);
    EXPECT_EQ(Scenes::RootObjects(1)[0]->name(), "menu");
    // Built at the start of the frame, so its objects start in that same frame.
    EXPECT_EQ(j.back(), "menu:LateUpdate");
    EXPECT_EQ(Scenes::activeScene(), 0);  // loading does not make a scene active
}

TEST_F(WorldTest, NewObjectsGoToTheActiveScene) {
    Journal& j = journal;
    Scenes::Register(0, "Startup", OneObject(j, "first"));
    Scenes::Register(1, "Menu", OneObject(j, "menu"));
    FrameLoop::Boot();
    EXPECT_EQ(Object::Create("early")->scene(), 0);
    EXPECT_FALSE(Scenes::SetActiveScene(1));  // not loaded yet
    Scenes::LoadSceneAsync(1);
    FrameLoop::Step(0.1f);
    EXPECT_TRUE(Scenes::SetActiveScene(1));
    Object* late = Object::Create("late");
    EXPECT_EQ(late->scene(), 1);
    // Scene 1 is active at this point, so only the parent can account for the child landing in
    // scene 0.
    Object* child = Object::Create("child", World::Find("first"));
    EXPECT_EQ(child->scene(), 0);  // children join their parent's scene
}

TEST_F(WorldTest, StartUpRoutineLoadsScenesOneAfterAnother) {
    Journal& j = journal;
    Scenes::Register(0, "Startup", [&j] {
        Object::Create("init")->AddComponent<Host>();
        j.push_back("built 0");
    });
    for (int i = 1; i <= 3; ++i) Scenes::Register(i, "Scene" + std::to_string(i), [&j, i] {
        j.push_back("built " + std::to_string(i) + " at frame " + std::to_string(Time::frameCount()));
    });
    FrameLoop::AddBootHook(BootStage::AfterFirstScene, [&j] {
        World::Find("init")->GetComponent<Host>()->StartRoutine(LoadTheRest(j));
    });
    HeadlessDriver::Run(5);
    // The builder runs before routines are stepped, so the routine sees the load done in the same
    // frame and requests the next one at once. That gives one scene per frame, with the last load
    // and the final entry both in frame 3.
    EXPECT_EQ(j, (Journal{"built 0", "built 1 at frame 1", "built 2 at frame 2", "built 3 at frame 3",
                          "all loaded at frame 3"}));
    EXPECT_EQ(Scenes::activeScene(), 3);  // the last one loaded
}

TEST_F(WorldTest, StartUpSkipsScenesAlreadyLoadedAndSingleSceneBuildsLaunchAtOnce) {
    Journal& j = journal;
    Scenes::Register(0, "Startup", [] { Object::Create("init")->AddComponent<Host>(); });
    FrameLoop::Boot();
    // With only scene 0 registered the loop has nothing to visit, so the routine finishes inside
    // the start call, at frame 0.
    World::Find("init")->GetComponent<Host>()->StartRoutine(LoadTheRest(j));
    EXPECT_EQ(j, (Journal{"all loaded at frame 0"}));

    j.clear();
    Scenes::Register(1, "Loaded", [] {});
    Scenes::Register(2, "Next", [] {});
    Scenes::LoadSceneAsync(1);
    FrameLoop::Step(0.1f);
    World::Find("init")->GetComponent<Host>()->StartRoutine(LoadTheRest(j));
    FrameLoop::Step(0.1f);
    // Frame 1 went to loading scene 1. The routine then skips it, requests scene 2 between frames
    // and finishes in frame 2.
    EXPECT_EQ(j, (Journal{"all loaded at frame 2"}));
    EXPECT_EQ(Scenes::activeScene(), 2);  // scene 1 was skipped, so never made active
}

TEST_F(WorldTest, ASceneOutsideTheBuildFailsAtOnce) {
    Scenes::Register(0, "Startup", [] {});
    Scenes::Register(2, "Gap after one", [] {});
    // The count is the highest index plus one, not the number of registered scenes: indices 0 and
    // 2 give 3. The gap at index 1 fails to load just like an index out of range.
    EXPECT_EQ(Scenes::sceneCountInBuild(), 3);
    for (int index : {-1, 1, 3}) {
        AsyncOperation op = Scenes::LoadSceneAsync(index);
        EXPECT_TRUE(op.isDone()) << index;
        EXPECT_TRUE(op.failed()) << index;
    }
    EXPECT_TRUE(log.HasLine("Scene with build index 3 is not in the build"));
    EXPECT_EQ(Scenes::buildIndexOf("Gap after one"), 2);
    EXPECT_EQ(Scenes::name(1), "");
}

TEST_F(WorldTest, ABuilderThatThrowsIsLoggedAndItsObjectsStay) {
    Scenes::Register(0, "Startup", [] {});
    Scenes::Register(1, "Broken", [] {
        Object::Create("made before the fault");
        throw std::runtime_error("builder broke");
    });
    FrameLoop::Boot();
    AsyncOperation op = Scenes::LoadSceneAsync(1);
    // The builder's exception does not leave the step. The load still ends, and the scene counts
    // as loaded with whatever was built before the throw.
    FrameLoop::Step(0.1f);
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(Scenes::IsLoaded(1));
    EXPECT_NE(World::Find("made before the fault"), nullptr);
    EXPECT_TRUE(log.Contains("builder broke"));
}
