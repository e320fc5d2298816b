// The Spine skeleton loader, the Spine node, the skin node and the animation node, through the real build
// step, resource set and folder provider: what they load, build, animate, tint and log.

#include <gtest/gtest.h>

#include <algorithm>

#include "commands/SceneCommands.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/spine/SpineShader.h"
#include "platform/spine/SpineTestSupport.h"
#include "scene/ObjectRootNode.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/AnimationNode.h"
#include "scene/nodes/SpineNode.h"
#include "scene/nodes/SpineNodeInstance.h"
#include "scene/nodes/SpineSkeletonLoader.h"
#include "scene/nodes/SpineSkinNode.h"

namespace scenetest {
namespace {

namespace sp = platform::spine;

// Both paths are relative to the resource root; SetUp writes the files there for each test.
const char* kSkeleton = "chars/hero.json";
const char* kAtlas = "chars/hero.atlas";

// An unset layer and an empty one are different inputs, and both are tested. An empty skin or
// animation means that the node starts without one.
std::shared_ptr<SpineNode::Description> Spine(std::string id, std::optional<std::string> layer = "front",
                                              std::string skin = "", std::string animation = "") {
    auto d = std::make_shared<SpineNode::Description>();
    d->id = std::move(id);
    d->path = kSkeleton;
    d->atlasPath = kAtlas;
    d->layer = std::move(layer);
    d->skin = std::move(skin);
    d->animation = std::move(animation);
    return d;
}

// The target is named by node id and not by pointer, so a skin node can be described ahead of the
// skeleton it aims at. That is what makes the order tests further down possible.
std::shared_ptr<SpineSkinNode::Description> SkinOf(std::string id, std::string spine, std::string skin) {
    auto d = std::make_shared<SpineSkinNode::Description>();
    d->id = std::move(id);
    d->spineID = std::move(spine);
    d->skin = std::move(skin);
    return d;
}

std::shared_ptr<AnimationNode::Description> Starter(std::string id, std::string target, std::string animation, int track = 0,
                                                  bool loop = true, float speed = 1, float mix = 0) {
    auto d = std::make_shared<AnimationNode::Description>();
    d->id = std::move(id);
    d->targetID = std::move(target);
    d->animation = std::move(animation);
    d->track = track, d->loop = loop, d->speed = speed, d->mix = mix;
    return d;
}

// A resource provider whose answers wait until the test hands them out, in the order it likes.
class HeldProvider : public ResourceProvider {
public:
    explicit HeldProvider(std::filesystem::path root) : root_(std::move(root)) {}
    // Path and callback of each waiting request, in the order they were asked for. Answer removes
    // an entry, so the indices after it move down by one.
    std::vector<std::pair<std::string, DataCallback>> held;
    // Only pictures are held back. The skeleton and atlas text are answered at once, because the
    // loader has to read the atlas before it can know which pages to ask for.
    bool holdPictures = true;

    void Answer(size_t index) {
        // The entry is moved out and erased before the callback runs. A callback may request more
        // data, which appends to the list and could invalidate a reference into it.
        auto [path, callback] = std::move(held[index]);
        held.erase(held.begin() + static_cast<long>(index));
        callback(Read(path));
    }

protected:
    void LoadDataImplementation(const std::string& path, DataCallback callback) override {
        if (holdPictures && path.size() > 4 && path.substr(path.size() - 4) == ".png") held.emplace_back(path, std::move(callback));
        else callback(Read(path));
    }

private:
    std::optional<platform::Bytes> Read(const std::string& path) const {
        // A missing file gives no value, an empty one gives zero bytes. The two must stay apart,
        // since the loader logs a different reason for each.
        if (!std::filesystem::exists(root_ / path)) return std::nullopt;
        std::string s = testsupport::ReadFile(root_ / path);
        return platform::Bytes(s.begin(), s.end());
    }
    std::filesystem::path root_;
};

class SpineNodes : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        spineKind = kinds->AddComponent<SpineNode>();
        // The kind is given its shader by hand here and passes it on to the loaders when it
        // preloads a node.
        spineKind->_shader = sp::RegisterSpineShader();
        kinds->AddComponent<SpineSkinNode>();
        kinds->AddComponent<AnimationNode>();
        std::filesystem::create_directories(Path("chars"));
        // The fixtures are copied into the test's own folder, so that a test can delete or rewrite
        // them without harming the others.
        for (const char* f : {"hero.json", "hero.atlas"})
            testsupport::WriteFile(Path(std::string("chars/") + f), testsupport::ReadFile(spinetest::Fixture(f)));
        pages = spinetest::MakeHeroPages(Path("chars"));
        // This is a static and outlives a test. Without the reset, a value left by an earlier test
        // could hide that the kind failed to hand its shader over.
        SpineSkeletonLoader::shader = nullptr;
    }

