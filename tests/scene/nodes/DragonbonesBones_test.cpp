// Dragging bones of a DragonBones node with the mouse or, on a touch device, fingers: grab zones, limits,
// the spring that brings a released bone back, and who holds which bone.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/nodes/DragonbonesFixture.h"

namespace scenetest {
namespace {

namespace db = platform::dragonbones;
using Interaction = DragonbonesNode::Description::Interaction;

std::shared_ptr<Interaction> Drag(std::string bone, float limitX, float limitY, float limitR, float radius) {
    auto i = std::make_shared<Interaction>();
    i->bone = std::move(bone);
    i->limitX = limitX, i->limitY = limitY, i->limitR = limitR, i->interactRadius = radius;
    return i;
}

class DragonbonesBones : public DragonbonesTest {
protected:
    std::shared_ptr<DragonbonesNodeInstance> HeroWith(std::vector<std::shared_ptr<Interaction>> interactions) {
        auto d = Hero("hero");
        d->interactions = std::move(interactions);
        Build(d);
        return Find("hero");
    }
    // The screen point over an armature point of the node.
    platform::Vector2 Screen(DragonbonesNodeInstance& node, float x, float y) {
        platform::Vector3 world = node.armatureObject()->transform().TransformPoint({x, y, 0});
        return mainCamera->WorldToScreenPoint(world).xy();
    }
    // One frame of input, then the node's update.
    void Step(DragonbonesNodeInstance& node, float dt = 1.0f / 60) {
        platform::Input::BeginFrame();
        node.Update(dt);
    }
    static const db::BoneTransform& OffsetOf(DragonbonesNodeInstance& node, const std::string& bone) {
        return node.armatureComponent->armature()->GetBone(bone)->offset();
    }
};

TEST_F(DragonbonesBones, InteractionsFollowTheirBonesLastDeclaredFirst) {
    auto node = HeroWith({Drag("arm", 5, 5, 0, 10), Drag("tail", 5, 5, 0, 10), Drag("hair", 5, 5, 0, 10)});
    ASSERT_TRUE(node->interactionStates);
    ASSERT_EQ(node->interactionStates->size(), 2u);  // the armature has no tail
    EXPECT_EQ(node->interactionStates->at(0).armatureBone->name(), "hair");
    EXPECT_EQ(node->interactionStates->at(1).armatureBone->name(), "arm");
    EXPECT_EQ(node->interactionStates->at(1).armatureBone->offsetMode(), db::OffsetMode::Additive);
    EXPECT_FALSE(HeroWith({}) == nullptr);
}

TEST_F(DragonbonesBones, AMouseDragMovesTheBoneWhichSpringsBackOnceReleased) {
    auto node = HeroWith({Drag("arm", 8, 8, 0, 6)});
    platform::InputFeed::PointerDown(Screen(*node, 12, 24));  // on the arm bone
    Step(*node);
    ASSERT_EQ(node->interactionStates->at(0).pointerId, 0);
    platform::InputFeed::PointerMove(Screen(*node, 22, 24));
    Step(*node);
    const double pulled = OffsetOf(*node, "arm").x;
    EXPECT_GT(pulled, 1.0);
    EXPECT_LE(std::fabs(pulled), 8.0);
    // The drag shows in the same frame: the armature is posed with the offset.
    const platform::Vector3 dragged = node->armatureObject()->transform().TransformPoint({12 + static_cast<float>(pulled), 24, 0});
    EXPECT_NEAR(node->GetBonePosition("arm").x, dragged.x, 1e-3);

    platform::InputFeed::PointerUp(Screen(*node, 22, 24));
    Step(*node);
    EXPECT_EQ(node->interactionStates->at(0).pointerId, -1);
    double most = 0;
    for (int i = 0; i < 120; ++i) {
        Step(*node);
        most = std::min(most, OffsetOf(*node, "arm").x);
    }
    EXPECT_LT(most, -0.3 * pulled);  // it swings past its rest
    EXPECT_LT(std::fabs(OffsetOf(*node, "arm").x), 0.01 * pulled);
}

TEST_F(DragonbonesBones, LimitsHoldOnEveryMove) {
    auto node = HeroWith({Drag("arm", 0.5f, 0, 30, 6)});
    platform::InputFeed::PointerDown(Screen(*node, 12, 24));
    Step(*node);
    for (int i = 1; i <= 20; ++i) {
        platform::InputFeed::PointerMove(Screen(*node, 12 + 3.0f * i, 24 - 5.0f * i));
        Step(*node);
        const db::BoneTransform& o = OffsetOf(*node, "arm");
        EXPECT_LE(std::fabs(o.x), 0.5 + 1e-9);
        EXPECT_NEAR(o.y, 0, 1e-9);  // no vertical freedom in the parent's frame (the body is not turned)
        EXPECT_LE(std::fabs(o.rotation), 3.14159265358979323846 / 6 + 1e-9);
    }
    EXPECT_GT(std::fabs(OffsetOf(*node, "arm").rotation), 0.1);
}

TEST_F(DragonbonesBones, PressesGrabOneZoneAtMostAndOnlyOnTheScreen) {
    auto area = Drag("hair", 5, 5, 0, 0);
    area->interactArea = std::make_shared<Interaction::Area>();
    area->interactArea->w = 40;
    area->interactArea->h = 40;
    auto node = HeroWith({Drag("arm", 5, 5, 0, 30), area});
    // Inside both zones: the one declared later (the hair's area) wins.
    platform::InputFeed::PointerDown(Screen(*node, 4, 30));
    Step(*node);
    EXPECT_EQ(node->interactionStates->at(0).armatureBone->name(), "hair");
    EXPECT_EQ(node->interactionStates->at(0).pointerId, 0);
    EXPECT_EQ(node->interactionStates->at(1).pointerId, -1);
    platform::InputFeed::PointerUp(Screen(*node, 4, 30));
    Step(*node);
    EXPECT_EQ(node->interactionStates->at(0).pointerId, -1);

    // A press outside the screen grabs nothing, even over a zone beyond the edge.
    root->SetPosition(-70, 0);
    platform::InputFeed::PointerDown({-3, Screen(*node, 12, 24).y});
    Step(*node);
    EXPECT_EQ(node->interactionStates->at(0).pointerId, -1);
    EXPECT_EQ(node->interactionStates->at(1).pointerId, -1);
}

TEST_F(DragonbonesBones, FingersHoldTheirOwnBones) {
    DragonbonesNodeInstance::touchDevice = true;
    auto node = HeroWith({Drag("arm", 8, 8, 0, 6), Drag("hair", 8, 8, 0, 6)});
    auto& hair = node->interactionStates->at(0);
    auto& arm = node->interactionStates->at(1);
    platform::InputFeed::TouchDown(3, Screen(*node, 12, 24));
    Step(*node);
    EXPECT_EQ(arm.pointerId, 3);
    // A second finger on the held bone's zone does not take it; on another zone it grabs that one.
    platform::InputFeed::TouchDown(5, Screen(*node, 12, 24));
    Step(*node);
    EXPECT_EQ(arm.pointerId, 3);
    platform::InputFeed::TouchDown(7, Screen(*node, 0, 38));
    Step(*node);
    EXPECT_EQ(hair.pointerId, 7);
    // A finger that stays still neither moves nor frees its bone.
    platform::InputFeed::TouchMove(3, Screen(*node, 18, 24));
    Step(*node);
    const double moved = OffsetOf(*node, "arm").x;
    EXPECT_GT(moved, 0.5);
    Step(*node);  // no movement: stationary
    EXPECT_EQ(arm.pointerId, 3);
    EXPECT_EQ(OffsetOf(*node, "arm").x, moved);
    platform::InputFeed::TouchCancel(7);
    platform::InputFeed::TouchUp(3, Screen(*node, 18, 24));
    Step(*node);
    EXPECT_EQ(arm.pointerId, -1);
    EXPECT_EQ(hair.pointerId, -1);
    // The mouse is not read on a touch device.
    platform::InputFeed::PointerDown(Screen(*node, 12, 24));
    Step(*node);
    EXPECT_EQ(arm.pointerId, -1);
}

TEST_F(DragonbonesBones, OneFrameSimulatesAtMostOneSecondOfSpring) {
    auto node = HeroWith({Drag("arm", 8, 8, 0, 6)});
    db::BoneTransform& offset = node->armatureComponent->armature()->GetBone("arm")->offset();
    offset.x = 4;
    Step(*node, 5.0f);
    // Sixty steps of the spring with the default constants, from rest at 4.
    double x = 4, v = 0;
    for (int i = 0; i < 60; ++i) {
        v = v * 0.91f - x * 0.06f;
        x += v;
    }
    EXPECT_NEAR(offset.x, x, 1e-6);
}

}  // namespace
}  // namespace scenetest
