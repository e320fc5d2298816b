// The records scenes are built from, the node base class, node keys, the node-factory registry and the
// equality of descriptions.

#include <gtest/gtest.h>

#include "content/ChapterLoader.h"
#include "platform/core/World.h"
#include "platform/services/Guid.h"
#include "scene/INodeFactory.h"
#include "scene/Scene2DData.h"
#include "scene/SceneNode.h"
#include "scene/nodes/TransformNode.h"
#include "scene/nodes/VariantsNode.h"
#include "storage/DataLoader.h"
#include "storage/PackedBytes.h"
#include "storage/resources/ResourceSet.h"
#include "support/TestSupport.h"

namespace player {
namespace {

// Node keys and the platform world are shared by the whole process, so both are cleared on either
// side of a test. Without that, the keys expected below would depend on which tests ran earlier.
class NodeContract : public ::testing::Test {
protected:
    void SetUp() override {
        platform::World::Reset();
        ClearNodeKeys();
    }
    void TearDown() override {
        platform::World::Reset();
        ClearNodeKeys();
    }
};

TEST_F(NodeContract, NodeKeysAreHandedOutInFirstSeenOrder) {
    // An empty name has no key: the answer is -1 even when asked to create one, and the count
    // stays at 0.
    EXPECT_EQ(GetNodeKey("", true), -1);
    EXPECT_EQ(NodeKeyCount(), 0u);
    // With false the call only looks up, so an unknown name gives -1 and takes up no number.
    EXPECT_EQ(GetNodeKey("A", false), -1);
    EXPECT_EQ(NodeKeyCount(), 0u);
    EXPECT_EQ(GetNodeKey("A", true), 0);
    EXPECT_EQ(GetNodeKey("B", true), 1);
    EXPECT_EQ(GetNodeKey("A", true), 0);
    EXPECT_EQ(GetNodeKey("B", false), 1);
    // Constructing a node creates the key for its name: A holds 0 and B holds 1, so C gets 2.
    SceneNode node("C");
    EXPECT_EQ(node.key, 2);
    ClearNodeKeys();
    EXPECT_EQ(GetNodeKey("B", false), -1);
}

TEST_F(NodeContract, ANodeThatOverridesNothingDrawsNothingAndIgnoresEverything) {
    SceneNode node("plain");
    // Filled with non-zero values first, so the check below proves that GetBounds clears its
    // output even when it returns false.
    platform::Bounds bounds{{1, 2, 3}, {4, 5, 6}};
    EXPECT_FALSE(node.GetBounds(bounds));
    EXPECT_EQ(bounds, platform::Bounds{});
    EXPECT_FALSE(node.HitTest({0, 0}));
    EXPECT_EQ(node.GetLayers(), std::nullopt);
    // Nothing to compare from here on: the calls pass if the base class accepts them without
    // throwing.
    node.SetDepth(1);
    node.SetVisible(false);
    node.SetLayerTint("back", {1, 0, 0, 1}, 0.5f);
    node.Animate("walk", -1);
    node.SetVariables({{"a", "b"}});
    node.Update(0.1f);
    node.Destroy();
}

// Factories that only count what they are asked.
struct CountingFactory : INodeFactory {
    int created = 0;
    std::optional<DescriptionList> GetChildDescriptions(const std::shared_ptr<NodeDescription>&,
                                                        const NodeVariables&) override {
        return std::nullopt;
    }
    void PreloadNode(ResourceRequests&, const std::shared_ptr<NodeDescription>&) override {}
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>&,
                                          const std::shared_ptr<TransformNodeInstance>&) override {
        ++created;
        return nullptr;
    }
};

// Adds no fields of its own, so it differs from its parent only by type. The equality test below
// relies on this as well.
struct BaseDescription : NodeDescription {
    PLAYER_RECORD(BaseDescription)
};
PLAYER_DEFINE_RECORD(BaseDescription, "Test.Scene.Base", NodeDescription) {}
struct DerivedDescription : BaseDescription {  // extends the base's record, as the scroll image does the image's
    PLAYER_RECORD(DerivedDescription)
};
PLAYER_DEFINE_RECORD(DerivedDescription, "Test.Scene.Derived", BaseDescription) {}

TEST_F(NodeContract, TheFirstFactoryRegisteredForAnExactTypeKeepsIt) {
    CountingFactory first, second;
    BaseDescription base;
    DerivedDescription derived;
    RegisterNodeFactory<BaseDescription>(&first);
    RegisterNodeFactory<BaseDescription>(&second);
    EXPECT_EQ(FindNodeFactory(&base), &first);
    EXPECT_EQ(FindNodeFactory(&derived), nullptr);  // a subclass of a registered type is a type of its own
    EXPECT_EQ(FindNodeFactory(nullptr), nullptr);
    MissingDescription missing("gone");
    EXPECT_EQ(FindNodeFactory(&missing), nullptr);

    // Unregistering counts only for the factory that holds the entry. The second was turned away
    // earlier, so removing it must leave the first in place.
    UnregisterNodeFactory<BaseDescription>(&second);
    EXPECT_EQ(FindNodeFactory(&base), &first);
    UnregisterNodeFactory<BaseDescription>(&first);
    EXPECT_EQ(FindNodeFactory(&base), nullptr);
    // Once the holder is gone the type is free again, and a factory refused before can take it.
    RegisterNodeFactory<BaseDescription>(&second);
    EXPECT_EQ(FindNodeFactory(&base), &second);
    // The registry hands back the very pointer it was given, here to a local, so the entry must go
    // before the test returns.
    UnregisterNodeFactory<BaseDescription>(&second);
}

TEST_F(NodeContract, NodeKindComponentsAreTheFactoryWhileEnabled) {
    auto* object = platform::Object::Create("kinds");
    auto* kind = object->AddComponent<TransformNode>();
    // Both components are enabled at this point, but the type already belongs to the first one.
    auto* later = platform::Object::Create("later")->AddComponent<TransformNode>();
    TransformNode::Description d;
    EXPECT_EQ(FindNodeFactory(&d), kind);
    later->SetEnabled(false);  // displaced: its disabling leaves the first entry
    EXPECT_EQ(FindNodeFactory(&d), kind);
    // Deactivating the object disables its component, which gives up the entry. The other
    // component is disabled too, so no factory is found.
    object->SetActive(false);
    EXPECT_EQ(FindNodeFactory(&d), nullptr);
    // Enabling registers the component anew, and this time the type is free.
    later->SetEnabled(true);
    EXPECT_EQ(FindNodeFactory(&d), later);
    later->SetEnabled(false);
}

TEST_F(NodeContract, DescriptionsMadeInCodeGetFreshGuids) {
    // A seeded source makes the ids repeatable. It is shared state, so it is put back as soon as
    // both descriptions exist.
    platform::Guid::SetSource(platform::Guid::SeededSource(3));
    NodeDescription a, b;
    platform::Guid::Reset();
    // A guid's text is 32 hex digits and 4 hyphens, 36 characters in all. The first hyphen is at
    // index 8, and index 14 holds the version digit, 4 for a random guid.
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_EQ(a.id[8], '-');
    EXPECT_EQ(a.id[14], '4');
    EXPECT_NE(a.id, b.id);
}

// Sets a fixed id in place of the fresh guid a new description gets; otherwise two groups built
// alike would never compare equal.
std::shared_ptr<TransformNode::Description> Group(std::string id, float x) {
    auto g = std::make_shared<TransformNode::Description>();
    g->id = std::move(id);
    g->x = x;
    return g;
}

// Fills the map in the order of the entries given, each child being a group at x 0 whose id is the
// entry's second string.
std::shared_ptr<VariantsNode::Description> Variants(std::vector<std::pair<std::string, std::string>> entries) {
    auto v = std::make_shared<VariantsNode::Description>();
    v->id = "v";
    v->name = "look";
    for (auto& [key, child] : entries) (*v->values)[key] = Group(child, 0);
    return v;
}

TEST_F(NodeContract, DescriptionsAreEqualByTypeAndJsonText) {
    auto a = Group("g", 1), same = Group("g", 1), moved = Group("g", 2);
    EXPECT_TRUE(IsEqual(a, same));
    EXPECT_FALSE(IsEqual(a, moved));

    // Another kind with the same id and fields.
    auto other = std::make_shared<VariantsNode::Description>();
    other->id = "g";
    // The type is spelled out because the two pointers have different types, from which the
    // compiler could not deduce one.
    EXPECT_FALSE(IsEqual<NodeDescription>(a, other));

    // An absent child list differs from an empty one.
    auto empty = Group("g", 1);
    empty->children.emplace();
    EXPECT_FALSE(IsEqual(a, empty));

    // Map entries in another order.
    EXPECT_TRUE(IsEqual(Variants({{"a", "x"}, {"b", "y"}}), Variants({{"a", "x"}, {"b", "y"}})));
    // The same two entries, b before a: the map keeps insertion order and writes it out, so the
    // texts differ.
    EXPECT_FALSE(IsEqual(Variants({{"a", "x"}, {"b", "y"}}), Variants({{"b", "y"}, {"a", "x"}})));

    // Children compare by their fields only: a derived kind with the same written fields is equal there.
    auto withBase = Group("p", 0), withDerived = Group("p", 0);
    auto baseChild = std::make_shared<BaseDescription>();
    auto derivedChild = std::make_shared<DerivedDescription>();
    baseChild->id = derivedChild->id = "c";
    withBase->AddChild(baseChild);
    withDerived->AddChild(derivedChild);
    // Only the types of the two roots are compared; below them the written text alone decides.
    EXPECT_TRUE(IsEqual(withBase, withDerived));

    // A null on either side is an error, not merely unequal.
    EXPECT_THROW(IsEqual(a, std::shared_ptr<TransformNode::Description>()), Error);
    EXPECT_THROW(IsEqual(std::shared_ptr<TransformNode::Description>(), a), Error);
}

// Writes the record, then gives its type table the names of the map.
platform::Bytes WriteRenamed(const Record& root, const std::map<std::string, std::string>& names) {
    auto written = DataLoader::SerializeRecord(&root, {.compression = Compression::Zlib});
    if (!written) throw Error("the writer gave nothing");
    auto reader = DataLoader::CreateReadStream(*written);
    auto types = DataLoader::ReadTypeTable(*reader);
    storagetest::Payload payload;
    payload.I32(static_cast<int32_t>(types.size()));
    for (auto& type : types) {
        auto renamed = names.find(type.name);
        payload.Text(renamed != names.end() ? renamed->second : type.name);
        // The member count takes a single byte, so a type with more than 255 members would not
        // survive this.
        payload.U8(static_cast<uint8_t>(type.members.size()));
        for (auto& member : type.members) payload.Text(member);
    }
    // Must follow ReadTypeTable, which leaves the reader just past the table; what remains is the
    // record data.
    auto rest = reader->Rest();
    payload.bytes.insert(payload.bytes.end(), rest.begin(), rest.end());
    return storagetest::Container(payload.bytes, 1);
}

TEST_F(NodeContract, SceneDescriptionsReadUnderTodaysAndTheOldName) {
    Scene2DData scene;
    scene.width = 1280;
    scene.height = 720;
    auto back = std::make_shared<LayerDescription>();
    back->name = "back";
    back->influence = 0.5f;
    scene.layers = {back};
    auto group = Group("g", 3);
    // Nesting a variants node inside the group takes child lists and maps through the round trip
    // too.
    group->AddChild(Variants({{"a", "x"}}));
    scene.descriptions = {group};

    for (std::string name : {"Quillmark.Player.Drama.Scene2DData", "Quillmark.Player.VovuvAre.Scene2DData"}) {
        SCOPED_TRACE(name);
        // Only the scene's own type is renamed; the layer and node types keep the names they were
        // written with.
        auto bytes = WriteRenamed(scene, {{std::string(ChapterLoader::kScene2DDataName), name}});
        auto read = std::dynamic_pointer_cast<Scene2DData>(ChapterLoader::DecodeScene2DData(bytes));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->width, 1280);
        EXPECT_EQ(read->height, 720);
        ASSERT_TRUE(read->layers && read->layers->size() == 1);
        EXPECT_EQ((*read->layers)[0]->name, "back");
        EXPECT_EQ((*read->layers)[0]->influence, 0.5f);
        ASSERT_TRUE(read->descriptions && read->descriptions->size() == 1);
        // One comparison covers the whole tree, including the nested variants and their map. The
        // cast gives both sides the same pointer type.
        EXPECT_TRUE(IsEqual((*read->descriptions)[0], std::static_pointer_cast<NodeDescription>(group)));
    }

