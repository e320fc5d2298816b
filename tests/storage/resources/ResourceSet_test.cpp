#include "storage/resources/ResourceSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/TypedResource.h"

namespace player {
namespace {

// What the loaders of these tests produce.
struct Picture {
    std::string name;
};
struct Sound {
    std::string name;
};

// Every loader writes what happens to it here: "load <kind> <key>", "release <kind> <key>".
std::vector<std::string> journal;

platform::Routine FinishLater(std::shared_ptr<ResourceLoader> self, int frames, std::function<void()> finish) {
    for (int i = 0; i < frames; ++i) co_await platform::Wait::NextFrame();
    finish();
    (void)self;  // kept alive until it has reported
}

// Loads in `Frames` later frames (0: inside Load), producing a T named after the paths, or nothing when
// `Fails`.
template <class T, int Frames, bool Fails = false>
class RecordingLoader : public TypedResource<T> {
public:
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override {
        key_ = ResourceSet::MakeKey(paths);
        journal.push_back(std::string("load ") + Kind() + " " + key_);
        auto finish = [this, onComplete] {
            if (!Fails) this->asset = std::make_shared<T>(T{key_});
            onComplete();
        };
        if (Frames == 0)
            finish();
        else
            platform::RoutineHost::StartRoutine(FinishLater(this->shared_from_this(), Frames, finish));
    }
    void Release() override {
        journal.push_back(std::string("release ") + Kind() + " " + key_);
        this->asset.reset();
    }
    virtual const char* Kind() const { return typeid(T) == typeid(Picture) ? "picture" : "sound"; }

private:
    std::string key_;
};

using PictureLoader = RecordingLoader<Picture, 2>;
using QuickPictureLoader = RecordingLoader<Picture, 0>;
using BrokenPictureLoader = RecordingLoader<Picture, 1, true>;
using SoundLoader = RecordingLoader<Sound, 1>;
// A derived kind: its values are sounds too, but it has a retention list of its own.
class StreamingSoundLoader : public SoundLoader {
    const char* Kind() const override { return "stream"; }
};

class ThrowingLoader : public TypedResource<Picture> {
public:
    void Load(const std::vector<std::string>&, std::function<void()>) override { throw std::runtime_error("disk on fire"); }
    void Release() override {}
};

// Reports twice, at once and a frame later.
class TwiceLoader : public TypedResource<Picture> {
public:
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override {
        onComplete();
        platform::RoutineHost::StartRoutine(FinishLater(shared_from_this(), 1, onComplete));
    }
    void Release() override {}
};

class ResourceSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        ResourceSet::Reset();
        ResourceProvider::Reset();
        journal.clear();
    }
    void TearDown() override {
        platform::World::Reset();
        ResourceSet::Reset();
        ResourceProvider::Reset();
        platform::Log::SetQuiet(false);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) platform::FrameLoop::Step(0.1f);
    }
    // Loads the set and steps frames until it reports; returns how many reports came.
    static int LoadFully(ResourceSet& set, int frames = 5) {
        int reports = 0;
        set.Load([&reports] { ++reports; });
        Frames(frames);
        return reports;
    }

    platform::LogCapture log;
};

TEST_F(ResourceSetTest, LoadsInLaterFramesThenHandsOutValuesByType) {
    ResourceSet set;
    set.Add<PictureLoader>({"bg/room.png"});
    set.Add<SoundLoader>("music", {"theme.ogg"});
    EXPECT_EQ(set.keys(), (std::vector<std::string>{"bg/room.png", "music@theme.ogg"}));

    int reports = 0;
    set.Load([&reports] { ++reports; });
    EXPECT_TRUE(set.loading());
    EXPECT_EQ(journal, (std::vector<std::string>{"load picture bg/room.png", "load sound music@theme.ogg"}));
    // Nothing is handed out while the set loads, not even what has already arrived.
    Frames(1);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(set.Get<Sound>("music", {"theme.ogg"}), nullptr);
    Frames(1);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(set.loading());
    Frames(3);
    EXPECT_EQ(reports, 1);

    auto picture = set.Get<Picture>({"bg/room.png"});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->name, "bg/room.png");
    ASSERT_NE(set.Get<Sound>("music", {"theme.ogg"}), nullptr);
    // The key is the paths joined with "@", whichever form asks.
    EXPECT_EQ(set.Get<Sound>({"music@theme.ogg"}), set.Get<Sound>("music", {"theme.ogg"}));
    // A value of another type, and a key nobody asked for, read as absent.
    EXPECT_EQ(set.Get<Sound>({"bg/room.png"}), nullptr);
    EXPECT_EQ(set.Get<Picture>("music", {"theme.ogg"}), nullptr);
    EXPECT_EQ(set.Get<Picture>({"bg/other.png"}), nullptr);
    EXPECT_EQ(set.Get<Picture>({}), nullptr);
}

