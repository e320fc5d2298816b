// Loading DragonBones resources: which atlas files and textures a path list names, the JSON caches and
// their provider, skipped atlases, blank textures and the order atlases complete in.

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "scene/nodes/DragonbonesFixture.h"

namespace scenetest {
namespace {

using Data = DragonBonesLoader::Data;

// The folder's files, with every load counted and, when holding, kept until the test answers it.
class CountingProvider : public LocalFolderProvider {
public:
    using LocalFolderProvider::LocalFolderProvider;
    // Counts requests, not successes: a path whose file does not exist is counted too. The map
    // keeps the paths sorted, which the comparisons of files read rely on.
    std::map<std::string, int> loads;
    bool holding = false;
    std::deque<std::pair<std::string, DataCallback>> held;

    // Completes the first held request for the path with the folder's real content. Asking for a
    // path that was never requested fails the test, so a sequence of answers also checks that the
    // loader asked for each file by then.
    void Answer(const std::string& path) {
        for (auto it = held.begin(); it != held.end(); ++it)
            if (it->first == path) {
                // The entry is moved out and erased before the load runs. The callback may request
                // further files, which appends to the same deque and would invalidate the
                // iterator.
                auto [p, callback] = std::move(*it);
                held.erase(it);
                // Calls the base by name, so an answered request is neither counted nor held
                // again.
                LocalFolderProvider::LoadDataImplementation(p, std::move(callback));
                return;
            }
        ADD_FAILURE() << "nothing held for " << path;
    }

protected:
    using LocalFolderProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string& path, DataCallback callback) override {
        ++loads[path];
        if (holding) held.emplace_back(path, std::move(callback));
        else LocalFolderProvider::LoadDataImplementation(path, std::move(callback));
    }
};

class DragonBonesLoading : public DragonbonesTest {
protected:
    void SetUp() override {
        DragonbonesTest::SetUp();
        // Reads the same folder as the fixture, whose directory is ready only after the base
        // SetUp. Installing this provider last makes it the one the loader uses.
        counting = std::make_shared<CountingProvider>(dir.path().string());
        ResourceProvider::provider = counting;
    }
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(Path(path).parent_path());
        testsupport::WriteFile(Path(path), text);
    }
    // Works only while the provider is not holding: the callback must run before Load returns,
    // since it writes to locals of this function. The count of exactly one catches both a callback
    // that never comes and one that comes twice. A failed load gives null.
    std::shared_ptr<Data> LoadNow(const std::vector<std::string>& paths) {
        std::shared_ptr<Data> result;
        int calls = 0;
        DragonBonesLoader::Load(paths, [&](std::shared_ptr<Data> d) {
            result = std::move(d);
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return result;
    }
    std::shared_ptr<CountingProvider> counting;
};

TEST_F(DragonBonesLoading, ThePathsNameTheAtlasFilesAndTheImagePathTheTexture) {
    Write("a/b_ske.json", testsupport::ReadFile(dbFixtures / "hero_ske.json"));
    Write("a/b_tex.json", R"({"imagePath": "b_tex.png", "width": 64, "height": 64})");
    Write("x/y_tex.json", R"({"imagePath": "x/y.png"})");
    Write("c/d_ske.json", testsupport::ReadFile(dbFixtures / "hero_ske.json"));
    Write("c/d_tex.json", R"({"imagePath": "tex.jpg"})");
    struct Case {
        // With the skeleton alone, "_ske" is replaced to find the atlas: a/b_ske.json leads to
        // a/b_tex.json. Atlas paths after it take the place of that derived one, but an empty
        // second entry brings it back and x/y_tex.json is then ignored. A first path without
        // "_ske.json" loads nothing.
        std::vector<std::string> paths;
        std::vector<std::string> atlases, textures;  // atlas files and texture files read
        bool loads;
    } cases[] = {
        {{"a/b_ske.json"}, {"a/b_tex.json"}, {"a/b_tex.png"}, true},
        {{"a/b_ske.json", "x/y_tex.json"}, {"x/y_tex.json"}, {"x/y.png"}, true},
        {{"a/b_ske.json", "", "x/y_tex.json"}, {"a/b_tex.json"}, {"a/b_tex.png"}, true},
        {{"c/d_ske.json"}, {"c/d_tex.json"}, {"c/tex.png"}, true},
        {{"a/b.json"}, {}, {}, false},
        {{""}, {}, {}, false},
        {{}, {}, {}, false},
    };
    for (const Case& c : cases) {
        // Several rows use a/b_ske.json; without clearing the JSON caches, the later ones would
        // not read it again and the lists would not match.
        DragonbonesNode::ResetForTests();
        counting->loads.clear();
        auto data = LoadNow(c.paths);
        EXPECT_EQ(data != nullptr, c.loads) << c.paths.size();
        std::vector<std::string> read;
        for (const auto& [path, n] : counting->loads) read.push_back(path);
        std::vector<std::string> expected = c.atlases;
        expected.insert(expected.end(), c.textures.begin(), c.textures.end());
        if (c.loads) expected.push_back(c.paths[0]);
        // The paths read come out of a map in sorted order, so the expected ones are sorted too.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(read, expected) << (c.paths.empty() ? "" : c.paths[0]);
        if (data) {
            // One atlas in every loading row, even though the pictures do not exist in the folder.
            EXPECT_EQ(data->atlases.size(), 1u);
        }
    }
}

TEST_F(DragonBonesLoading, TheTextureIsFoundBesideTheAtlasAsTheRuntimeFindsIt) {
    struct Case {
        const char *atlas, *image, *texture;
    } cases[] = {
        {"chars/hero_tex.json", "hero_tex.png", "chars/hero_tex.png"},
        {"a/b_tex.json", "tex.jpg", "a/tex.png"},
        {"hero_tex.json", "hero_tex.png", "hero_tex.png"},
        {"Assets/Resources/chars/hero_tex.json", "hero.png", "chars/hero.png"},
        {"Resources/chars/hero_tex.json", "hero.png", "Resources/chars/hero.png"},  // at the start: kept
        {"a/Resources", "img", "img.png"},
        {"/b_tex.json", "img.png", "img.png"},
        {"a/b_tex.json", ".png", "a/.png"},
    };
    // The picture goes in the atlas's folder and its extension becomes .png: a/b_tex.json with
    // tex.jpg gives a/tex.png. Everything up to and including "/Resources/" is cut, so
    // Assets/Resources/chars/ leaves chars/. The slash in front is needed for that, which is why a
    // path that begins with Resources/ stays whole.
    for (const Case& c : cases) EXPECT_EQ(DragonBonesLoader::TextureNameBesideAtlas(c.atlas, c.image), c.texture) << c.atlas;
}

TEST_F(DragonBonesLoading, AtlasesWithoutATextNamedImageAreLeftOutAndNotCached) {
    Write("a/b_ske.json", testsupport::ReadFile(dbFixtures / "hero_ske.json"));
    Write("no_image_tex.json", R"({"width": 4})");
    Write("number_tex.json", R"({"imagePath": 7})");
    Write("broken_tex.json", R"({"imagePath": )");
    for (const char* atlas : {"no_image_tex.json", "number_tex.json", "broken_tex.json", "missing_tex.json"}) {
        // Cleared for each atlas, so that a message from an earlier one is not taken for this
        // one's.
        log.Clear();
        auto data = LoadNow({"a/b_ske.json", atlas});
        ASSERT_NE(data, nullptr) << atlas;
        // The skeleton still loads; only the unusable atlas is missing from the list.
        EXPECT_TRUE(data->atlases.empty()) << atlas;
        // Nothing is stored under the path, so a later load has to ask the provider for the file
        // again.
        EXPECT_EQ(DragonbonesNode::atlasJsonCache.Get(atlas), nullptr) << atlas;
        // Only text that cannot be parsed is logged. A wrong or absent imagePath and a missing
        // file pass silently.
        EXPECT_EQ(log.Contains("JSON parse exception "), std::string(atlas) == "broken_tex.json") << atlas;
    }
}

TEST_F(DragonBonesLoading, AMissingTextureIsReplacedByABlankOne) {
    Write("a/b_ske.json", testsupport::ReadFile(dbFixtures / "hero_ske.json"));
    Write("a/b_tex.json", R"({"imagePath": "nowhere.png"})");
    auto data = LoadNow({"a/b_ske.json"});
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->atlases.size(), 1u);
    const auto& texture = data->atlases[0].second;
    ASSERT_NE(texture, nullptr);
    // The atlas keeps its place in the list with a 2 × 2 texture that has a single mip level.
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->format(), platform::TextureFormat::RGBA32);
    EXPECT_EQ(texture->mipmapCount(), 1);
}

