// Scrolling images: the offset each frame with its wrap, the scale guard and perspective values, frames
// against ImageMagick, the wrapper's place in the tree and its deafness to layer tints.

#include <gtest/gtest.h>

#include "scene/SceneFixture.h"
#include "scene/nodes/ImageScrollNode.h"

namespace scenetest {
namespace {

// Plays scrolling images in a small scene and checks them from two sides: the numbers the node
// writes to its material, and the frame on the screen against ImageMagick. Scroll makes a
// description that fills the canvas, Play shows it as object "o" and lets the scene settle, and
// Node and Offset then read the running instance. As those two look for the id "sky", tests that
// use them must give their description that id.
std::shared_ptr<ImageScrollNode::Description> Scroll(std::string id, std::string path, float speedx, float speedy) {
    auto d = std::make_shared<ImageScrollNode::Description>();
    d->id = std::move(id);
    d->path = std::move(path);
    d->layer = "back";
    d->w = kWidth, d->h = kHeight;
    d->speedx = speedx, d->speedy = speedy;
    return d;
}

class ImageScrollNodes : public SceneTest {
protected:
    // The scrolling kind is added by hand and given the fixture's image kind, which makes the
    // picture it wraps, and its own shader. The disc and the dark box sit off centre, so a shift
    // in a wrong direction or a flipped picture cannot pass for the right one.
    void SetUp() override {
        SceneTest::SetUp();
        auto* kind = kinds->AddComponent<ImageScrollNode>();
        kind->_imageNode = platform::Ref<ImageNode>(imageKind);
        kind->_shader = SceneShaders::ImageScroll();
        MakePicture("images/sky.png", {"-size", "160x120", "gradient:rgb(30,80,200)-rgb(250,220,160)", "-fill",
                                       "rgb(255,255,255)", "-draw", "circle 40,40 40,20", "-fill", "rgb(20,20,20)",
                                       "-draw", "rectangle 100,70 150,110"});
    }

    // The two settling frames must add no time to the scroll: a test that then steps 4 frames of
    // 0.25 expects exactly 1 second elapsed.
    void Play(std::shared_ptr<ImageScrollNode::Description> d, CommandList more = {}) {
        CommandList commands = {Add("o", d->id)};
        commands.insert(commands.end(), more.begin(), more.end());
        Start({LayerOf("back")}, {d}, commands);
        Frames(2);  // standing still after the jump
    }

