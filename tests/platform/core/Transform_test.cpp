/*
 * Checks rotations, matrices and the transform hierarchy against values worked out by hand. The
 * rotation and matrix tests need no world, while the hierarchy tests create objects in the
 * fixture's world and read local and world values back through their transforms. Vectors are
 * compared within a small tolerance because the results pass through floating-point trigonometry.
 */
#include "platform/WorldFixture.h"

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/core/Transform.h"

using namespace platform;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Two rotations are the same when they turn the three axes alike.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    // Comparing the four components would be too strict, since a quaternion and its negation
    // describe the same rotation.
    for (Vector3 axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) ExpectNear(a * axis, b * axis);
}

}  // namespace

TEST(RotationTest, EulerAnglesTurnZThenXThenY) {
    // A positive Z angle turns counter-clockwise with x right and y up.
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3{1, 0, 0}, {0, 1, 0});
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3{0, 1, 0}, {0, 0, 1});
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
    // Order: Z first, then X, then Y.
    Quaternion combined = Quaternion::Euler(30, 40, 50);
    // In a product applied to a vector the rightmost rotation acts first, so the Z turn stands
    // last here.
    Quaternion stepwise = Quaternion::Euler(0, 40, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 50);
    ExpectSameRotation(combined, stepwise);
}

