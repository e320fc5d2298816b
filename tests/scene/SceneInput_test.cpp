// Clicks on clickable objects jump the story once, on an opaque pixel only; the dragging mode moves the
// front-most object under the pointer.

#include <gtest/gtest.h>

#include "scene/SceneFixture.h"

namespace scenetest {
namespace {

// Compares each axis within 1e-4, because a dragged position is the result of float arithmetic on
// pointer coordinates.
void ExpectAt(platform::Vector2 got, platform::Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
}

class SceneInput : public SceneTest {
protected:
    // The drawn rectangle includes both of its corners, so columns 0 to 19 of the 40 are opaque
    // and columns 20 to 39 stay clear.
    void SetUp() override {
        SceneTest::SetUp();
        // Opaque on the left half, transparent on the right.
        MakePicture("images/half.png", {"-size", "40x40", "xc:none", "-fill", "rgb(200,50,50)", "-draw", "rectangle 0,0 19,39"});
    }

    std::shared_ptr<SetObjectClickable> Clickable(std::string object, std::string next, float time = 0) {
        auto c = At<SetObjectClickable>("click-" + object + next, time);
        c->objectID = std::move(object);
        c->nextID = std::move(next);
        return c;
    }

    // Sets the scene up by hand, since these tests jump between several states. Canvas, layers and
    // descriptions are given before the chapter loads, so that its first commands find what they
    // name. The "flag" objects show which state was reached.
    void Play(std::vector<std::shared_ptr<Chapter::CommandState>> states) {
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(std::vector{LayerOf("front")});
        Scene2D::SetDescriptions(DescriptionList{Image("half", "images/half.png", "front", 0, 0, 40, 40),
                                                 Image("flag", "", "front", 0, 0, 4, 4)},
                                 nullptr);
        auto chapter = std::make_shared<Chapter>();
        chapter->states = std::move(states);
        Engine::SetChapter(chapter, nullptr);
        Engine::Load(std::nullopt, nullptr);
        Frames(2);
    }

    // Two frames pass after the tap, so that a jump it causes has taken place before the caller
    // looks at the objects.
    void Click(float x, float y) {
        platform::InputFeed::Tap({x, y});
        Frames(2);
    }
};

TEST_F(SceneInput, AClickOnAnOpaquePixelJumpsOnceAndATransparentOneDoesNot) {
    // With "o" at (20, 20) the opaque half spans x from 20 to 40: the click at 50 falls on picture
    // column 30, the one at 30 on column 10. The second state adds "o" again in the same place
    // without a target, so the last check can hit the same pixel and get no answer.
    Play({StateOf("s1", {Add("o", "half"), Move("o", 20, 20), Clickable("o", "s2")}),
          StateOf("s2", {Add("o", "half"), Move("o", 20, 20), Add("reached", "flag")})});
    Click(50, 40);  // the transparent half
    EXPECT_EQ(Object("reached"), nullptr);
    EXPECT_TRUE(Object("o")->clickNextID.has_value());
    Click(30, 40);
    ASSERT_NE(Object("reached"), nullptr);
    EXPECT_FALSE(Object("o")->clickNextID.has_value());  // answered once
    EXPECT_FALSE(scene->OnInput(30, 40, kWidth, kHeight));
}

TEST_F(SceneInput, TheFirstVisibleClickableInTheMapAnswers) {
    auto remove = At<RemoveObject>("remove", 0);
    remove->objectID = "hidden";
    // All three objects lie at the origin, so (10, 10) is an opaque pixel of each. The hidden one
    // and the later one both lead to "s3", so "reached3" would betray either wrong choice.
    Play({StateOf("s1", {Add("hidden", "half"), Add("first", "half"), Add("second", "half"), Clickable("hidden", "s3"),
                         Clickable("first", "s2"), Clickable("second", "s3"), remove}),
          StateOf("s2", {Add("reached2", "flag")}), StateOf("s3", {Add("reached3", "flag")})});
    EXPECT_FALSE(Object("hidden")->IsVisible());
    EXPECT_GT(Object("second")->drawOrder, Object("first")->drawOrder);  // draw order does not matter for clicks
    EXPECT_TRUE(scene->OnInput(10, 10, kWidth, kHeight));
    Frames(1);
    EXPECT_NE(Object("reached2"), nullptr);
    EXPECT_EQ(Object("reached3"), nullptr);
}

TEST_F(SceneInput, DraggingMovesTheFrontObjectWithThePointer) {
    Play({StateOf("s1", {Add("back", "half"), Add("front", "half"), Move("back", 10, 10), Move("front", 12, 12)})});
    std::vector<std::pair<std::string, platform::Vector2>> reported;
    scene->SetObjectDragging(true, [&](const std::string& id, platform::Vector2 p) { reported.emplace_back(id, p); });
    platform::InputFeed::PointerDown({-5, 20});  // outside the screen: no drag
    Frames(1);
    EXPECT_FALSE(scene->draggedObjectId().has_value());
    platform::InputFeed::PointerUp({-5, 20});
    Frames(1);

    platform::InputFeed::PointerDown({20, 20});
    Frames(1);
    ASSERT_EQ(scene->draggedObjectId(), std::string("front"));
    platform::InputFeed::PointerMove({60, 50});
    Frames(1);
    // Grabbed at (20, 20) while its origin was (12, 12), the object keeps an offset of 8 on both
    // axes: 60 - 8 = 52 and 50 - 8 = 42.
    ExpectAt(Object("front")->rootNode->GetPosition(), {52, 42});  // the grabbed point stays under it
    EXPECT_EQ(Object("back")->rootNode->GetPosition(), (platform::Vector2{10, 10}));
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back().first, "front");
    ExpectAt(reported.back().second, {52, 42});
    platform::InputFeed::PointerUp({60, 50});
    Frames(1);
    EXPECT_FALSE(scene->draggedObjectId().has_value());
    // A move after the release must find nothing held, so the object stays where the drag left it.
    platform::InputFeed::PointerMove({100, 100});
    Frames(1);
    ExpectAt(Object("front")->rootNode->GetPosition(), {52, 42});
}

}  // namespace
}  // namespace scenetest