    // Loads [skeleton, atlas] with a loader of its own; counts the completions.
    std::shared_ptr<SpineSkeletonLoader> LoadDirect(std::vector<std::string> paths) {
        // This goes past the node kind, so the class-wide shader stays null unless the test sets
        // it itself.
        auto loader = std::make_shared<SpineSkeletonLoader>();
        loader->Load(paths, [this] { ++completions; });
        return loader;
    }

    // One object "o" of `descriptions`' first entry, on the layers front and back, played.
    void StartWith(DescriptionList descriptions, CommandList extra = {}) {
        // The id is read from the front entry here, before the list is moved into Start; an empty
        // list is not allowed.
        CommandList commands{Add("o", descriptions.front()->id)};
        commands.insert(commands.end(), extra.begin(), extra.end());
        Start({LayerOf("back"), LayerOf("front")}, std::move(descriptions), std::move(commands));
        Frames(1);
    }

    // Finds only a node with the id "hero" and gives null when it was not built, so tests check
    // the result before using it.
    std::shared_ptr<SpineNodeInstance> Hero(const std::string& object = "o") const {
        return Node<SpineNodeInstance>(object, "hero");
    }

    SpineNode* spineKind = nullptr;
    int completions = 0;
    std::vector<std::shared_ptr<platform::Texture2D>> pages;
};

// ---- the loader ---------------------------------------------------------------------------------------------

TEST_F(SpineNodes, TheLoaderBuildsFromTheTwoFilesAndReleasesWhatItMade) {
    // Set by hand, because a direct load skips the preload step that would normally do it.
    SpineSkeletonLoader::shader = spineKind->_shader;
    auto loader = LoadDirect({kSkeleton, kAtlas});
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(loader->asset);
    ASSERT_EQ(loader->asset->atlases.size(), 1u);
    auto materials = loader->asset->atlases[0]->materials();
    // One material for each page of the atlas: "hero" first, "hero2" second.
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0]->shader(), spineKind->_shader) << "the class-wide shader";
    // Held by a shared pointer of the test's own, so the texture can still be asked after Release
    // whether it was destroyed.
    auto texture = std::dynamic_pointer_cast<platform::Texture2D>(materials[0]->mainTexture());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->name(), "hero");
    EXPECT_EQ(texture->width(), 64);
    loader->Release();
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_FALSE(loader->asset);
    loader->Release();  // nothing left to release
}

TEST_F(SpineNodes, EveryFailureCompletesOnceWithNoResult) {
    testsupport::WriteFile(Path("chars/empty.json"), "");
    // The version line is in order here and the fault lies deeper, in a bone without a name, so
    // the failure comes out of building the skeleton and not out of reading the file.
    testsupport::WriteFile(Path("chars/bad.json"), "{\"skeleton\": {\"spine\": \"4.2.1\"}, \"bones\": [{}]}");
    testsupport::WriteFile(Path("chars/old.json"), "{\"skeleton\": {\"spine\": \"3.8.99\"}}");
    const std::vector<std::vector<std::string>> cases = {
        {}, {kSkeleton}, {"", kAtlas}, {kSkeleton, ""}, {"chars/none.json", kAtlas}, {"chars/empty.json", kAtlas},
        {kSkeleton, "chars/none.atlas"}, {"chars/bad.json", kAtlas}, {"chars/old.json", kAtlas},
    };
    for (const auto& paths : cases) {
        completions = 0;
        auto loader = LoadDirect(paths);
        EXPECT_EQ(completions, 1) << testing::PrintToString(paths);
        EXPECT_FALSE(loader->asset) << testing::PrintToString(paths);
        // Releasing a loader that never got an asset must work as well.
        loader->Release();
    }
}

// A skeleton that does not build is named in the log with the reason, once, as an error; the node that
// wanted it says it stays empty.
TEST_F(SpineNodes, EveryRefusalIsLoggedWithTheFileAndTheReason) {
    testsupport::WriteFile(Path("chars/empty.json"), "");
    testsupport::WriteFile(Path("chars/bad.json"), "{\"skeleton\": {\"spine\": \"4.2.1\"}, \"bones\": [{}]}");
    testsupport::WriteFile(Path("chars/bad.atlas"), "size: 4, 4\n");
    // Each row gives the paths, the file the message has to name and the reason. The skeleton is
    // named even when the atlas is at fault; the atlas then appears inside the reason. With no
    // paths at all, a fixed text takes the place of the name.
    const struct {
        std::vector<std::string> paths;
        const char* file;
        const char* reason;
    } cases[] = {
        {{}, "(no skeleton path)", "needs the paths of its skeleton and atlas"},
        {{kSkeleton, ""}, kSkeleton, "needs the paths of its skeleton and atlas"},
        {{"chars/none.json", kAtlas}, "chars/none.json", "the skeleton file is missing"},
        {{"chars/empty.json", kAtlas}, "chars/empty.json", "the skeleton file is empty"},
        {{kSkeleton, "chars/none.atlas"}, kSkeleton, "its atlas chars/none.atlas is missing"},
        {{kSkeleton, "chars/bad.atlas"}, kSkeleton, "its atlas chars/bad.atlas was refused: Atlas line 1: an entry before any page"},
        {{"chars/bad.json", kAtlas}, "chars/bad.json", "A bone has no \"name\""},
    };
    for (const auto& c : cases) {
        // Log and counter are cleared for each row, so one error and one completion belong to this
        // load alone.
        log.Clear();
        completions = 0;
        auto loader = LoadDirect(c.paths);
        EXPECT_EQ(completions, 1) << c.file;
        EXPECT_FALSE(loader->asset) << c.file;
        const auto errors = log.Lines(platform::LogLevel::Error);
        // Has to stop the test when it fails, since errors[0] is read right after.
        ASSERT_EQ(errors.size(), 1u) << c.file;
        EXPECT_NE(errors[0].find(std::string("Unable to load spine skeleton ") + c.file + ": "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }

    // The same bad skeleton once more, this time through a scene. The loader's error is joined by
    // a warning from the node, and the healthy sibling after it is still built.
    log.Clear();
    auto bad = Spine("bad");
    bad->path = "chars/bad.json";
    StartWith({Group("char", {bad, Spine("hero")})});
    EXPECT_TRUE(Hero());
    EXPECT_FALSE(Node("o", "bad"));
    const auto warnings = log.Lines(platform::LogLevel::Warning);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Spine node \"bad\" stays empty: its skeleton chars/bad.json did not load"),
              warnings.end())
        << testing::PrintToString(warnings);
}