TEST(RotationTest, EulerAnglesRoundTrip) {
    // Angles come back within one positive turn, so the result may differ from the input by 360:
    // -30 returns as 330, -45 as 315 and 370 as 10.
    struct Case {
        Vector3 in;
        Vector3 out;
    };
    const Case cases[] = {
        {{0, 0, 30}, {0, 0, 30}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, -30}, {0, 0, 330}},
        {{-45, 370, 0}, {315, 10, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        ExpectNear(Quaternion::Euler(c.in).EulerAngles(), c.out, 1e-3f);
    }
    // Looking straight down, only the rotation itself must survive.
    Quaternion gimbal = Quaternion::Euler(90, 30, 20);
    ExpectSameRotation(Quaternion::Euler(gimbal.EulerAngles()), gimbal);
}

TEST(MatrixTest, InverseUndoesTheTransform) {
    Matrix4x4 m = Matrix4x4::TRS({3, -2, 5}, Quaternion::Euler(10, 20, 30), {2, 0.5f, 3});
    Matrix4x4 inverse;
    ASSERT_TRUE(m.Inverse(inverse));
    ExpectNear(inverse.MultiplyPoint(m.MultiplyPoint({1, 2, 3})), {1, 2, 3});
    // A zero scale on one axis flattens space and makes the determinant zero, so no inverse
    // exists.
    Matrix4x4 flat = Matrix4x4::TRS({}, {}, {1, 0, 1});
    EXPECT_FALSE(flat.Inverse(inverse));
}

TEST_F(WorldTest, WorldValuesComposeThroughParents) {
    Object* parent = Object::Create("parent");
    Object* child = Object::Create("child", parent);
    Transform& p = parent->transform();
    Transform& c = child->transform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalEulerAngles({0, 0, 90});
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({1, 0, 0});
    c.SetLocalEulerAngles({0, 0, 45});

    // The local point (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and then
    // moved by the parent's (10, 0, 0).
    ExpectNear(c.position(), {10, 2, 0});
    ExpectNear(c.eulerAngles(), {0, 0, 135});
    ExpectNear(c.lossyScale(), {2, 2, 2});
    // The child's own 45-degree turn takes the unit x vector to (0.7071, 0.7071, 0), which is
    // added to its local position before the parent's transform applies.
    ExpectNear(c.TransformPoint({1, 0, 0}), p.TransformPoint(c.localPosition() + Vector3{0.7071068f, 0.7071068f, 0}));
    ExpectNear(c.InverseTransformPoint(c.TransformPoint({3, -4, 5})), {3, -4, 5});
    // A direction is only turned, while a vector is also scaled, hence length 1 here and 2 in the
    // next line. The parent's position affects neither.
    ExpectNear(p.TransformDirection({1, 0, 0}), {0, 1, 0});
    ExpectNear(p.TransformVector({1, 0, 0}), {0, 2, 0});
    ExpectNear(p.InverseTransformVector({0, 2, 0}), {1, 0, 0});

    // This is the parent's own world position, so the local position has to become zero. The
    // rotation below works the same way.
    c.SetPosition({10, 0, 0});
    ExpectNear(c.localPosition(), {0, 0, 0});
    c.SetEulerAngles({0, 0, 90});
    ExpectNear(c.localEulerAngles(), {0, 0, 0});
}

TEST_F(WorldTest, SetParentKeepsWorldOrLocalValues) {
    Object* parent = Object::Create("parent");
    Transform& p = parent->transform();
    p.SetLocalPosition({5, 5, 0});
    p.SetLocalEulerAngles({0, 0, 90});
    p.SetLocalScale({2, 4, 1});

    Object* stays = Object::Create("stays");
    stays->transform().SetLocalPosition({1, 2, 3});
    stays->transform().SetLocalEulerAngles({0, 0, 30});
    stays->transform().SetLocalScale({4, 4, 1});
    stays->transform().SetParent(&p, true);
    ExpectNear(stays->transform().position(), {1, 2, 3});
    ExpectNear(stays->transform().eulerAngles(), {0, 0, 30});
    ExpectNear(stays->transform().lossyScale(), {4, 4, 1});
    // The local scale is the kept world scale divided by the parent's, axis by axis: 4/2, 4/4 and
    // 1/1. The turn between the two objects plays no part in it.
    ExpectNear(stays->transform().localScale(), {2, 1, 1});

    Object* keeps = Object::Create("keeps");
    keeps->transform().SetLocalPosition({1, 0, 0});
    keeps->transform().SetParent(&p, false);
    ExpectNear(keeps->transform().localPosition(), {1, 0, 0});
    // The unchanged local (1, 0, 0) is scaled by 2 along x, turned to (0, 2, 0) and moved by (5,
    // 5, 0).
    ExpectNear(keeps->transform().position(), {5, 7, 0});

    keeps->transform().SetParent(nullptr, true);
    ExpectNear(keeps->transform().position(), {5, 7, 0});
    EXPECT_EQ(keeps->parent(), nullptr);
}

TEST_F(WorldTest, SiblingOrderAndPathsAmongChildren) {
    Object* root = Object::Create("root");
    Object* a = Object::Create("a", root);
    Object* b = Object::Create("b", root);
    Object* c = Object::Create("c", root);
    Object* deep = Object::Create("deep", b);
    auto names = [&] {
        std::string out;
        for (Object* o : root->children()) out += o->name();
        return out;
    };
    EXPECT_EQ(names(), "abc");
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    // The index counts places after the move: taking c out of "cab" leaves "ab", and putting it at
    // 1 gives "acb".
    c->transform().SetSiblingIndex(1);
    EXPECT_EQ(names(), "acb");
    a->transform().SetAsLastSibling();
    EXPECT_EQ(names(), "cba");
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(root->GetChild(2), a);
    EXPECT_EQ(root->GetChild(3), nullptr);

    EXPECT_EQ(root->Find("b/deep"), deep);
    EXPECT_EQ(root->Find("deep"), nullptr);  // only children, not grandchildren, by bare name
    EXPECT_EQ(root->Find("b/none"), nullptr);
    EXPECT_EQ(deep->transform().root(), &root->transform());
    EXPECT_TRUE(deep->transform().IsChildOf(&root->transform()));
    EXPECT_FALSE(root->transform().IsChildOf(&deep->transform()));

    // Roots keep an order too, within their scene.
    Object* other = Object::Create("other");
    // Of the objects made so far only root has no parent, so the new one comes second among the
    // roots.
    EXPECT_EQ(other->transform().GetSiblingIndex(), 1);
    other->transform().SetAsFirstSibling();
    EXPECT_EQ(World::RootObjects()[0], other);
}

TEST_F(WorldTest, ParentingIntoItsOwnSubtreeIsRefused) {
    Object* root = Object::Create("root");
    Object* child = Object::Create("child", root);
    // Accepting this would close a loop between the two objects. The next call, an object as its
    // own parent, is the shortest such loop, and each refusal logs one error.
    root->transform().SetParent(&child->transform());
    root->transform().SetParent(&root->transform());
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);

    Object* gone = Object::Create("gone");
    Destroy(gone);
    // A destroyed object is refused as a parent too, and the child keeps the one it had. The
    // errors were counted earlier, so this case checks only the parent.
    child->transform().SetParent(&gone->transform());
    EXPECT_EQ(child->parent(), root);
}
