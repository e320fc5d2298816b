// The group node: child lists, lookups by key, layer objects that mirror the groups in the engine
// hierarchy, and the forwarding of the scene's calls.

#include "scene/TransformNodeInstance.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/core/World.h"
#include "scene/nodes/TransformNode.h"
#include "storage/resources/ResourceSet.h"

namespace player {
namespace {

using ::testing::ElementsAre;

// A leaf that reports what it is given and answers with what it is set to.
class ProbeNode : public SceneNode {
public:
    // The parent parameter is there because MakeNode passes one; the probe itself ignores it.
    // Leaving out the layers gives nullopt, which a group treats differently from an empty list.
    ProbeNode(const std::shared_ptr<TransformNodeInstance>&, const std::string& id,
              std::optional<std::vector<std::string>> layers = std::nullopt)
        : SceneNode(id), layers_(std::move(layers)) {}
    std::optional<std::vector<std::string>> GetLayers() override { return layers_; }
    // Fills the box even when it answers false, so a caller has to go by the return value.
    bool GetBounds(platform::Bounds& b) override {
        b = bounds;
        return hasBounds;
    }
    bool HitTest(platform::Vector2) override { return hit; }
    // Adds up the time instead of counting calls, so a skipped step shows in the total.
    void Update(float dt) override { updated += dt; }
    void Destroy() override { destroyed = true; }
    // Records the layer name alone, whether or not this probe lists that layer.
    void SetLayerTint(const std::string& layer, platform::Color, float) override { tinted.push_back(layer); }

    std::optional<std::vector<std::string>> layers_;
    platform::Bounds bounds;
    bool hasBounds = false, hit = false, destroyed = false;
    float updated = 0;
    std::vector<std::string> tinted;
};

class Groups : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine world and the table of node keys outlive a test, so both are cleared before
        // the top node is made and again afterwards.
        platform::World::Reset();
        ClearNodeKeys();
        top = MakeNode<TransformNodeInstance>(nullptr, "top");
    }
    void TearDown() override {
        // Released first, while the world that holds its layer objects still exists.
        top.reset();
        platform::World::Reset();
        ClearNodeKeys();
    }
    std::shared_ptr<TransformNodeInstance> top;
};

TEST_F(Groups, FindNodeSearchesTheSubtreeAndRootIsTheNodeBelowTheTop) {
    // Builds one chain: top, a, b, c, leaf.
    auto a = MakeNode<TransformNodeInstance>(top, "a");
    auto b = MakeNode<TransformNodeInstance>(a, "b");
    auto c = MakeNode<TransformNodeInstance>(b, "c");
    auto leaf = MakeNode<ProbeNode>(c, "leaf");
    // The search includes the node it starts from, and it only goes down: b does not find its
    // parent a.
    EXPECT_EQ(top->FindNode("top"), top);
    EXPECT_EQ(top->FindNode("b"), b);
    EXPECT_EQ(top->FindNode("leaf"), leaf);
    EXPECT_EQ(b->FindNode("a"), nullptr);
    EXPECT_EQ(top->FindChild("a"), a);
    EXPECT_EQ(top->FindChild("b"), nullptr);  // no recursion
    // Counted before the failed lookups, so that a key added by either of them would show.
    size_t keys = NodeKeyCount();
    EXPECT_EQ(top->FindNode("unknown"), nullptr);
    EXPECT_EQ(top->FindChild(""), nullptr);
    EXPECT_EQ(NodeKeyCount(), keys);  // lookups add no key

    EXPECT_EQ(top->Root(), top);
    EXPECT_EQ(a->Root(), a);
    // Climbs from c over b and stops at a, because a's parent is the top. The top itself answers
    // with itself.
    EXPECT_EQ(c->Root(), a);
    EXPECT_EQ(c->parent(), b);
}