TEST_F(ResourceSetTest, KeysAndRequestsThatAreIgnored) {
    ResourceSet set;
    set.Add<PictureLoader>({"a", "b"});
    set.Add<SoundLoader>({"a@b"});          // the same key: the first loader stays
    set.Add<SoundLoader>({"a", "", "c"});   // a missing middle path gives two "@" in a row
    set.Add<SoundLoader>("x", {});          // a prefix alone
    set.Add<PictureLoader>({});             // empty keys are ignored
    set.Add<PictureLoader>({""});
    EXPECT_EQ(set.keys(), (std::vector<std::string>{"a@b", "a@@c", "x"}));
    EXPECT_EQ(set.Find("a@b")->paths, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(set.Find("a@b")->loader->ResourceType(), typeid(Picture));

    set.Load([] {});
    set.Add<PictureLoader>({"late.png"});  // ignored while loading
    Frames(3);
    EXPECT_EQ(set.Find("late.png"), nullptr);
    EXPECT_NE(set.Get<Picture>({"a", "b"}), nullptr);
    EXPECT_EQ(set.Get<Sound>({"a@b"}), nullptr);
}

TEST_F(ResourceSetTest, ReportsAtOnceWhenNothingIsLeftToLoad) {
    ResourceSet empty;
    int reports = 0;
    empty.Load([&reports] { ++reports; });
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(empty.loading());

    ResourceSet set;
    set.Add<QuickPictureLoader>({"now.png"});
    set.Load([&reports] { ++reports; });
    EXPECT_EQ(reports, 2);  // the loader reported inside Load
    // A second Load counts the loaded entry as done at once and does not start its loader again.
    set.Load([&reports] { ++reports; });
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"load picture now.png"}));
    EXPECT_TRUE(set.Find("now.png")->loaded);
}

TEST_F(ResourceSetTest, FailedAndFaultyLoadersStillLetTheSetReportOnce) {
    ResourceSet set;
    set.Add<BrokenPictureLoader>({"broken.png"});
    set.Add<ThrowingLoader>({"throws.png"});
    set.Add<TwiceLoader>({"twice.png"});
    set.Add<PictureLoader>({"slow.png"});
    int reports = 0;
    set.Load([&reports] { ++reports; });
    EXPECT_TRUE(log.HasLine("Resource loader failed for throws.png: disk on fire"));
    // The loader that reports twice does not make the set report before the slow one.
    Frames(1);
    EXPECT_EQ(reports, 0);
    Frames(4);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(set.Get<Picture>({"broken.png"}), nullptr);
    EXPECT_EQ(set.Get<Picture>({"throws.png"}), nullptr);
    EXPECT_NE(set.Get<Picture>({"slow.png"}), nullptr);
}

TEST_F(ResourceSetTest, AnExceptionFromTheCompletionReachesTheCaller) {
    ResourceSet set;
    set.Add<QuickPictureLoader>({"now.png"});
    EXPECT_THROW(set.Load([] { throw std::runtime_error("caller's fault"); }), std::runtime_error);
    EXPECT_FALSE(set.loading());
    EXPECT_FALSE(log.Contains("Resource loader failed"));
}

TEST_F(ResourceSetTest, ADerivedLoaderKindHandsOutItsBaseValueType) {
    ResourceSet set;
    set.Add<StreamingSoundLoader>({"bgm.ogg"});
    EXPECT_EQ(LoadFully(set), 1);
    auto sound = set.Get<Sound>({"bgm.ogg"});
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->name, "bgm.ogg");
    EXPECT_EQ(journal.front(), "load stream bgm.ogg");
}

TEST_F(ResourceSetTest, RetentionKeepsTheMostRecentlyLookedUpOfAKind) {
    ResourceSet set;
    set.SetRetention<PictureLoader>(2);
    for (const char* name : {"a", "b", "c"}) set.Add<PictureLoader>({name});
    set.Add<SoundLoader>({"s"});
    ASSERT_EQ(LoadFully(set), 1);

    set.Get<Picture>({"a"});
    set.Get<Picture>({"b"});
    EXPECT_EQ(set.Retention<PictureLoader>()->keys, (std::vector<std::string>{"b", "a"}));
    set.Get<Picture>({"a"});  // moves to the front
    set.Get<Picture>({"c"});  // pushes b out
    EXPECT_EQ(set.Retention<PictureLoader>()->keys, (std::vector<std::string>{"c", "a"}));
    EXPECT_TRUE(set.Find("a")->retained);
    EXPECT_FALSE(set.Find("b")->retained);
    EXPECT_TRUE(set.Find("c")->retained);
    // A kind without a list changes no flag; a look-up for the wrong value type still counts as a use.
    set.Get<Sound>({"s"});
    EXPECT_FALSE(set.Find("s")->retained);
    set.Get<Sound>({"b"});
    EXPECT_TRUE(set.Find("b")->retained);
    EXPECT_FALSE(set.Find("a")->retained);

    // A new capacity changes only the capacity; the next look-up trims the list to it.
    set.SetRetention<PictureLoader>(1);
    EXPECT_EQ(set.Retention<PictureLoader>()->keys.size(), 2u);
    set.Get<Picture>({"c"});
    EXPECT_EQ(set.Retention<PictureLoader>()->keys, (std::vector<std::string>{"c"}));
    EXPECT_FALSE(set.Find("b")->retained);
}