TEST_F(SpineNodes, AMissingPageIsABlankStandIn) {
    std::filesystem::remove(Path("chars/hero2.png"));
    auto loader = LoadDirect({kSkeleton, kAtlas});
    ASSERT_TRUE(loader->asset);
    auto blank = std::dynamic_pointer_cast<platform::Texture2D>(loader->asset->atlases[0]->materials()[1]->mainTexture());
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->name(), "hero2");
    EXPECT_EQ(std::make_tuple(blank->width(), blank->height(), blank->format(), blank->mipmapCount()),
              std::make_tuple(2, 2, platform::TextureFormat::ARGB32, 1));
}

TEST_F(SpineNodes, AnAtlasWithoutPngLinesBuildsAtOnceWithoutTextures) {
    std::string atlas = testsupport::ReadFile(Path(kAtlas));
    // Each name is replaced where it first occurs. "hero.png" is not part of "hero2.png", so the
    // two replacements cannot meet. Cutting four characters turns "hero.png" into "hero" before
    // ".webp" is added.
    for (std::string from : {"hero.png", "hero2.png"}) atlas.replace(atlas.find(from), from.size(), from.substr(0, from.size() - 4) + ".webp");
    testsupport::WriteFile(Path("chars/webp.atlas"), atlas);
    auto held = std::make_shared<HeldProvider>(dir.path());
    ResourceProvider::provider = held;
    auto loader = LoadDirect({kSkeleton, "chars/webp.atlas"});
    // With no page to wait for, no answer will ever arrive to set off the build, so Load itself
    // has to finish it.
    EXPECT_TRUE(held->held.empty()) << "no picture asked for";
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(loader->asset);
    EXPECT_FALSE(loader->asset->atlases[0]->materials()[0]->mainTexture());
}

TEST_F(SpineNodes, PagesAnswerInAnyOrderAndTheBuildWaitsForTheLast) {
    // A third page that names the first picture again. The loader must count requests and not
    // distinct names, or it would build too early or wait for ever.
    std::string atlas = testsupport::ReadFile(Path(kAtlas)) + "\nhero.png\n\tsize: 64, 64\n";
    testsupport::WriteFile(Path("chars/twice.atlas"), atlas);
    auto held = std::make_shared<HeldProvider>(dir.path());
    ResourceProvider::provider = held;
    auto loader = LoadDirect({kSkeleton, "chars/twice.atlas"});
    ASSERT_EQ(held->held.size(), 3u) << "one request per page line, the repeated one too";
    EXPECT_EQ(held->held[0].first, "chars/hero.png");
    EXPECT_EQ(held->held[2].first, "chars/hero.png");
    // Answered from back to front, so the indices of those still waiting do not shift. Two of
    // three answers must leave the count at 0; the last one starts the build.
    held->Answer(2);
    held->Answer(1);
    EXPECT_EQ(completions, 0);
    held->Answer(0);
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(loader->asset);
    EXPECT_EQ(loader->asset->atlases[0]->pages().size(), 3u);
}

TEST_F(SpineNodes, PageLinesEndInPngBeforeTrimming) {
    // " leading.png" ends in .png and is trimmed afterwards, while "trailing.png  " ends in spaces
    // and is dropped. The carriage return after "sub/dir.png" does not count as part of the line.
    // "upper.PNG" fails because case matters, and the last line needs no line break.
    const std::string text = " leading.png\ntrailing.png  \nsub/dir.png\r\nupper.PNG\nregion\n\tbounds: 1, 2, 3, 4\nlast.png";
    // The atlas's folder is put in front even when the page name has a slash: "sub/dir.png"
    // becomes "a/b/sub/dir.png". The particles loader treats such names as paths from the root.
    EXPECT_EQ(SpineSkeletonLoader::PagePaths("a/b/c.atlas", text),
              (std::vector<std::string>{"a/b/leading.png", "a/b/sub/dir.png", "a/b/last.png"}));
    EXPECT_EQ(SpineSkeletonLoader::PagePaths("c.atlas", "x.png\n"), (std::vector<std::string>{"x.png"}));
}

