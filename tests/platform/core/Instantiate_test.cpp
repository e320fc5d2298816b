/*
 * Copies a small tree of objects with Object::Instantiate and checks where each handle in the copy
 * points. Holder takes part through two overrides: Clone makes the new component on the target
 * object, then RemapReferences hands its handles to the CloneMap, which redirects those into the
 * copied tree and leaves the others as they were. Only after that does the copy wake.
 */
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/WorldFixture.h"

namespace {

using namespace platform;

// A behaviour holding handles into and out of its tree, and noting what it saw when it woke.
class Holder : public Behaviour {
public:
    Holder() = default;
    Holder(const Holder& o) = default;
    // The copy constructor takes value and the handles over as they stand, so until
    // RemapReferences runs they still point at the originals.
    Component* Clone(Object& target) const override { return target.AddComponent<Holder>(*this); }
    // A handle added to this class must be passed to the map here too, or the copy's handle would
    // go on pointing into the original tree.
    void RemapReferences(const CloneMap& map) override {
        map(peer);
        map(child);
        map(outside);
        map(list);
    }

    Ref<Holder> peer;
    Ref<Object> child;
    Ref<Transform> outside;
    std::vector<Ref<Holder>> list;
    int value = 0;
    // Stays null in the original, whose Awake runs inside AddComponent before peer is set, so a
    // value in the copy can only come from the copy's own Awake.
    Object* peerAtAwake = nullptr;

protected:
    void Awake() override { peerAtAwake = peer ? peer->object() : nullptr; }
};

class Fixed : public Component {};  // no Clone: left out of copies

class InstantiateTest : public WorldTest {};

TEST_F(InstantiateTest, CopiesTheTreeAndPointsItsHandlesIntoTheCopy) {
    auto* elsewhere = Object::Create("Elsewhere");
    auto* root = Object::Create("Template");
    auto* a = Object::Create("A", root);
    auto* b = Object::Create("B", a);
    b->SetActive(false);
    b->SetLayer(5);
    a->transform().SetLocalPosition({1, 2, 3});
    auto* ha = a->AddComponent<Holder>();
    auto* hb = b->AddComponent<Holder>();
    ha->peer = hb;
    ha->child = b;
    ha->outside = &elsewhere->transform();
    ha->list = {hb, ha};
    ha->value = 7;
    hb->peer = ha;
    root->AddComponent<Fixed>();

    auto* parent = Object::Create("Parent");
    parent->transform().SetPosition({100, 0, 0});
    Object* copy = Object::Instantiate(root, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->name(), "Template");
    Object* ca = copy->Find("A");
    Object* cb = copy->Find("A/B");
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->transform().localPosition(), (Vector3{1, 2, 3}));  // local placement kept
    EXPECT_FALSE(cb->activeSelf());
    EXPECT_EQ(cb->layer(), 5);
    auto* cha = ca->GetComponent<Holder>();
    auto* chb = cb->GetComponent<Holder>();
    ASSERT_TRUE(cha && chb);
    EXPECT_EQ(cha->peer.get(), chb);
    EXPECT_EQ(cha->child.get(), cb);
    EXPECT_EQ(cha->outside.get(), &elsewhere->transform());
    ASSERT_EQ(cha->list.size(), 2u);
    EXPECT_EQ(cha->list[0].get(), chb);
    EXPECT_EQ(cha->list[1].get(), cha);
    EXPECT_EQ(cha->value, 7);
    EXPECT_EQ(chb->peer.get(), cha);
    EXPECT_EQ(cha->peerAtAwake, cb);  // woke only after its handles were remapped
    EXPECT_EQ(copy->GetComponent<Fixed>(), nullptr);
    EXPECT_TRUE(log.Contains("cannot be copied"));
    // The original is untouched.
    EXPECT_EQ(ha->peer.get(), hb);

    // Given a component, Instantiate copies the object it sits on and returns the matching
    // component of the copy. Only B is copied here, so A lies outside the tree.
    Holder* viaComponent = Object::Instantiate(hb, nullptr);
    ASSERT_NE(viaComponent, nullptr);
    EXPECT_NE(viaComponent, hb);
    EXPECT_EQ(viaComponent->peer.get(), ha);  // outside the copied tree: kept
    EXPECT_FALSE(viaComponent->object()->activeSelf());
    // The casts pick the overload, since a bare nullptr has no type to choose one by.
    EXPECT_EQ(Object::Instantiate(static_cast<Object*>(nullptr), static_cast<Transform*>(nullptr)), nullptr);
}

}  // namespace