TEST_F(DragonBonesLoading, ASkeletonIsParsedOncePerProviderAndAgainForAnother) {
    LoadNow({"chars/hero_ske.json"});
    LoadNow({"chars/hero_ske.json"});
    EXPECT_EQ(counting->loads["chars/hero_ske.json"], 1);
    EXPECT_EQ(counting->loads["chars/hero_tex.json"], 1);
    EXPECT_EQ(counting->loads["chars/hero_tex.png"], 2);  // textures are the resource set's to keep

    // Another provider over the same folder: the files are identical, so only the change of
    // provider can cause the new read.
    auto other = std::make_shared<CountingProvider>(dir.path().string());
    ResourceProvider::provider = other;
    LoadNow({"chars/hero_ske.json"});
    EXPECT_EQ(other->loads["chars/hero_ske.json"], 1);

    // Without the resource set's caching switch nothing is kept.
    ResourceSet::retentionEnabled = false;
    // Drops what was cached while the switch was on; otherwise the next loads could be served from
    // it.
    DragonbonesNode::ResetForTests();
    LoadNow({"chars/hero_ske.json"});
    LoadNow({"chars/hero_ske.json"});
    // One read from before plus one for each of the two loads.
    EXPECT_EQ(other->loads["chars/hero_ske.json"], 3);
    // The switch is static and would stay off for the tests that follow.
    ResourceSet::retentionEnabled = true;
}