// ---- the Spine node -----------------------------------------------------------------------------------------

TEST_F(SpineNodes, ANodeDrawsOnItsLayerWithItsSkinAndAnimation) {
    StartWith({Group("char", {Spine("hero", "front", "blue", "walk")})});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    sp::SkeletonAnimation* a = hero->skeletonAnimation.get();
    ASSERT_TRUE(a);
    auto group = Node<TransformNodeInstance>("o", "char");
    ASSERT_TRUE(group);
    platform::Object* front = group->FindLayerObject("front");
    ASSERT_TRUE(front);
    EXPECT_EQ(a->object()->parent(), front);
    EXPECT_EQ(a->object()->layer(), front->layer());
    EXPECT_EQ(a->skeleton().skin()->name(), "blue");
    auto entry = a->state().GetCurrent(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->animation().name(), "walk");
    EXPECT_TRUE(entry->loop());
    EXPECT_EQ(hero->currentEntry, entry);
    EXPECT_EQ(hero->GetLayers(), std::optional(std::vector<std::string>{"front"}));
    // StartWith has already played a frame, so the time is measured as a difference: three frames
    // of 0.1 s add 0.3.
    const float before = entry->trackTime();
    Frames(3, 0.1f);
    EXPECT_NEAR(entry->trackTime(), before + 0.3f, 1e-5) << "it plays by itself";
    auto* renderer = a->GetComponent<platform::MeshRenderer>();
    // Tinting changes the copies in hero->materials. A renderer drawing with some other material
    // would not show the tint.
    for (const auto& m : renderer->sharedMaterials())
        EXPECT_NE(std::find(hero->materials.begin(), hero->materials.end(), m), hero->materials.end()) << "draws with its own copies";
}

TEST_F(SpineNodes, NoLayerObjectOrNoSkeletonMeansNoNode) {
    auto noLayer = Spine("a", std::nullopt);
    auto emptyLayer = Spine("b", "");
    auto unknownLayer = Spine("c", "nowhere");
    auto missing = Spine("d");
    missing->path = "chars/none.json";
    // The four faulty nodes stand before the good one, so finding the hero also shows that a
    // failed sibling does not stop the ones after it.
    StartWith({Group("char", {noLayer, emptyLayer, unknownLayer, missing, Spine("hero")})});
    EXPECT_TRUE(Hero());
    for (const char* id : {"a", "b", "c", "d"}) EXPECT_FALSE(Node("o", id)) << id;
}

TEST_F(SpineNodes, AnimateLoopsScrubsAndClears) {
    StartWith({Group("char", {Spine("hero")})});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    sp::SkeletonAnimation* a = hero->skeletonAnimation.get();
    auto& state = a->state();

    // A negative time means play in a loop; a time from 0 to 1 is a position within the animation
    // and freezes it there.
    hero->Animate("walk", -1);
    auto looping = hero->currentEntry;
    ASSERT_TRUE(looping);
    EXPECT_TRUE(looping->loop());

    hero->Animate("walk", 0.5f);  // a looping entry is replaced by a frozen one
    auto frozen = hero->currentEntry;
    ASSERT_NE(frozen, looping);
    EXPECT_FALSE(frozen->loop());
    EXPECT_EQ(frozen->timeScale(), 0);
    // "walk" is 0.8 s long, so the position 0.5 is 0.5 x 0.8 = 0.4 s, and 0.25 further down is 0.2
    // s.
    EXPECT_FLOAT_EQ(frozen->trackTime(), 0.4f);
    hero->Animate("walk", 0.25f);
    EXPECT_EQ(hero->currentEntry, frozen) << "the same frozen entry scrubs on";
    EXPECT_FLOAT_EQ(frozen->trackTime(), 0.2f);
    // The time scale of 0 is what holds the pose: the state goes on updating in these frames, but
    // the entry's time does not move.
    Frames(2);
    EXPECT_FLOAT_EQ(frozen->trackTime(), 0.2f) << "frozen";

    // t = 1 is the last pose, t = 0 the first: the same as the keys there.
    auto pose = [&](float time) {
        // The expected rotation comes from a fresh skeleton and state over the same data, so
        // nothing the hero has played before can influence it.
        sp::Skeleton s(a->skeletonData());
        sp::AnimationState st(a->skeletonData());
        st.SetAnimation(0, "walk", false)->SetTrackTime(time);
        st.Apply(s);
        return s.FindBone("arm-l")->rotation;
    };
    // At the full 0.8 s a looping entry would wrap round to the first pose. This one does not
    // loop, so the last pose stays reachable.
    hero->Animate("walk", 1);
    EXPECT_FLOAT_EQ(a->skeleton().FindBone("arm-l")->rotation, pose(0.8f));
    hero->Animate("walk", 0);
    EXPECT_FLOAT_EQ(a->skeleton().FindBone("arm-l")->rotation, pose(0));

    // An unknown animation is ignored without a log line, both as a scrub and as a loop, and the
    // frozen entry stays current.
    log.Clear();
    hero->Animate("fly", 0.5f);
    hero->Animate("fly", -1);
    EXPECT_EQ(hero->currentEntry, frozen) << "an animation the skeleton lacks changes nothing";
    EXPECT_TRUE(log.Lines().empty());

    // Puts a second track in use, so that the empty name has more than track 0 to clear.
    hero->PlayTrack("blink", 2, 1, 1, 0, true);
    hero->Animate("", 0);
    EXPECT_TRUE(state.tracks().empty()) << "every track stops, not only track 0";
    EXPECT_FALSE(hero->currentEntry);

    // A scrub after another call took track 0 starts a frozen entry of its own.
    hero->Animate("walk", 0.5f);
    auto mine = hero->currentEntry;
    // Animation and time are the same before and after, so only the identity of the entry tells
    // whether the node noticed that track 0 is no longer its own.
    hero->PlayTrack("walk", 0, 1, 1, 0, false);
    hero->Animate("walk", 0.5f);
    EXPECT_NE(hero->currentEntry, mine);
    EXPECT_EQ(state.GetCurrent(0), hero->currentEntry);
}