TEST_F(ResourceSetTest, RetentionWithoutALimitAndPerExactKind) {
    ResourceSet set;
    set.SetRetention<SoundLoader>(0);
    set.SetRetention<StreamingSoundLoader>(1);
    for (const char* name : {"v1", "v2", "v3"}) set.Add<SoundLoader>({name});
    for (const char* name : {"m1", "m2"}) set.Add<StreamingSoundLoader>({name});
    ASSERT_EQ(LoadFully(set), 1);
    for (const char* name : {"v1", "v2", "v3", "m1", "m2"}) set.Get<Sound>({name});
    EXPECT_EQ(set.Retention<SoundLoader>()->keys, (std::vector<std::string>{"v3", "v2", "v1"}));
    EXPECT_EQ(set.Retention<StreamingSoundLoader>()->keys, (std::vector<std::string>{"m2"}));
    EXPECT_FALSE(set.Find("m1")->retained);

    ResourceSet::retentionEnabled = false;
    ResourceSet off;
    off.SetRetention<SoundLoader>(3);
    EXPECT_EQ(off.Retention<SoundLoader>(), nullptr);
}

TEST_F(ResourceSetTest, ReleaseFreesEveryLoaderAndLeavesAnEmptySet) {
    ResourceSet set;
    set.SetRetention<PictureLoader>(3);
    set.Add<PictureLoader>({"a"});
    set.Add<SoundLoader>({"s"});
    ASSERT_EQ(LoadFully(set), 1);
    set.Get<Picture>({"a"});
    journal.clear();
    set.Release();
    EXPECT_EQ(journal, (std::vector<std::string>{"release picture a", "release sound s"}));
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.Retention<PictureLoader>(), nullptr);
    EXPECT_EQ(set.Get<Picture>({"a"}), nullptr);

    // Used again as a new set.
    set.Add<PictureLoader>({"b"});
    EXPECT_EQ(LoadFully(set), 1);
    EXPECT_NE(set.Get<Picture>({"b"}), nullptr);
}

TEST_F(ResourceSetTest, LoadsThatReportAfterTheSetIsGoneDoNoHarm) {
    int reports = 0;
    {
        auto set = std::make_shared<ResourceSet>();
        set->Add<PictureLoader>({"a"});
        set->Load([&reports] { ++reports; });
        set->Release();
    }
    Frames(3);
    EXPECT_EQ(reports, 1);
}