TEST_F(DragonBonesLoading, AtlasesAreListedInTheOrderTheirTexturesArrive) {
    Write("two/a_tex.json", R"({"imagePath": "two/a.png"})");
    Write("two/b_tex.json", R"({"imagePath": "two/b.png"})");
    MakePicture("two/a.png", {"-size", "2x2", "xc:red"});
    MakePicture("two/b.png", {"-size", "4x4", "xc:blue"});
    // From here on each request waits for Answer, so the test decides the order in which files
    // arrive.
    counting->holding = true;
    std::shared_ptr<Data> result;
    int calls = 0;
    DragonBonesLoader::Load({"chars/hero_ske.json", "two/a_tex.json", "two/b_tex.json"}, [&](std::shared_ptr<Data> d) {
        result = std::move(d);
        ++calls;
    });
    // The answers follow the chain of requests: a picture's name is known only once its atlas has
    // been read, so both atlases are answered before either picture.
    counting->Answer("chars/hero_ske.json");
    counting->Answer("two/a_tex.json");
    counting->Answer("two/b_tex.json");
    EXPECT_EQ(calls, 0);
    // The second atlas's picture comes first. The load is not reported yet, because the other
    // picture is still outstanding.
    counting->Answer("two/b.png");
    EXPECT_EQ(calls, 0);
    counting->Answer("two/a.png");
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(result->atlases.size(), 2u);
    // The pictures differ in size, 2 × 2 for a and 4 × 4 for b, so the width tells which atlas is
    // which.
    EXPECT_EQ(result->atlases[0].second->width(), 4);  // b first
    EXPECT_EQ(result->atlases[1].second->width(), 2);
}

TEST_F(DragonBonesLoading, OnlyJsonObjectsParse) {
    struct Case {
        // No text and empty text both give null without a log entry, as there was nothing to
        // parse. A list or a bare string is valid JSON but not an object, so it is refused and
        // logged like broken text.
        std::optional<std::string> text;
        bool object, logged;
    } cases[] = {
        {std::nullopt, false, false},      {std::string(), false, false},     {std::string("{\"a\": 1}"), true, false},
        {std::string("[1, 2]"), false, true}, {std::string("\"text\""), false, true}, {std::string("{\"a\":"), false, true},
        {std::string(200, '[') + std::string(200, ']'), false, true},
        // 128 levels are read, 129 are not; brackets in strings are text.
        {"{\"a\": " + std::string(127, '[') + std::string(127, ']') + "}", true, false},
        {"{\"a\": " + std::string(128, '[') + std::string(128, ']') + "}", false, true},
        {"{\"a\": \"" + std::string(200, '[') + "\\\"\"}", true, false},
    };
    // The outer object counts as a level: with 127 lists inside it the depth is 128 and is read,
    // with 128 lists it is 129 and is refused. In the last row the 200 brackets sit in a string
    // that also holds an escaped quote, which must not end the string early.
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(DragonBonesLoader::ParseJson(c.text) != nullptr, c.object) << c.text.value_or("none");
        EXPECT_EQ(log.Contains("JSON parse exception "), c.logged) << c.text.value_or("none");
    }
}