TEST_F(SpineNodes, TheAnimateObjectCommandReachesTheNode) {
    // Only the object and the animation are set. The command's remaining defaults have to reach
    // the node as a looping play and not as a scrub.
    auto play = At<AnimateObject>("anim", 0);
    play->objectID = "o";
    play->animation = "idle";
    StartWith({Group("char", {Spine("hero")})}, {play});
    ASSERT_TRUE(Hero());
    auto entry = Hero()->currentEntry;
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->animation().name(), "idle");
    EXPECT_TRUE(entry->loop());
}

TEST_F(SpineNodes, PlayTrackStartsKeepsOrRestartsEntries) {
    StartWith({Group("char", {Spine("hero")})});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    auto& state = hero->skeletonAnimation->state();

    // The last three arguments come back from the entry as speed 2, mix duration 0.3 and no loop.
    hero->PlayTrack("wave", 1, 0.5f, 2, 0.3f, false);
    auto wave = state.GetCurrent(1);
    ASSERT_TRUE(wave);
    EXPECT_EQ(std::make_tuple(wave->animation().name(), wave->loop(), wave->timeScale(), wave->mixDuration()),
              std::make_tuple(std::string("wave"), false, 2.0f, 0.3f));
    EXPECT_FLOAT_EQ(wave->trackTime(), 0.002f) << "forced on at once: a 0.001 s step at speed 2";
    hero->PlayTrack("wave", 1, 1, 1, 0, false);
    EXPECT_NE(state.GetCurrent(1), wave) << "not looping: set anew even though it plays";

    hero->PlayTrack("blink", 2, 1, 1, 0.1f, true);
    auto blink = state.GetCurrent(2);
    // The entry survives, yet it takes over the new settings: speed goes from 1 to 3 and mix from
    // 0.1 to 0.5.
    hero->PlayTrack("blink", 2, 1, 3, 0.5f, true);
    EXPECT_EQ(state.GetCurrent(2), blink) << "looping and already there: kept";
    EXPECT_EQ(std::make_tuple(blink->timeScale(), blink->mixDuration(), blink->loop()), std::make_tuple(3.0f, 0.5f, true));
    hero->PlayTrack("blink", 3, 1, 1, 0, true);
    EXPECT_TRUE(state.GetCurrent(3)) << "the same animation on another track is another entry";

    log.Clear();
    // An empty or unknown name is passed over silently, whereas a track outside 0..255 is logged,
    // one line for each call.
    hero->PlayTrack("", 1, 1, 1, 0, true);
    hero->PlayTrack("fly", 1, 1, 1, 0, true);
    EXPECT_TRUE(log.Lines().empty());
    for (int track : {-1, 256, 100000}) hero->PlayTrack("wave", track, 1, 1, 0, true);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Unable to set spine animation: Track index -1 is outside 0..255",
                                                     "Unable to set spine animation: Track index 256 is outside 0..255",
                                                     "Unable to set spine animation: Track index 100000 is outside 0..255"}));
    // The highest track used is 3, so the list has the four places 0 to 3. The refused index
    // 100000 must not have made it grow.
    EXPECT_EQ(state.tracks().size(), 4u) << "no track list sized by the index";
}