    std::shared_ptr<ImageScrollNodeInstance> Node() { return SceneTest::Node<ImageScrollNodeInstance>("o", "sky"); }
    // Reads the offset from the material itself, where the shader takes it, and not from a field
    // of the node.
    platform::Vector4 Offset() { return Node()->materials->at(0)->GetVector("_Offset"); }
};

TEST_F(ImageScrollNodes, TheOffsetGrowsWithTimeAndWrapsAtOne) {
    // The offset is speed times time with the whole part dropped, and the result is never
    // negative. After 4 frames, or 1 second, a speed of −0.25 gives −0.25, which wraps to 0.75;
    // after 3 frames a speed of 2 gives 1.5, which wraps to 0.5. Quarter seconds are exact in
    // binary, so the values can be compared without a tolerance.
    struct Case {
        float speedx, speedy;
        int frames;  // of a quarter second
        platform::Vector4 offset;
    } cases[] = {
        {0, 0, 40, {0, 0, 0, 0}},
        {0.25f, -0.25f, 4, {0.25f, 0.75f, 0, 0}},
        {0.25f, -0.25f, 20, {0.25f, 0.75f, 0, 0}},  // 1.25 and −1.25 wrap alike
        {0.5f, 2, 3, {0.375f, 0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Play(Scroll("sky", "images/sky.png", c.speedx, c.speedy));
        Frames(c.frames, 0.25f);
        EXPECT_EQ(Offset(), c.offset);
        // Only the offset wraps; the elapsed time keeps its full sum, here up to 10 seconds.
        EXPECT_EQ(Node()->elapsed, 0.25f * c.frames);
    }
}

TEST_F(ImageScrollNodes, ScalesAreKeptAwayFromZeroAndPerspectiveNarrowsOneSide) {
    // A scale nearer to zero than 0.001 is moved out to 0.001 and keeps its sign, so −0.0005
    // becomes −0.001 while 0.002 passes unchanged. Each perspective value lowers one of four
    // components by its size, and its sign picks which: perspx 0.5 makes the last one 0.5, and
    // perspx −0.5 the second.
    struct Case {
        float scalex, scaley, perspx, perspy;
        platform::Vector4 scale, perspective;
    } cases[] = {
        {1, 1, 0, 0, {1, 1, 0, 0}, {1, 1, 1, 1}},
        {0, -0.0005f, 0.5f, 0, {0.001f, -0.001f, 0, 0}, {1, 1, 1, 0.5f}},
        {2, 0.5f, -0.5f, 0, {2, 0.5f, 0, 0}, {1, 0.5f, 1, 1}},
        {-3, 0.002f, 0, 0.25f, {-3, 0.002f, 0, 0}, {1, 1, 0.75f, 1}},
        {1, 1, 0, -0.25f, {1, 1, 0, 0}, {0.75f, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto d = Scroll("sky", "images/sky.png", 0, 0);
        d->scalex = c.scalex, d->scaley = c.scaley, d->perspx = c.perspx, d->perspy = c.perspy;
        Play(d);
        auto& m = *Node()->materials->at(0);
        EXPECT_EQ(m.GetVector("_Scale"), c.scale) << c.scalex << ", " << c.scaley;
        EXPECT_EQ(m.GetVector("_Perspective"), c.perspective) << c.perspx << ", " << c.perspy;
        EXPECT_EQ(m.shader()->name(), SceneShaders::kImageScroll);
    }
}

TEST_F(ImageScrollNodes, FramesMatchImageMagicksRolledAndResampledPicture) {
    const std::string sky = Path("images/sky.png").string();
    struct Case {
        const char* name;
        float scalex, perspy;
        std::vector<std::string> expected;
    } cases[] = {
        // Offset (0.25, 0.5): the picture moves left by a quarter and down by half, wrapping round.
        {"roll", 1, 0, {sky, "-roll", "-40+60"}},
        // Twice across, and narrowed towards the top: h = 1 − ½ v; each pixel samples the picture at
        // ((½ + (u − ½) / h) · 2 + ¼, v + ½), tiled.
        {"perspective", 2, 0.5f,
         {sky, "-virtual-pixel", "tile", "-interpolate", "bilinear", "-fx",
          "uu=(i+0.5)/w; vv=1-(j+0.5)/h; hh=1-0.5*vv; tu=(0.5+(uu-0.5)/hh)*2+0.25; tv=vv+0.5; p{tu*w-0.5,(1-tv)*h-0.5}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four frames of a quarter second make one second, so the offset equals the speeds. On 160
        // × 120 pixels that is 40 across and 60 down, the numbers given to -roll.
        auto d = Scroll("sky", "images/sky.png", 0.25f, 0.5f);
        d->scalex = c.scalex, d->perspy = c.perspy;
        Play(d);
        Frames(4, 0.25f);
        auto diff = Compare(Screen(c.name), Composed(c.expected));
        EXPECT_LE(diff.most, 2) << "at (" << diff.x << ", " << diff.y << ")";
    }
}

// The plain image on the same layer is the control: without it, a tint that never ran would look
// the same as one the scroller ignores.
TEST_F(ImageScrollNodes, TheWrapperStandsInTheTreeOnceAndIgnoresLayerTints) {
    auto tint = At<CameraColor>("tint", 0);
    tint->layers = {"back"};
    tint->r = 0.2f, tint->saturation = 0.5f;
    auto plain = Image("plain", "images/sky.png", "back", 0, 0, 10, 10);
    auto d = Scroll("sky", "images/sky.png", 1, 0);
    Start({LayerOf("back")}, {d, plain}, {Add("o", "sky"), Add("p", "plain"), tint});
    Frames(2);
    // The wrapper holds an image node of its own, which must not turn up as a second child.
    auto& children = Object("o")->rootNode->Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], Node());
    // A search by id has to end at the wrapper, not at the image inside it.
    EXPECT_EQ(Object("o")->rootNode->FindNode("sky"), Node());
    EXPECT_NE(Node()->imageNode, nullptr);
    EXPECT_EQ(Node()->materials->at(0)->color(), platform::Color::White());
    auto plainNode = SceneTest::Node<ImageNodeInstance>("p", "plain");
    EXPECT_NE(plainNode->GetMaterials()->at(0)->color(), platform::Color::White());  // a plain image takes the tint

    platform::Bounds bounds;
    // Bounds, layers and visibility are still answered through the wrapper as for any image.
    EXPECT_TRUE(Node()->GetBounds(bounds));
    EXPECT_EQ(Node()->GetLayers(), (std::optional<std::vector<std::string>>{{"back"}}));
    Node()->SetVisible(false);
    EXPECT_FALSE(Node()->GetBounds(bounds));
}

TEST_F(ImageScrollNodes, AnImageThatCannotBeBuiltMakesNoNode) {
    Play(Scroll("sky", "images/missing.png", 1, 0));
    // With no image to wrap there is no wrapper either, yet the object itself is still made.
    EXPECT_TRUE(Object("o")->rootNode->Children().empty());
}

}  // namespace
}  // namespace scenetest
