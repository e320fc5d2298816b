// Still and animated sprite frames: their quads around the anchor, their atlas corners and rectangles,
// and the frame an animation shows at an age.

#include <gtest/gtest.h>

#include <limits>

#include "particles/ParticleFixture.h"
#include "particles/ParticleSprite.h"

namespace particletest {
namespace {

using platform::Vector2;
using platform::Vector4;

TEST(ParticleSprite, AStillFrameSitsAroundItsAnchorAndPivot) {
    auto frame = Frame(8, 16, 20, 10);
    const struct {
        float ax, ay, px, py;
        ParticleSprite::Quad corners;
        Vector4 bounds;
    } cases[] = {
        // Anchor and pivot at the middle: centred, corners from −s/2 to s/2.
        {0.5f, 0.5f, 0.5f, 0.5f, {Vector2{-10, 5}, Vector2{10, 5}, Vector2{10, -5}, Vector2{-10, -5}}, {10, 5, 0, 0}},
        // Anchor 0 with pivot 0.5: the bottom-left corner on the particle.
        {0, 0, 0.5f, 0.5f, {Vector2{0, 10}, Vector2{20, 10}, Vector2{20, 0}, Vector2{0, 0}}, {10, 5, 10, 5}},
        {0.5f, 0.5f, 1, 0, {Vector2{-20, 10}, Vector2{0, 10}, Vector2{0, 0}, Vector2{-20, 0}}, {10, 5, -10, 5}},
    };
    for (const auto& c : cases) {
        frame->pivot->x = c.px, frame->pivot->y = c.py;
        StillSprite sprite(*frame, c.ax, c.ay);
        EXPECT_EQ(sprite.Corners(), c.corners) << c.ax << "," << c.ay << " pivot " << c.px << "," << c.py;
        EXPECT_EQ(sprite.Bounds(), c.bounds);
    }
    StillSprite sprite(*frame, 0.5f, 0.5f);
    bool rotated = true;
    EXPECT_EQ(sprite.AtlasRect(3.0f, rotated), (Vector4{20, 10, 8, 16}));
    EXPECT_FALSE(rotated);
    EXPECT_EQ(sprite.AtlasCorners(0), (ParticleSprite::Quad{Vector2{8, 26}, Vector2{28, 26}, Vector2{28, 16}, Vector2{8, 16}}));
    StillSprite turned(*Frame(8, 16, 20, 10, true), 0.5f, 0.5f);
    EXPECT_EQ(turned.AtlasCorners(0), (ParticleSprite::Quad{Vector2{28, 26}, Vector2{28, 16}, Vector2{8, 16}, Vector2{8, 26}}));
    turned.AtlasRect(0, rotated);
    EXPECT_TRUE(rotated);
}

TEST(ParticleSprite, AnAnimationShowsTheFrameOfTheAge) {
    std::vector<std::shared_ptr<AtlasData::Frame>> owned;
    std::vector<const AtlasData::Frame*> frames;
    for (int i = 0; i < 10; ++i) {
        owned.push_back(Frame(static_cast<float>(i * 10), 0, 4, 4));
        frames.push_back(owned.back().get());
    }
    AnimatedSprite looping(frames, 0.5f, 0.5f, 0.1f, true), held(frames, 0.5f, 0.5f, 0.1f, false),
        still(frames, 0.5f, 0.5f, 0, true);
    const struct {
        const AnimatedSprite* sprite;
        float age;
        size_t frame;
    } cases[] = {
        {&looping, 0, 0},     {&looping, 0.35f, 3}, {&looping, 1.35f, 3}, {&looping, 1.0f, 0},
        {&held, 0.95f, 9},    {&held, 1.0f, 9},     {&held, 50.0f, 9},    {&still, 7.0f, 0},
        // Beyond what an int holds: the checked conversion saturates, the loop takes it round.
        {&looping, 1e30f, static_cast<size_t>(std::numeric_limits<int32_t>::max()) % 10},
        {&held, std::numeric_limits<float>::infinity(), 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.sprite->FrameIndex(c.age), c.frame) << "age " << c.age;
        bool rotated = true;
        EXPECT_EQ(c.sprite->AtlasRect(c.age, rotated).z, static_cast<float>(c.frame * 10));
    }
    EXPECT_EQ(looping.Corners(), StillSprite(*frames[0], 0.5f, 0.5f).Corners()) << "the first frame's quad";
    EXPECT_EQ(looping.AtlasCorners(0.35f), StillSprite(*frames[3], 0.5f, 0.5f).AtlasCorners(0));
}

}  // namespace
}  // namespace particletest