    // Absent lists stay absent.
    Scene2DData bare;
    auto read = std::dynamic_pointer_cast<Scene2DData>(
        ChapterLoader::DecodeScene2DData(*DataLoader::SerializeRecord(&bare)));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->layers.has_value());
    EXPECT_FALSE(read->descriptions.has_value());
}

TEST(SceneFuzzSeeds, AreTheValleyOfTheSampleStory) {
    for (const char* name : {"valley", "valley-payload"}) {
        SCOPED_TRACE(name);
        auto seed = testsupport::ReadFile(testsupport::SourceDir() / "fuzz/seeds/scene_data_fuzz" / name);
        // There must be at least one byte after the mode byte, or there would be no scene to
        // decode.
        ASSERT_GT(seed.size(), 1u);
        platform::Bytes rest(seed.begin() + 1, seed.end());  // after the byte that picks the fuzzer's mode
        // With mode 0 the remaining bytes are a complete file already; otherwise they are a bare
        // payload, which needs a container around it before the loader can read it.
        auto file = seed[0] == 0 ? rest : storagetest::Container(rest, 0);
        auto scene = std::dynamic_pointer_cast<Scene2DData>(ChapterLoader::DecodeScene2DData(file));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->width, 1080);
        EXPECT_EQ(scene->layers->size(), 5u);
    }
}

}  // namespace
}  // namespace player