TEST_F(DragonBonesLoading, ASkeletonThatCarriesItsAtlasesIsDrawnFromThePagesBesideIt) {
    // As the editor exports a character with its atlases inside the skeleton: no "_tex.json", the pages in a folder.
    auto skeleton = nlohmann::json::parse(testsupport::ReadFile(dbFixtures / "hero_ske.json"));
    auto atlas = nlohmann::json::parse(testsupport::ReadFile(dbFixtures / "hero_tex.json"));
    // The page lies in a subfolder whose name contains a dot, so changing the extension must not
    // cut the path at that dot.
    atlas["imagePath"] = "hero.1024/page_00.png";
    // The number and the entry with a numeric imagePath are passed over without failing the load,
    // which leaves one atlas.
    skeleton["textureAtlas"] = nlohmann::json::array({atlas, 7, {{"imagePath", 3}}});  // the others name no page
    Write("packed/hero_ske.json", skeleton.dump());
    MakePicture("packed/hero.1024/page_00.png", {"-size", "64x64", "xc:red"});

    auto data = LoadNow({"packed/hero_ske.json"});
    ASSERT_NE(data, nullptr);
    std::vector<std::string> read;
    for (const auto& [path, n] : counting->loads) read.push_back(path);
    // No "_tex.json" is requested at all when the skeleton brings its own atlases, and the page is
    // looked up from the skeleton's folder.
    EXPECT_EQ(read, (std::vector<std::string>{"packed/hero.1024/page_00.png", "packed/hero_ske.json"}));
    ASSERT_EQ(data->atlases.size(), 1u);
    EXPECT_EQ(data->atlases[0].second->width(), 64);

    // An atlas named beside the skeleton still wins over the ones inside it.
    Write("other/hero_tex.json", R"({"imagePath": "other/page.png"})");
    MakePicture("other/page.png", {"-size", "8x8", "xc:blue"});
    data = LoadNow({"packed/hero_ske.json", "other/hero_tex.json"});
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->atlases.size(), 1u);
    // 8 is the width of the separate page; the one inside the skeleton would give 64.
    EXPECT_EQ(data->atlases[0].second->width(), 8);

    // The node draws its slots with the page.
    auto d = Hero("packed");
    // Only the skeleton is named, so the node has to take its atlas from inside it.
    d->path = "packed/hero_ske.json";
    Build(d);
    auto node = Find("packed");
    ASSERT_NE(node, nullptr);
    auto* body = node->armatureComponent->armature()->GetSlot("body");
    ASSERT_NE(body->currentDisplay(), nullptr);
    ASSERT_NE(body->currentDisplay()->atlas, nullptr);
    auto page = body->currentDisplay()->atlas->texture->mainTexture();
    ASSERT_NE(page, nullptr);
    // 64 again: the atlas named explicitly in the load before does not carry over to the node.
    EXPECT_EQ(page->width(), 64);
}

TEST_F(DragonBonesLoading, TheResourceSetsLoaderReleasesTheTexturesItLoaded) {
    auto loader = std::make_shared<DragonBonesLoader>();
    bool done = false;
    // The member Load reports only that it has finished and leaves the result in asset. It is done
    // on return because the provider answers at once here.
    loader->Load({"chars/hero_ske.json"}, [&] { done = true; });
    ASSERT_TRUE(done);
    ASSERT_TRUE(loader->asset);
    // Taken before Release, so the texture can still be asked about afterwards.
    auto texture = loader->asset->atlases.at(0).second;
    loader->Release();
    // Release destroys the texture itself instead of just dropping its reference, so it is gone
    // even for this pointer.
    EXPECT_TRUE(texture->IsDestroyed());
    // The parsed skeleton belongs to the cache, not to the loader, and outlives the release.
    EXPECT_NE(DragonbonesNode::skeletonJsonCache.Get("chars/hero_ske.json"), nullptr);
    loader->Release();  // twice is harmless
}

}  // namespace
}  // namespace scenetest