TEST_F(SpineNodes, SkinsSwitchOrAreLoggedAndThePoseIsReapplied) {
    StartWith({Group("char", {Spine("hero", "front", "red")})});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    sp::SkeletonAnimation* a = hero->skeletonAnimation.get();
    // The slot belongs to the skeleton and stays the same when the skin changes; only its
    // attachment is swapped. The pointer can therefore be kept for the checks below.
    sp::Slot* skirt = a->skeleton().FindSlot("skirt");
    ASSERT_TRUE(skirt->attachment());
    EXPECT_EQ(skirt->attachment()->region->name, "skirt-red");
    hero->SetSkin("blue");
    EXPECT_EQ(skirt->attachment()->region->name, "skirt-blue") << "the linked mesh of the new skin";
    EXPECT_TRUE(a->skeleton().FindSlot("hat")->attachment()) << "setup attachments of the new skin show at once";
    log.Clear();
    // Spoils the colour by hand as a marker. Only applying the pose again can bring white back, so
    // the check after the failed skin shows that this happens even when the skin is unknown.
    a->skeleton().FindSlot("eye")->color = {0, 0, 0, 0};
    hero->SetSkin("gold");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Unable to set spine skin gold Skin not found: gold"}));
    EXPECT_EQ(a->skeleton().FindSlot("eye")->color, (platform::Color{1, 1, 1, 1})) << "the pose is applied again";
    // A failed switch leaves the previous skin in place.
    EXPECT_EQ(a->skeleton().skin()->name(), "blue");
}

TEST_F(SpineNodes, TintsFollowTheLayerAndSaturationSwitchesOnceAndStays) {
    StartWith({Group("char", {Spine("hero")})});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    // An alpha of 0.5 that no step asks for: it has to survive each tint, which shows that only
    // red, green and blue are taken over.
    for (auto& m : hero->materials) m->SetColor({1, 1, 1, 0.5f});
    // The rows build on one another. The first is for another layer and changes nothing. A
    // saturation of 1.0005 still counts as 1 and leaves the keyword off, 1.002 switches it on, and
    // the return to 1.0 in the last row leaves it on.
    const struct {
        const char* layer;
        platform::Color color;
        float saturation;
        bool keyword;
        platform::Color expected;
    } steps[] = {
        {"back", {0.1f, 0.1f, 0.1f, 1}, 0.2f, false, {1, 1, 1, 0.5f}},
        {"front", {0.5f, 0.6f, 0.7f, 0.1f}, 1.0005f, false, {0.5f, 0.6f, 0.7f, 0.5f}},
        {"front", {1, 0, 1, 1}, 1.002f, true, {1, 0, 1, 0.5f}},
        {"front", {1, 1, 1, 1}, 1.0f, true, {1, 1, 1, 0.5f}},
    };
    for (const auto& s : steps) {
        hero->SetLayerTint(s.layer, s.color, s.saturation);
        for (auto& m : hero->materials) {
            EXPECT_EQ(m->IsKeywordEnabled("SATURATION"), s.keyword) << s.layer << " " << s.saturation;
            EXPECT_EQ(m->color(), s.expected) << s.layer << " " << s.saturation;
        }
    }
    // With the keyword still on, the value itself must go back to 1, or the 1.002 of the row
    // before would go on working.
    EXPECT_FLOAT_EQ(hero->materials[0]->GetFloat("_Saturation"), 1.0f);
}

// Two objects of one skeleton, one tinted red through the scene: only its materials and pixels change.
TEST_F(SpineNodes, TwoNodesOfOneSkeletonTintApart) {
    auto red = At<SetObjectColor>("red", 0);
    red->objectID = "a";
    // Red and alpha keep their defaults, which is why the expected colour is 1, 0, 0, 1.
    red->g = red->b = 0;
    Start({LayerOf("front")}, {Group("char", {Spine("hero")})},
          {Add("a", "char"), Add("b", "char"), Move("a", 40, -40), Move("b", 120, -40), red});
    Frames(2);
    auto a = Hero("a"), b = Hero("b");
    ASSERT_TRUE(a && b);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(a->materials.size(), b->materials.size());
    for (size_t i = 0; i < a->materials.size(); ++i) {
        // The materials are separate while the textures are shared: a tint stays with its own
        // node, and the pages are not loaded twice.
        EXPECT_NE(a->materials[i], b->materials[i]);
        EXPECT_EQ(a->materials[i]->mainTexture(), b->materials[i]->mainTexture()) << "the same page textures";
        EXPECT_EQ(a->materials[i]->color(), (platform::Color{1, 0, 0, 1}));
        EXPECT_EQ(b->materials[i]->color(), (platform::Color{1, 1, 1, 1}));
    }
    // A point of each head clear of the eye and the glow over it.
    auto screen = Screen("two-tints");
    auto pixel = [&](const std::shared_ptr<SpineNodeInstance>& node) {
        // The point is given in the skeleton's own space and taken through the world to the
        // screen, so it follows each hero to the place its object was moved to.
        platform::Vector3 world = node->skeletonAnimation->transform().TransformPoint({-8, 81, 0});
        platform::Vector3 p = mainCamera->WorldToScreenPoint(world);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "on screen";
        // A failed EXPECT does not leave the lambda, so the coordinates are clamped to keep the
        // index inside the picture even when the point is off screen.
        return screen[static_cast<size_t>(std::clamp(y, 0, kHeight - 1) * kWidth + std::clamp(x, 0, kWidth - 1))];
    };
    const rendertest::Px left = pixel(a), right = pixel(b);
    // The untinted head has clear green and blue at this point. Without that, the low values on
    // the tinted one could simply come from a dark spot.
    EXPECT_GT(right.g, 40);
    EXPECT_GT(right.b, 40);
    EXPECT_LT(left.g, 3) << "green tinted away";
    EXPECT_LT(left.b, 3) << "blue tinted away";
}

