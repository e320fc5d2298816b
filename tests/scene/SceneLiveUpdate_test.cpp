// New descriptions while objects are on screen: placements change in place without a pause, anything else
// rebuilds its object once its resources have loaded, with playback paused meanwhile.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "scene/SceneFixture.h"
#include "scene/nodes/ImageNodeInstance.h"

namespace scenetest {
namespace {

// The folder provider, with the files named here arriving some frames after they were asked for.
class SlowFolderProvider : public LocalFolderProvider {
public:
    using LocalFolderProvider::LocalFolderProvider;
    // Frames to hold back each path. A path without an entry loads through the base class straight
    // away. The number is copied when the load is asked for, so a later change here does not
    // affect loads already waiting.
    std::map<std::string, int> delays;
    struct Pending {
        int frames;
        std::function<void()> deliver;
    };
    std::deque<Pending> pending;

    // Counts every waiting load down by one and delivers those that reach zero, so a delay of 3 is
    // delivered by the third call. The callbacks run after the loop, because a delivery may ask
    // for another file, and a push onto the deque would invalidate the iterator.
    void Pump() {
        std::vector<std::function<void()>> due;
        for (auto it = pending.begin(); it != pending.end();) {
            if (--it->frames <= 0) {
                // The callback has to be moved out before the erase destroys its entry.
                due.push_back(std::move(it->deliver));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& d : due) d();
    }

protected:
    void LoadDataImplementation(const std::string& path, DataCallback callback) override {
        auto delay = delays.find(path);
        if (delay == delays.end()) return LocalFolderProvider::LoadDataImplementation(path, std::move(callback));
        // The file itself is read when the delay is over, not when it was asked for. The lambda
        // holds a bare this, which stays valid because the provider owns the queue and runs the
        // lambda itself.
        pending.push_back({delay->second, [this, path, callback] { LocalFolderProvider::LoadDataImplementation(path, callback); }});
    }
};

// Ties the provider's countdown to the engine's frames: one Update is one step, which is why the
// delays in these tests can be compared with the arguments of Frames.
class Pump : public platform::Behaviour {
public:
    std::shared_ptr<SlowFolderProvider> provider;

protected:
    void Update() override { provider->Pump(); }
};

class SceneLiveUpdate : public SceneTest {
protected:
    // The test, the resource system and the Pump component must share one provider instance. With
    // a second one, the delays set by a test would not apply to the loads, or waiting loads would
    // not be counted down.
    void SetUp() override {
        SceneTest::SetUp();
        provider = std::make_shared<SlowFolderProvider>(dir.path().string());
        ResourceProvider::provider = provider;
        platform::Object::Create("Pump")->AddComponent<Pump>()->provider = provider;
        MakePicture("images/red.png", {"-size", "8x8", "xc:rgb(255,0,0)"});
        MakePicture("images/blue.png", {"-size", "8x8", "xc:rgb(0,0,255)"});
        MakePicture("images/green.png", {"-size", "8x8", "xc:rgb(0,255,0)"});
    }

    // A group with one picture covering the screen, and an object showing it.
    DescriptionList Descriptions(float x, const std::string& picture, const std::string& other = "images/red.png") {
        // The arguments separate the two sorts of change: x alters nothing but the placement of
        // "g", while a picture path alters what has to be loaded. The second group has its own
        // path, so that an update can touch one object and leave the other alone.
        return {Group("g", {Image("picture", picture, "front", 0, 0, kWidth, kHeight)}, x),
                Group("o2", {Image("other", other, "front", 0, 0, 4, 4)})};
    }

    platform::Color32 Middle() { return platform::Graphics::screen()->GetPixel(kWidth / 2, kHeight / 2); }

