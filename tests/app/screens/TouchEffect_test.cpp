// The touch effect on the app's camera canvases: a tap on the story screen, and on the slot machine, plays
// one spark burst where it lands, drawn by that canvas's camera, and the burst's copy is gone once it ended.
#include "app/screens/TouchEffect.h"

#include <gtest/gtest.h>

#include "app/screens/JackpotScreen.h"
#include "app/screens/StoryScreen.h"
#include "app/screens/UiKit.h"
#include "engine/Engine.h"
#include "particles/ParticleRenderer.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/graphics/Camera.h"
#include "platform/input/Input.h"
#include "platform/particles/ParticleSystem.h"
#include "text/I18N.h"
#include "ui/story/GameUIView.h"

namespace player::app {
namespace {

constexpr float kDt = 1.0f / 30;

class TouchEffectTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::ResetForTests();
        I18N::ResetForTests();
        platform::Screen::SetSize(540, 960);
        BuildEventSystem();
    }
    void TearDown() override {
        WorldTest::TearDown();
        I18N::ResetForTests();
        Engine::ResetForTests();
        platform::Screen::Reset();
        platform::Input::Reset();
    }
    // The played copies of the canvas's effect, the hidden template left out.
    static std::vector<platform::ParticleSystem*> Copies(TouchEffectRaycaster* raycaster) {
        std::vector<platform::ParticleSystem*> out;
        for (auto* ps : raycaster->object()->GetComponentsInChildren<platform::ParticleSystem>(true))
            if (ps != raycaster->effectTemplate.get() && ps->object()->parent() == raycaster->object()) out.push_back(ps);
        return out;
    }
};

TEST_F(TouchEffectTest, ATapOnTheStoryScreenLeavesOneBurstThatEndsAndGoesAway) {
    GameUIView* view = BuildGameUI();
    auto* touch = view->_canvas->GetComponent<TouchEffectRaycaster>();
    ASSERT_TRUE(touch);
    EXPECT_TRUE(touch->effectEnabled);
    ASSERT_TRUE(touch->effectTemplate);
    EXPECT_FALSE(touch->effectTemplate->object()->activeSelf());
    Frames(3, kDt);  // a press at the clock's very start would carry no new click time

    const platform::Vector2 press{200, 600};
    platform::InputFeed::PointerMove(press);
    platform::InputFeed::Tap(press);
    Frames(2, kDt);
    auto copies = Copies(touch);
    ASSERT_EQ(copies.size(), 1u);
    platform::ParticleSystem* copy = copies[0];
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(copy->object()->layer(), view->_canvas->object()->layer());
    // Where the press landed, as the screen's own camera sees it.
    platform::Vector3 seen = view->_camera->WorldToScreenPoint(copy->transform().position());
    EXPECT_NEAR(seen.x, press.x, 0.5f);
    EXPECT_NEAR(seen.y, press.y, 0.5f);
    auto renderers = copy->object()->GetComponentsInChildren<ParticleRenderer>();
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0]->object()->layer(), view->_canvas->object()->layer());

    // The burst lasts half a second; then its copy is destroyed and only the template is left.
    platform::Ref<platform::ParticleSystem> held(copy);
    Frames(30, kDt);
    EXPECT_FALSE(held);
    EXPECT_TRUE(Copies(touch).empty());
    EXPECT_TRUE(touch->effectTemplate);
}

TEST_F(TouchEffectTest, TheSlotMachineCanvasPlaysItToo) {
    Jackpot* jackpot = BuildJackpotScreen();
    auto* touch = jackpot->_canvas->object()->GetComponent<TouchEffectRaycaster>();
    ASSERT_TRUE(touch);
    EXPECT_TRUE(touch->effectEnabled);
    EXPECT_EQ(touch->effectTemplate->object()->layer(), jackpot->_canvas->object()->layer());
}

}  // namespace
}  // namespace player::app