TEST_F(Groups, LayerObjectsMirrorTheGroupsAndTakeTheirTransform) {
    auto parent = MakeNode<TransformNodeInstance>(top, "p");
    // These values are set before any layer object exists, so the node has to remember them and
    // apply them when one is made.
    parent->SetX(5);
    parent->SetFlip(true);
    parent->SetScale(0.5f);
    auto child = MakeNode<TransformNodeInstance>(parent, "c");
    EXPECT_EQ(child->GetOrAdd(""), nullptr);
    // Asking the child for a layer also makes that layer's objects in the parent and the top, so
    // the engine hierarchy has no gap.
    platform::Object* own = child->GetOrAdd("front");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(child->GetOrAdd("front"), own);
    platform::Object* up = parent->FindLayerObject("front");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(own->parent(), up);
    EXPECT_EQ(up->parent(), top->FindLayerObject("front"));
    EXPECT_EQ(up->transform().localPosition(), (platform::Vector3{5, 0, 0}));
    // The flip negates x alone: scale 0.5 becomes (−0.5, 0.5), and z stays 1.
    EXPECT_EQ(up->transform().localScale(), (platform::Vector3{-0.5f, 0.5f, 1}));
    EXPECT_EQ(parent->FindLayerObject("back"), nullptr);  // looking makes nothing

    // A layer object made later starts with the transform and visibility of the moment.
    parent->SetVisible(false);
    // Moving a hidden group still counts: the object made next starts at y = 7.
    parent->SetY(7);
    platform::Object* later = parent->GetOrAdd("back");
    EXPECT_FALSE(later->activeSelf());
    EXPECT_EQ(later->transform().localPosition(), (platform::Vector3{5, 7, 0}));
    EXPECT_FALSE(up->activeSelf());
    parent->SetRotation(90);
    EXPECT_FLOAT_EQ(up->transform().localEulerAngles().z, 90);

    parent->SetDepth(3);
    parent->ResetTransform();
    // The reset clears x = 5 and y = 7 but keeps the depth, which is the z of the layer objects.
    EXPECT_EQ(up->transform().localPosition(), (platform::Vector3{0, 0, 3}));
    EXPECT_EQ(up->transform().localScale(), (platform::Vector3{1, 1, 1}));
    EXPECT_FALSE(parent->flipped());
}

TEST_F(Groups, ForwardingReachesEveryChildAndUnitesTheirAnswers) {
    auto g = MakeNode<TransformNodeInstance>(top, "g");
    // Starts as a box other than the default, to show that a group without bounds overwrites what
    // it was given.
    platform::Bounds none{{1, 1, 1}, {1, 1, 1}};
    EXPECT_FALSE(g->GetBounds(none));
    EXPECT_EQ(none, platform::Bounds{});
    EXPECT_FALSE(g->HitTest({0, 0}));
    EXPECT_EQ(g->GetLayers(), std::nullopt);

    auto p = MakeNode<ProbeNode>(g, "p", std::vector<std::string>{"a", "b"});
    auto q = MakeNode<ProbeNode>(g, "q", std::vector<std::string>{"b", "c"});
    auto r = MakeNode<ProbeNode>(g, "r");
    // Names come in the order first met and without repeats: a, b from p, then c from q. The probe
    // r answers nullopt and adds nothing.
    EXPECT_THAT(*g->GetLayers(), ElementsAre("a", "b", "c"));
    p->hasBounds = true;
    p->bounds = platform::Bounds::FromMinMax({0, 0, 0}, {2, 2, 0});
    q->hasBounds = true;
    q->bounds = platform::Bounds::FromMinMax({1, -1, 0}, {4, 1, 0});
    platform::Bounds united;
    EXPECT_TRUE(g->GetBounds(united));
    // Each side is taken on its own: the lowest y, −1, comes from q and the highest, 2, from p.
    EXPECT_EQ(united.min(), (platform::Vector3{0, -1, 0}));
    EXPECT_EQ(united.max(), (platform::Vector3{4, 2, 0}));
    r->hit = true;
    // p and q both miss; one child that is hit is enough.
    EXPECT_TRUE(g->HitTest({0, 0}));
    g->SetLayerTint("a", {1, 1, 1, 1}, 1);
    // q lists only b and c and is still told about a: the group passes tints on without filtering,
    // and the child has to decide.
    EXPECT_THAT(q->tinted, ElementsAre("a"));

    // Only one empty list among the children gives an empty list.
    auto h = MakeNode<TransformNodeInstance>(top, "h");
    MakeNode<ProbeNode>(h, "e", std::vector<std::string>{});
    EXPECT_EQ(h->GetLayers(), std::vector<std::string>{});

    g->Update(0.5f);
    g->SetVisible(false);
    g->Update(0.25f);  // a hidden group does not step its subtree
    g->SetVisible(true);
    g->Update(0.25f);
    // 0.5 + 0.25; the step made while hidden would have brought it to 1.
    EXPECT_FLOAT_EQ(p->updated, 0.75f);
}