    std::shared_ptr<SlowFolderProvider> provider;
};

TEST_F(SceneLiveUpdate, WithoutObjectsTheKeysAreForgottenAndTheCallerToldAtOnce) {
    // Passing true registers the key, and passing false merely looks it up, with -1 for an unknown
    // one. The scene has no objects here, so nothing can still depend on the old keys.
    GetNodeKey("stale", true);
    bool done = false;
    Scene2D::SetDescriptions(Descriptions(0, "images/red.png"), [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(GetNodeKey("stale", false), -1);
    EXPECT_EQ(scene->FindDescription("g")->id, "g");
}

TEST_F(SceneLiveUpdate, APlacementMovesInPlaceAndAPathRebuildsAfterItsLoadWithPlaybackPaused) {
    // The object due at 5 s keeps the timeline running through the whole test, so IsPlaying and
    // IsPaused tell about the update and not about a chapter that has ended.
    Start({LayerOf("front")}, Descriptions(0, "images/red.png"), {Add("o", "g"), Add("o2", "o2"), Add("late", "g", 5)});
    Frames(3);
    EXPECT_EQ(Middle().r, 255);
    // Holding the shared pointer keeps the old node alive, so a rebuilt node cannot receive the
    // same address and pass for the old one.
    auto picture = Node("o", "picture");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Engine::IsPlaying());

    bool done = false;
    Scene2D::SetDescriptions(Descriptions(40, "images/red.png"), [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(Engine::IsPlaying());
    EXPECT_EQ(Node("o", "picture"), picture);
    EXPECT_EQ(Node<TransformNodeInstance>("o", "g")->GetX(), 40);
    // The layer's container is checked as well as the node, since the stored number could change
    // without anything moving on screen.
    EXPECT_EQ(Node<TransformNodeInstance>("o", "g")->FindLayerObject("front")->transform().localPosition().x, 40);

    // Set after the start, so that just the coming update waits. Two frames leave one to go, and
    // the third delivers the texture, rebuilds the object, calls back and resumes playback within
    // that same frame.
    provider->delays["images/blue.png"] = 3;
    done = false;
    Scene2D::SetDescriptions(Descriptions(40, "images/blue.png"), [&] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_TRUE(Engine::IsPaused());
    Frames(2);
    EXPECT_FALSE(done);
    EXPECT_EQ(Node("o", "picture"), picture);  // the old nodes show until the texture is there
    EXPECT_EQ(Middle().r, 255);
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(Engine::IsPlaying());
    EXPECT_NE(Node("o", "picture"), picture);
    EXPECT_EQ(Middle().b, 255);
    // Blue alone would not prove that the old picture is gone, so red is checked to be zero too.
    EXPECT_EQ(Middle().r, 0);
}

TEST_F(SceneLiveUpdate, OverlappingUpdatesStayPausedUntilTheLastEnds) {
    Start({LayerOf("front")}, Descriptions(0, "images/red.png"), {Add("o", "g"), Add("o2", "o2"), Add("late", "g", 5)});
    Frames(3);
    // The loads run one after the other: blue arrives after 2 frames, and only then is green asked
    // for, which takes 4 more. The second update therefore ends at frame 6 and not at frame 4, as
    // it would if both loads ran side by side.
    provider->delays["images/blue.png"] = 2;
    provider->delays["images/green.png"] = 4;
    int done = 0;
    Scene2D::SetDescriptions(Descriptions(0, "images/blue.png"), [&] { ++done; });
    Scene2D::SetDescriptions(Descriptions(0, "images/blue.png", "images/green.png"), [&] { ++done; });
    Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Engine::IsPaused());  // the first ended; the second waited for its load, and loads now
    EXPECT_EQ(Node("o", "picture") != nullptr, true);
    // Five frames in all, one short of the second load. Playback must still be held, although the
    // first update has long ended.
    Frames(3);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Engine::IsPaused());
    Frames(1);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(Engine::IsPlaying());
    EXPECT_EQ(scene->pendingUpdates(), 0);
    EXPECT_NE(Node("o2", "other"), nullptr);  // rebuilt with the texture its update asked for
}

TEST_F(SceneLiveUpdate, AnObjectDroppedWhileItsUpdateLoadsIsNotRebuilt) {
    auto chapter = std::make_shared<Chapter>();
    chapter->states = {StateOf("s1", {Add("o", "g")}), StateOf("s2", {Add("other", "o2")})};
    Scene2D::SetCanvasSize(kWidth, kHeight);
    Scene2D::SetLayerDescriptions(std::vector{LayerOf("front")});
    Scene2D::SetDescriptions(Descriptions(0, "images/red.png"), nullptr);
    Engine::SetChapter(chapter, nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frames(2);
    // Taken before the jump, because the lookup by name finds nothing afterwards while the
    // object's root still has to be inspected.
    auto dropped = Object("o");
    provider->delays["images/blue.png"] = 3;
    Scene2D::SetDescriptions(Descriptions(0, "images/blue.png"), nullptr);
    Engine::Jump(std::string("s2"), true, nullptr);  // its batch start drops o
    EXPECT_EQ(Object("o"), nullptr);
    // One frame more than the delay of 3, so the texture has arrived and the update has had its
    // chance to build. The pending count must return to zero even though its object is gone.
    Frames(4);
    EXPECT_TRUE(dropped->rootNode->Children().empty());  // nothing built under a root no map holds
    EXPECT_EQ(scene->pendingUpdates(), 0);
}

TEST_F(SceneLiveUpdate, TheShapeOfATreeDecidesBetweenInPlaceAndRebuild) {
    // Builds a variants node with one anchor per key. A different anchorX changes a placement
    // inside the tree, and a different set of keys changes the shape of the tree.
    auto variants = [](std::vector<std::string> keys, float anchorX) {
        auto v = std::make_shared<VariantsNode::Description>();
        v->id = "v";
        v->name = "look";
        for (auto& key : keys) {
            auto anchor = std::make_shared<AnchorNode::Description>();
            anchor->id = "anchor-" + key;
            anchor->layer = "front";
            anchor->x = anchorX;
            (*v->values)[key] = anchor;
        }
        return v;
    };
    auto absentChildren = Group("bare", {});
    // An absent child list is not the same as an empty one. The last case swaps this description
    // for one with the same id and an empty list.
    absentChildren->children.reset();
    Start({LayerOf("front")}, {variants({"a"}, 0), absentChildren, Group("kept", {})},
          {Add("v", "v"), Add("bare", "bare"), Add("kept", "kept"), Add("late", "kept", 5)});
    auto vars = std::make_shared<SetObjectVars>();
    Frames(2);
    Scene2D::SetObjectVariable("v", "look", "a");
    auto anchor = Node<AnchorNodeInstance>("v", "anchor-a");
    ASSERT_NE(anchor, nullptr);
    auto bareRoot = Object("bare")->rootNode->Children();

    // The cases run in order, each against the descriptions left by the one before it. That is why
    // the second and third repeat x = 30: each differs from its predecessor in a single respect.
    struct Case {
        const char* what;
        DescriptionList descriptions;
        bool anchorKept, bareKept;
    } cases[] = {
        {"an anchor moved inside a variant", {variants({"a"}, 30), absentChildren, Group("kept", {})}, true, true},
        {"a variant key gained", {variants({"a", "b"}, 30), absentChildren, Group("kept", {})}, false, true},
        {"a child list from absent to empty", {variants({"a", "b"}, 30), Group("bare", {}), Group("kept", {})}, true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again on every pass, because an earlier case may have replaced the nodes.
        auto before = Node("v", "anchor-a");
        auto bareBefore = Object("bare")->rootNode->Children();
        Scene2D::SetDescriptions(c.descriptions, nullptr);
        Frames(1);
        EXPECT_EQ(Node("v", "anchor-a") == before, c.anchorKept);
        EXPECT_EQ(Object("bare")->rootNode->Children() == bareBefore, c.bareKept);
    }
    // The anchor is found after its rebuild, so the value "a" given through SetObjectVariable
    // outlived the nodes it had selected, and the new position was built in.
    EXPECT_EQ(Node<AnchorNodeInstance>("v", "anchor-a")->GetX(), 30);

    // A description gone from the list leaves its object as it was.
    auto kept = Object("kept")->description;
    Scene2D::SetDescriptions(DescriptionList{}, nullptr);
    EXPECT_EQ(Object("kept")->description, kept);
}

}  // namespace
}  // namespace scenetest
