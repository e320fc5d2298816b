/*
 * Steps the frame loop by hand and checks which callbacks behaviours get, and in what order, as
 * they are created, switched off, paused and destroyed. Recorders append their name and the
 * callback to the fixture's journal, so a whole sequence can be compared at once. AddComponent on
 * an active object already writes Awake and OnEnable, which is why several tests clear the journal
 * after their setup. Other tests cover handles, component lookup, layers, error logging and
 * World::Reset.
 */
#include "platform/WorldFixture.h"

#include "platform/core/Time.h"

#include <stdexcept>

using namespace platform;

namespace {

using Journal = std::vector<std::string>;

// Makes a second object from inside its own Update, on a given frame.
class Spawner : public Recorder {
public:
    Spawner(Journal& j, int64_t onFrame) : Recorder(j, "a"), onFrame_(onFrame) {}

protected:
    void Update() override {
        // Recording comes first so that a:Update stands in the journal before the b:Awake and
        // b:OnEnable that AddComponent writes.
        Recorder::Update();
        if (Time::frameCount() == onFrame_) Object::Create("B")->AddComponent<Recorder>(journal_, "b");
    }
    int64_t onFrame_;
};

// Sets a flag from its destructor, to see when memory is freed.
class Tracked : public Behaviour {
public:
    // The flag must outlive the behaviour, because the destructor writes through the reference.
    explicit Tracked(bool& freed) : freed_(freed) {}
    ~Tracked() override { freed_ = true; }

private:
    bool& freed_;
};

// Throws in each Update, so every frame it runs in adds an error to the log.
class Thrower : public Behaviour {
protected:
    void Update() override { throw std::runtime_error("update went wrong"); }
};

}  // namespace