TEST_F(ResourceSetTest, AdoptTakesWhatTheNewSetNeedsAndWhatIsRetained) {
    auto previous = std::make_shared<ResourceSet>();
    previous->SetRetention<PictureLoader>(1);
    for (const char* name : {"a", "b", "c"}) previous->Add<PictureLoader>({name});
    ASSERT_EQ(LoadFully(*previous), 1);
    previous->Get<Picture>({"c"});
    auto loaderOfA = previous->Find("a")->loader;

    auto next = std::make_shared<ResourceSet>();
    next->Add<PictureLoader>({"a"});
    next->Add<PictureLoader>({"d"});
    next->Adopt(previous, true);
    EXPECT_EQ(next->keys(), (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_EQ(next->Find("a")->loader, loaderOfA);
    EXPECT_TRUE(next->Find("a")->loaded);
    EXPECT_TRUE(next->Find("c")->retained);
    EXPECT_EQ(previous->keys(), (std::vector<std::string>{"b"}));
    ASSERT_NE(next->Retention<PictureLoader>(), nullptr);
    EXPECT_EQ(previous->Retention<PictureLoader>(), nullptr);

    journal.clear();
    ASSERT_EQ(LoadFully(*next), 1);
    previous->Release();
    EXPECT_EQ(journal, (std::vector<std::string>{"load picture d", "release picture b"}));
    EXPECT_NE(next->Get<Picture>({"a"}), nullptr);
    EXPECT_NE(next->Get<Picture>({"c"}), nullptr);

    // Without keepRetained only the shared keys move; with no previous set nothing happens.
    auto other = std::make_shared<ResourceSet>();
    other->Add<PictureLoader>({"d"});
    other->Adopt(next, false);
    EXPECT_EQ(other->keys(), (std::vector<std::string>{"d"}));
    EXPECT_EQ(next->keys(), (std::vector<std::string>{"a", "c"}));
    other->Adopt(nullptr, true);
    other->Adopt(other, true);
    EXPECT_EQ(other->keys(), (std::vector<std::string>{"d"}));
}

TEST_F(ResourceSetTest, AdoptKeepsTheListsOfKindsThePreviousSetHadNone) {
    auto first = std::make_shared<ResourceSet>();
    first->SetRetention<PictureLoader>(3);
    first->Add<PictureLoader>({"p"});
    ASSERT_EQ(LoadFully(*first), 1);
    first->Get<Picture>({"p"});

    // Sounds are retained from the second batch on, though the first set had no list for them.
    auto second = std::make_shared<ResourceSet>();
    second->SetRetention<PictureLoader>(2);
    second->SetRetention<SoundLoader>(2);
    second->Add<SoundLoader>({"s"});
    second->Adopt(first, true);
    ASSERT_NE(second->Retention<SoundLoader>(), nullptr);
    EXPECT_EQ(second->Retention<PictureLoader>()->capacity, 2);  // the newer capacity
    EXPECT_EQ(second->Retention<PictureLoader>()->keys, (std::vector<std::string>{"p"}));
    ASSERT_EQ(LoadFully(*second), 1);
    second->Get<Sound>({"s"});

    auto third = std::make_shared<ResourceSet>();
    third->Adopt(second, true);
    EXPECT_EQ(third->keys(), (std::vector<std::string>{"s", "p"}));
    EXPECT_EQ(second->size(), 0u);
}

// The engine's cycle, as it runs each batch: adopt from the last set while the provider stays the same
// object, else release it; apply after the load; release what the new set did not take.
class Batches {
public:
    void Prepare(const std::function<void(ResourceRequests&)>& requests, bool wanted = true) {
        auto set = std::make_shared<ResourceSet>();
        requests(*set);
        std::shared_ptr<ResourceSet> previous;
        if (last_ && providerRef_.lock() == ResourceProvider::provider) {
            set->Adopt(last_, true);
            previous = last_;
        } else {
            providerRef_ = ResourceProvider::provider;
            if (last_) last_->Release();
            last_ = nullptr;
        }
        set->Load([this, set, previous, wanted] {
            if (wanted)
                last_ = set;
            else
                set->Release();
            if (previous) previous->Release();
            ++prepared_;
        });
    }
    ResourceLookup& lookup() { return *last_; }
    ResourceSet& last() { return *last_; }
    int prepared() const { return prepared_; }

private:
    std::weak_ptr<ResourceProvider> providerRef_;
    std::shared_ptr<ResourceSet> last_;
    int prepared_ = 0;
};

class NullProvider : public ResourceProvider {
protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string&, DataCallback callback) override { callback(std::nullopt); }
};

TEST_F(ResourceSetTest, BatchesReuseLoadersWhileTheProviderStays) {
    ResourceProvider::provider = std::make_shared<NullProvider>();
    Batches batches;
    auto scene = [](std::vector<std::string> pictures, std::vector<std::string> sounds) {
        return [pictures, sounds](ResourceRequests& requests) {
            requests.SetRetention<PictureLoader>(3);
            for (auto& p : pictures) requests.Add<PictureLoader>(p, {});
            for (auto& s : sounds) requests.Add<SoundLoader>(s, {});
        };
    };
    auto use = [&](std::vector<std::string> pictures) {
        for (auto& p : pictures) ASSERT_NE(batches.lookup().Get<Picture>(p, {}), nullptr) << p;
    };

    batches.Prepare(scene({"p1", "p2", "p3", "p4"}, {"s1"}));
    Frames(3);
    use({"p1", "p2", "p3", "p4"});  // p2, p3, p4 are the three most recent
    journal.clear();

    // p1 and s1 come over because the new set asks for them, p2..p4 because they are retained.
    batches.Prepare(scene({"p1", "p5"}, {"s1"}));
    Frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"load picture p5"}));
    EXPECT_EQ(batches.last().keys(), (std::vector<std::string>{"p1", "p5", "s1", "p2", "p3", "p4"}));
    journal.clear();

    // Using p5 pushes p2 out of the three; p1 and s1 are neither asked for nor retained any more.
    use({"p5"});
    batches.Prepare(scene({"p2", "p3"}, {}));
    Frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"release picture p1", "release sound s1"}));
    journal.clear();

    // Another provider: the last set is released whole and everything loads again.
    ResourceProvider::provider = std::make_shared<NullProvider>();
    batches.Prepare(scene({"p2"}, {}));
    Frames(3);
    EXPECT_EQ(journal[0].rfind("release", 0), 0u);
    EXPECT_EQ(journal.back(), "load picture p2");
    EXPECT_EQ(batches.prepared(), 4);
}

}  // namespace
}  // namespace player