TEST_F(Groups, KeepOnlyWalksFromTheLastChildAndPrunesKeptGroups) {
    auto a = MakeNode<ProbeNode>(top, "a");
    auto g = MakeNode<TransformNodeInstance>(top, "g");
    auto inner = MakeNode<ProbeNode>(g, "inner");
    auto kept = MakeNode<ProbeNode>(g, "kept");
    auto b = MakeNode<ProbeNode>(top, "b");
    // Keeping g does not keep what is in it: its children are checked against the same keys, so
    // inner goes and kept stays.
    top->KeepOnly({GetNodeKey("g", false), GetNodeKey("kept", false), GetNodeKey("b", false)});
    EXPECT_TRUE(a->destroyed);
    EXPECT_TRUE(inner->destroyed);
    EXPECT_FALSE(kept->destroyed);
    EXPECT_THAT(top->Children(), ElementsAre(g, b));
    EXPECT_THAT(g->Children(), ElementsAre(kept));
    top->KeepOnly({});
    EXPECT_TRUE(top->Children().empty());
    EXPECT_TRUE(b->destroyed);
}

TEST_F(Groups, DestroyEmptiesTheGroupWhichStaysUsable) {
    auto g = MakeNode<TransformNodeInstance>(top, "g");
    auto leaf = MakeNode<ProbeNode>(g, "leaf");
    // A reference that turns false once the engine object is destroyed, so it can be tested after
    // Destroy.
    platform::Ref<platform::Object> object(g->GetOrAdd("front"));
    std::weak_ptr<ProbeNode> watched = leaf;
    // Leaves the group as the only owner. With this pointer still held, the weak one could not
    // expire.
    leaf.reset();
    g->Destroy();
    EXPECT_FALSE(object);
    EXPECT_TRUE(watched.expired());  // dropped by its group: whoever watched it sees it gone
    EXPECT_TRUE(g->Children().empty());
    EXPECT_FALSE(g->IsVisible());
    // A second Destroy on the emptied group must do no harm.
    g->Destroy();
    // Destroy left the group hidden, so it is shown again before a new layer object is asked for.
    g->SetVisible(true);
    EXPECT_NE(g->GetOrAdd("front"), nullptr);
}

TEST_F(Groups, TheTransformNodeKindBuildsAPlacedGroupWithoutChildren) {
    auto& kind = *platform::Object::Create("kind")->AddComponent<TransformNode>();
    auto d = std::make_shared<TransformNode::Description>();
    d->x = 10;
    d->y = 20;
    d->scale = 2;
    // A description without children gives nullopt, not an empty list.
    EXPECT_EQ(kind.GetChildDescriptions(d, {}), std::nullopt);
    d->AddChild(std::make_shared<TransformNode::Description>());
    EXPECT_EQ(kind.GetChildDescriptions(d, {})->size(), 1u);

    ResourceSet resources;
    auto node = std::dynamic_pointer_cast<TransformNodeInstance>(kind.CreateNode(resources, d, top));
    ASSERT_NE(node, nullptr);
    // CreateNode has already attached the node to its parent under the description's id.
    EXPECT_EQ(top->FindChild(d->id), node);
    EXPECT_EQ(node->GetPosition(), (platform::Vector2{10, 20}));
    EXPECT_EQ(node->GetScale(), 2);
    // The description has a child by now, yet the node has none: building the children is left to
    // the caller of GetChildDescriptions.
    EXPECT_TRUE(node->Children().empty());
    EXPECT_TRUE(node->layerObjects().empty());
    // A description of another kind gives null instead of a node.
    EXPECT_EQ(kind.CreateNode(resources, std::make_shared<MissingDescription>("m"), top), nullptr);
}

}  // namespace
}  // namespace player