TEST_F(WorldTest, ScriptedSceneOverTenFramesKeepsTheLifecycleOrder) {
    Journal& j = journal;
    Object* a = Object::Create("A");
    Ref<Object> ref = a;
    a->AddComponent<Spawner>(j, 2);
    j.push_back("added");
    for (int frame = 1; frame <= 10; ++frame) {
        // Changes are made before the frame's label is written, so their immediate callbacks stand
        // ahead of it: a:OnDisable comes before "frame 4".
        if (frame == 4) a->SetActive(false);
        if (frame == 6) a->SetActive(true);
        if (frame == 8) {
            // Destroy disables a and empties its handles at once, but a:OnDestroy waits until the
            // end of the Step below. The plain pointer a must not be used after that frame.
            Destroy(a);
            j.push_back(ref ? "ref alive" : "ref null");
        }
        j.push_back("frame " + std::to_string(frame));
        FrameLoop::Step(0.1f);
    }
    // Each phase finishes for all behaviours before the next begins: in frame 3 b:Start comes
    // before a:Update, although a is the older one.
    Journal expected = {
        "a:Awake", "a:OnEnable", "added",
        "frame 1", "a:Start", "a:Update", "a:LateUpdate",
        // b is made inside a's Update: awake at once, started next frame, no Update before that.
        "frame 2", "a:Update", "b:Awake", "b:OnEnable", "a:LateUpdate",
        "frame 3", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate",
        "a:OnDisable", "frame 4", "b:Update", "b:LateUpdate",
        "frame 5", "b:Update", "b:LateUpdate",
        // Re-enabled: OnEnable again, but neither Awake nor Start.
        "a:OnEnable", "frame 6", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate",
        "frame 7", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate",
        "a:OnDisable", "ref null", "frame 8", "b:Update", "b:LateUpdate", "a:OnDestroy",
        "frame 9", "b:Update", "b:LateUpdate",
        "frame 10", "b:Update", "b:LateUpdate",
    };
    EXPECT_EQ(j, expected);
    EXPECT_EQ(World::objectCount(), 1u);  // only B is left
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(WorldTest, StartWaitsUntilTheBehaviourIsEnabledAndActive) {
    Journal& j = journal;
    Object* o = Object::Create("O");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>(j, "r");
    EXPECT_TRUE(j.empty());  // no Awake on an inactive object
    Frames(2);
    EXPECT_TRUE(j.empty());
    o->SetActive(true);
    // Awake and OnEnable have already run inside SetActive. Disabling r before the next frame
    // keeps Start from running, and it stays owed until r is enabled again.
    r->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(j, (Journal{"r:Awake", "r:OnEnable", "r:OnDisable"}));
    j.clear();
    r->SetEnabled(true);
    Frames(1);
    // Awake is not repeated, while the Start that was held back now comes just before the first
    // Update.
    EXPECT_EQ(j, (Journal{"r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(WorldTest, ActiveInHierarchyFollowsEveryAncestor) {
    Journal& j = journal;
    Object* root = Object::Create("root");
    Object* mid = Object::Create("mid", root);
    Object* leaf = Object::Create("leaf", mid);
    leaf->AddComponent<Recorder>(j, "leaf");
    j.clear();

    root->SetActive(false);
    EXPECT_TRUE(leaf->activeSelf());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_EQ(j, (Journal{"leaf:OnDisable"}));

    // The leaf is already off through root, so this adds no second OnDisable. The journal keeps
    // its single entry until both ancestors are active again.
    mid->SetActive(false);
    root->SetActive(true);  // mid still holds it off
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_EQ(j.size(), 1u);
    mid->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_EQ(j, (Journal{"leaf:OnDisable", "leaf:OnEnable"}));

    // Moving under an inactive parent deactivates at once.
    Object* off = Object::Create("off");
    off->SetActive(false);
    mid->transform().SetParent(&off->transform());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_EQ(j.back(), "leaf:OnDisable");
}

// The tracked behaviour sits on a child of the destroyed object, so the test also shows that
// destruction reaches the whole subtree.
TEST_F(WorldTest, DestroyedObjectReadsAsNullAtOnceAndIsFreedAtTheEndOfTheFrame) {
    bool freed = false;
    Object* victim = Object::Create("victim");
    Object* child = Object::Create("child", victim);
    Ref<Tracked> tracked = child->AddComponent<Tracked>(freed);
    Ref<Object> childRef = child;

    struct Killer : Behaviour {
        Object* target = nullptr;
        bool* freed = nullptr;
        // Starts as true so that the check fails if LateUpdate never ran.
        bool freedDuringFrame = true;
        void Update() override { Destroy(target); }
        // Runs after the Update that called Destroy but within the same frame, which is the only
        // time the victim can be seen destroyed and not yet freed.
        void LateUpdate() override { freedDuringFrame = *freed; }
    };
    auto* killer = Object::Create("killer")->AddComponent<Killer>();
    killer->target = victim;
    killer->freed = &freed;

    Frames(1);
    EXPECT_FALSE(killer->freedDuringFrame);  // still in memory for the rest of the frame
    EXPECT_TRUE(freed);                      // but gone once the frame ended
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(tracked);
    EXPECT_EQ(tracked.get(), nullptr);
    // An empty handle gives null from get(), but going through its arrow throws instead of
    // reaching freed memory.
    EXPECT_THROW(tracked->enabled(), NullReferenceError);
    EXPECT_EQ(World::objectCount(), 1u);
    EXPECT_EQ(World::Find("victim"), nullptr);
}

TEST_F(WorldTest, DestroyingAComponentLeavesItsObject) {
    Journal& j = journal;
    Object* o = Object::Create("o");
    Ref<Recorder> r = o->AddComponent<Recorder>(j, "r");
    Frames(1);
    j.clear();
    Destroy(r);
    EXPECT_FALSE(r);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    // OnDisable comes from within Destroy; OnDestroy follows only when the next frame ends.
    EXPECT_EQ(j, (Journal{"r:OnDisable"}));
    Frames(1);
    EXPECT_EQ(j, (Journal{"r:OnDisable", "r:OnDestroy"}));
    EXPECT_EQ(World::behaviourCount(), 0u);
    EXPECT_TRUE(o->activeInHierarchy());
}

// Equality goes by what a handle reads as, not by what it was set to: ra and rb differ while their
// objects live and match once both are destroyed, though neither was reassigned.
TEST_F(WorldTest, HandlesCompareByWhatTheyReadAs) {
    Object* a = Object::Create("a");
    Object* b = Object::Create("b");
    Ref<Object> ra = a, ra2 = a, rb = b, none;
    EXPECT_EQ(ra, ra2);
    EXPECT_FALSE(ra == rb);
    EXPECT_TRUE(none == nullptr);
    Ref<Host> host = a->AddComponent<Host>();
    Ref<Behaviour> asBase = host;
    // As gives a handle of the derived type when the component is of that type, and an empty one
    // otherwise.
    EXPECT_EQ(asBase.As<Host>(), host);
    EXPECT_FALSE(asBase.As<Recorder>());
    Destroy(a);
    Destroy(b);
    EXPECT_EQ(ra, rb);  // both null now
    EXPECT_FALSE(asBase);
}

// One Update destroys a behaviour, switches another off and adds a third while the update pass is
// still under way. The pass must skip the first two and still finish.
TEST_F(WorldTest, CallbacksThatDestroyOrDeactivateOthersAreSafe) {
    Journal& j = journal;
    struct Saboteur : Behaviour {
        std::vector<Object*> targets;
        void Update() override {
            Destroy(targets[0]);
            targets[1]->SetActive(false);
            Object::Create("fresh")->AddComponent<Host>();
        }
    };
    // Made before x and y so that its Update comes first; otherwise they would record an Update
    // before being stopped.
    auto* s = Object::Create("s")->AddComponent<Saboteur>();
    Object* x = Object::Create("x");
    Object* y = Object::Create("y");
    x->AddComponent<Recorder>(j, "x");
    y->AddComponent<Recorder>(j, "y");
    s->targets = {x, y};
    j.clear();
    // One frame only, because targets holds plain pointers and x is gone when the frame ends.
    Frames(1);
    // Saboteur updates first; x and y were stopped before their turn came.
    EXPECT_EQ(j, (Journal{"x:Start", "y:Start", "x:OnDisable", "y:OnDisable", "x:OnDestroy"}));
    EXPECT_NE(World::Find("fresh"), nullptr);
}

TEST_F(WorldTest, AnExceptionInOneUpdateIsLoggedAndEveryoneRunsNextFrame) {
    Journal& j = journal;
    Object::Create("bad")->AddComponent<Thrower>();
    // Made after the throwing behaviour, so its Update in the same frame shows that the pass goes
    // on past the exception.
    Object::Create("good")->AddComponent<Recorder>(j, "good");
    j.clear();
    Frames(2);
    EXPECT_EQ(j, (Journal{"good:Start", "good:Update", "good:LateUpdate", "good:Update", "good:LateUpdate"}));
    auto errors = log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("update went wrong"), std::string::npos);
    // The message carries the callback, the full type name and the object's name, so renaming
    // Thrower, its namespace or the object means changing this text.
    EXPECT_NE(errors[0].find("(in Update of (anonymous namespace)::Thrower on \"bad\")"), std::string::npos)
        << errors[0];
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(WorldTest, PauseAndResumeReachEveryEnabledActiveBehaviourOnce) {
    Journal& j = journal;
    Object::Create("on")->AddComponent<Recorder>(j, "on");
    Object* off = Object::Create("off");
    off->AddComponent<Recorder>(j, "off");
    off->SetActive(false);
    Object::Create("disabled")->AddComponent<Recorder>(j, "disabled")->SetEnabled(false);
    j.clear();

    FrameLoop::SetPaused(true);
    // Setting the state it already has sends nothing, so the journal holds one Pause and not two.
    FrameLoop::SetPaused(true);
    EXPECT_TRUE(FrameLoop::paused());
    FrameLoop::SetPaused(false);
    // The inactive and the disabled behaviour hear neither call.
    EXPECT_EQ(j, (Journal{"on:Pause", "on:Resume"}));
}

TEST_F(WorldTest, ComponentsAreFoundByTypeInOrder) {
    struct Base : Behaviour {};
    struct Derived : Base {};
    Object* root = Object::Create("root");
    Object* a = Object::Create("a", root);
    Object* b = Object::Create("b", root);
    Object* a1 = Object::Create("a1", a);
    auto* rootBase = root->AddComponent<Base>();
    auto* a1Derived = a1->AddComponent<Derived>();
    auto* bBase = b->AddComponent<Base>();
    auto* bDerived = b->AddComponent<Derived>();

    EXPECT_EQ(root->GetComponent<Base>(), rootBase);
    EXPECT_EQ(root->GetComponent<Derived>(), nullptr);
    // A search by type also finds derived types, so both components of b count as Base.
    EXPECT_EQ(b->GetComponents<Base>(), (std::vector<Base*>{bBase, bDerived}));
    EXPECT_EQ(root->GetComponentInChildren<Derived>(), a1Derived);  // depth first: a's subtree before b
    EXPECT_EQ(root->GetComponentsInChildren<Base>(), (std::vector<Base*>{rootBase, a1Derived, bBase, bDerived}));
    // The upward search begins at the object itself: a1's own Derived is found before root's Base.
    EXPECT_EQ(a1->GetComponentInParent<Base>(), a1Derived);
    EXPECT_EQ(a1Derived->GetComponentInParent<Host>(), nullptr);

    // Switching a off hides its subtree from searches, so the first Derived becomes b's. Passing
    // true brings inactive objects back in. Find on an object still reaches a1 by its path, while
    // World::Find passes over it.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Derived>(), bDerived);
    EXPECT_EQ(root->GetComponentInChildren<Derived>(true), a1Derived);
    EXPECT_EQ(root->Find("a/a1"), a1);
    EXPECT_EQ(World::Find("a1"), nullptr);  // inactive
    EXPECT_EQ(World::Find("root/b"), b);
    Object* other = Object::Create("other");
    auto* otherDerived = other->AddComponent<Derived>();
    EXPECT_EQ(World::ComponentsOfType<Derived>(), (std::vector<Derived*>{bDerived, otherDerived}));
    EXPECT_EQ(World::ComponentsOfType<Derived>(true), (std::vector<Derived*>{a1Derived, bDerived, otherDerived}));
}

// A layer outside the range is refused with an error and the old one kept: 32 and -1 leave 31 in
// place and log one error each.
TEST_F(WorldTest, LayersAreZeroToThirtyOne) {
    Object* o = Object::Create("o");
    o->SetLayer(31);
    EXPECT_EQ(o->layer(), 31);
    o->SetLayer(32);
    o->SetLayer(-1);
    EXPECT_EQ(o->layer(), 31);
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);
}

TEST_F(WorldTest, ResetDestroysEverythingAndStartsTimeAgain) {
    Journal& j = journal;
    Object* parent = Object::Create("parent");
    Object::Create("child", parent)->AddComponent<Recorder>(j, "child");
    Frames(3);
    j.clear();
    // The closing callbacks run inside Reset itself, with no further frame needed.
    World::Reset();
    EXPECT_EQ(j, (Journal{"child:OnDisable", "child:OnDestroy"}));
    EXPECT_EQ(World::objectCount(), 0u);
    EXPECT_EQ(World::behaviourCount(), 0u);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0);
}

// Had Reset gone through, no object would be left, and a nested Step would have counted a second
// frame. One object, one frame and two errors show that both calls were turned away.
TEST_F(WorldTest, ResetAndNestedFramesAreRefusedFromInsideACallback) {
    struct Meddler : Behaviour {
        void Update() override {
            World::Reset();
            FrameLoop::Step(0.1f);
        }
    };
    Object::Create("m")->AddComponent<Meddler>();
    Frames(1);
    EXPECT_EQ(World::objectCount(), 1u);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);
}

TEST_F(WorldTest, ComponentConstructorsSeeTheirObject) {
    struct Named : Behaviour {
        std::string seen;
        // The owning object can already be reached in the constructor, ahead of Awake.
        Named() { seen = object()->name(); }
    };
    EXPECT_EQ(Object::Create("here")->AddComponent<Named>()->seen, "here");
    EXPECT_THROW(Named(), std::logic_error);  // only AddComponent makes components
}