TEST_F(SpineNodes, BoundsAndHitTestFollowTheShownSkeleton) {
    StartWith({Group("char", {Spine("hero")})}, {Move("o", 10, -20)});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    platform::Bounds bounds;
    ASSERT_TRUE(hero->GetBounds(bounds));
    // A copy, because the same bounds variable is passed in again below and is zeroed when the
    // node is hidden.
    const platform::Vector3 c = bounds.center;
    EXPECT_GT(bounds.extents.y, 25);
    EXPECT_TRUE(hero->HitTest({c.x, c.y}));
    // One unit beyond the right edge, at the height of the centre.
    EXPECT_FALSE(hero->HitTest({c.x + bounds.extents.x + 1, c.y}));
    hero->SetVisible(false);
    EXPECT_FALSE(hero->GetBounds(bounds));
    // A refused call also clears what the earlier call had written, so a caller cannot go on with
    // stale bounds.
    EXPECT_EQ(bounds.extents, (platform::Vector3{}));
    EXPECT_FALSE(hero->HitTest({c.x, c.y}));
    hero->SetVisible(true);
    hero->SetDepth(-3);
    EXPECT_EQ(hero->skeletonAnimation->transform().localPosition().z, -3);
    // A weak pointer, so that the test does not keep the material alive itself. It is checked only
    // after another frame has been played.
    std::weak_ptr<platform::Material> copy = hero->materials.front();
    hero->Destroy();
    EXPECT_FALSE(hero->skeletonAnimation);
    Frames(1);
    EXPECT_TRUE(copy.expired()) << "its material copies went with it";
    // Asking after Destroy must still answer false, although the skeleton is gone by then.
    EXPECT_FALSE(hero->GetBounds(bounds));
}

// ---- skin and animation nodes ---------------------------------------------------------------------------

TEST_F(SpineNodes, SkinAndAnimationNodesBeforeTheirTargetWaitForARebuild) {
    // Both variants aim at the same skeleton and at track 0, so switching shows whose skin and
    // animation were applied last.
    auto mood = std::make_shared<VariantsNode::Description>();
    mood->id = "mood";
    mood->name = "mood";
    (*mood->values)["red"] = Group("red-look", {SkinOf("skin-red", "hero", "red"), Starter("play-walk", "hero", "walk")});
    (*mood->values)["blue"] = Group("blue-look", {SkinOf("skin-blue", "hero", "blue"), Starter("play-idle", "hero", "idle", 0, true, 1, 0.2f)});
    // A skin node and an animation node before the skeleton, the variants after it.
    auto character = Group("char", {SkinOf("early-skin", "hero", "blue"), Starter("early-play", "hero", "blink", 1), Spine("hero"), mood});
    StartWith({character});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    sp::SkeletonAnimation* a = hero->skeletonAnimation.get();
    // The children are built in order, so both early nodes looked for "hero" before it existed,
    // and no variant has been chosen yet to set a skin.
    EXPECT_FALSE(a->skeleton().skin()) << "the early skin node found no skeleton";
    EXPECT_TRUE(a->state().tracks().empty()) << "nor did the early animation node";

    // A rebuild hides and shows the group's children: the early nodes find the skeleton now, and the
    // variant chosen applies its skin after them.
    Scene2D::SetObjectVariable("o", "mood", "red");
    // The early skin node asks for "blue" and runs first, the variant asks for "red" and runs
    // last, so red is what remains.
    EXPECT_EQ(a->skeleton().skin()->name(), "red");
    // Track 1 is used only by the early animation node, so an entry here proves that it found its
    // target on the second try.
    ASSERT_TRUE(a->state().GetCurrent(1));
    EXPECT_EQ(a->state().GetCurrent(1)->animation().name(), "blink");
    EXPECT_EQ(a->state().GetCurrent(0)->animation().name(), "walk");

    Scene2D::SetObjectVariable("o", "mood", "blue");
    EXPECT_EQ(a->skeleton().skin()->name(), "blue");
    ASSERT_TRUE(a->state().GetCurrent(1));
    EXPECT_EQ(a->state().GetCurrent(1)->animation().name(), "blink");
    auto idle = a->state().GetCurrent(0);
    EXPECT_EQ(idle->animation().name(), "idle");
    // The 0.2 comes from the "play-idle" description, so the mix duration travels all the way to
    // the entry.
    EXPECT_FLOAT_EQ(idle->mixDuration(), 0.2f);

    // Back to a variant that was shown before. "idle" has taken track 0 in the meantime, so "walk"
    // can only be there if its node started it again.
    Scene2D::SetObjectVariable("o", "mood", "red");
    EXPECT_EQ(a->skeleton().skin()->name(), "red");
    EXPECT_EQ(a->state().GetCurrent(0)->animation().name(), "walk");
    Scene2D::SetObjectVariable("o", "mood", "blue");
    EXPECT_EQ(a->skeleton().skin()->name(), "blue");
    EXPECT_EQ(a->state().GetCurrent(0)->animation().name(), "idle") << "shown again: started again";
}

TEST_F(SpineNodes, ShowingTwiceStartsOnceAndHidingChangesNothing) {
    StartWith({Group("char", {Spine("hero"), SkinOf("skin", "hero", "blue"), Starter("play", "hero", "wave", 1, false)})});
    auto hero = Hero();
    ASSERT_TRUE(hero);
    auto play = Node<AnimationNodeInstance>("o", "play");
    auto skin = Node<SpineSkinNodeInstance>("o", "skin");
    ASSERT_TRUE(hero && play && skin);
    sp::SkeletonAnimation* a = hero->skeletonAnimation.get();
    // The entry's identity is the measure in this test: the same pointer means not restarted,
    // another pointer means set anew.
    auto wave = a->state().GetCurrent(1);
    ASSERT_TRUE(wave);
    play->SetVisible(true);
    EXPECT_EQ(a->state().GetCurrent(1), wave) << "already shown: not started again";
    play->SetVisible(false);
    skin->SetVisible(false);
    // Changed behind the nodes' backs while the skin node is hidden. Skin and node now differ, so
    // showing the node again has a visible effect.
    a->skeleton().SetSkin("red");
    EXPECT_EQ(a->state().GetCurrent(1), wave);
    EXPECT_EQ(a->skeleton().skin()->name(), "red") << "hiding the skin node leaves the skin";
    skin->SetVisible(true);
    EXPECT_EQ(a->skeleton().skin()->name(), "blue");
    play->SetVisible(true);
    EXPECT_NE(a->state().GetCurrent(1), wave) << "not looping: set anew";

    // Targets that are missing or not Spine nodes do nothing.
    auto lost = MakeNode<AnimationNodeInstance>(Object("o")->rootNode, Starter("x", "nobody", "walk"));
    // "char" is the id of the group: the lookup finds a node, but of the wrong kind. "nobody"
    // above finds none at all.
    auto aimedAtAGroup = MakeNode<SpineSkinNodeInstance>(Object("o")->rootNode, SkinOf("y", "char", "red"));
    EXPECT_TRUE(lost->shown && aimedAtAGroup->visible);
    EXPECT_EQ(a->skeleton().skin()->name(), "blue");
    // The lost node would have played "walk" on track 0; "wave" runs on track 1 and does not get
    // in the way of this check.
    EXPECT_EQ(a->state().GetCurrent(0), nullptr);
}

TEST_F(SpineNodes, ForeignDescriptionsAreCallerErrors) {
    ResourceSet resources;
    auto parent = MakeNode<ObjectRootNode>(nullptr, "Object<x>");
    auto image = Image("i", "", "front", 0, 0, 1, 1);
    // An image description is the wrong type for all three kinds. That is an error in the calling
    // code, so it throws instead of being logged like a bad file.
    EXPECT_THROW(spineKind->CreateNode(resources, image, parent), Error);
    EXPECT_THROW(kinds->GetComponent<SpineSkinNode>()->CreateNode(resources, image, parent), Error);
    EXPECT_THROW(kinds->GetComponent<AnimationNode>()->CreateNode(resources, image, parent), Error);
    // A Spine node has no children to offer, which is answered with no value and not with an empty
    // list.
    EXPECT_EQ(spineKind->GetChildDescriptions(Spine("s"), {}), std::nullopt);
    // Called directly to see what preloading leaves behind: the shader handed to the loaders, a
    // retention setting of 3 for them and the requested resource. SetUp cleared the shader, so
    // finding it set can only be the work of this call.
    spineKind->PreloadNode(resources, Spine("s"));
    EXPECT_EQ(SpineSkeletonLoader::shader, spineKind->_shader) << "handed to the loaders before they load";
    ASSERT_TRUE(resources.Retention<SpineSkeletonLoader>());
    EXPECT_EQ(resources.Retention<SpineSkeletonLoader>()->capacity, 3);
    // The key joins both paths with "@", here "chars/hero.json@chars/hero.atlas", so one skeleton
    // with two different atlases makes two resources.
    EXPECT_TRUE(resources.Find(std::string(kSkeleton) + "@" + kAtlas));
}

}  // namespace
}  // namespace scenetest
