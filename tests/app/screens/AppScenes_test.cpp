// The scenes as the app sets them up: the experimental module is given the story screen's text box, so a
// story's `TextBoxLeftMargin` moves the box on the frame by its value.
#include "app/screens/AppScenes.h"

#include <gtest/gtest.h>

#include "commands/ExperimentalCommands.h"
#include "engine/Chapter.h"
#include "engine/Engine.h"
#include "engine/Init.h"
#include "flow/Experimental.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/Log.h"
#include "progress/menu/MinigameRegistry.h"
#include "support/WebPump.h"
#include "text/I18N.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/GameUIView.h"

namespace player::app {
namespace {

constexpr float kDt = 1.0f / 30;

class AppScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        Engine::ResetForTests();
        I18N::ResetForTests();
        Init::Reset();
        platform::Screen::SetSize(540, 960);
        RegisterScenes(Scenes::Offline);
        Init::Install();
        Init::launcher = [] {};  // the scenes only: no story is started
        platform::FrameLoop::SetFrameBufferWanted(true);
        platform::FrameLoop::Boot();
        ASSERT_TRUE(testsupport::PumpFramesUntil([] { return GameUIView::instance() && Engine::instance(); }, kDt));
    }
    void TearDown() override {
        Init::Reset();
        platform::World::Reset();
        MinigameRegistry::Reset();
        Engine::ResetForTests();
        I18N::ResetForTests();
        platform::FrameLoop::SetFrameBufferWanted(false);
        platform::Input::Reset();
        platform::Screen::Reset();
        platform::Log::SetQuiet(false);
    }

    // The first column from the left, on the row through the middle of the text box, where the frame is no
    // longer the bare screen: the box's left edge in pixels.
    static int BoxLeftEdge() {
        const platform::FrameBuffer& frame = platform::FrameLoop::frameBuffer();
        GameTextUI* box = GameUIView::instance()->_textBox.get();
        auto corners = box->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
        platform::Vector3 middle = GameUIView::instance()->_camera->WorldToScreenPoint((corners[0] + corners[2]) * 0.5f);
        int row = frame.height - 1 - static_cast<int>(middle.y);  // rows run top down
        auto at = [&](int x) { return &frame.pixels[(static_cast<size_t>(row) * frame.width + x) * 4]; };
        const uint8_t* bare = at(0);
        for (int x = 1; x < frame.width; ++x) {
            const uint8_t* p = at(x);
            if (std::abs(p[0] - bare[0]) + std::abs(p[1] - bare[1]) + std::abs(p[2] - bare[2]) > 24) return x;
        }
        return -1;
    }
    static std::shared_ptr<Command> Margin(const char* id, float at, float value) {
        auto margin = std::make_shared<TextBoxLeftMargin>();
        margin->id = id;
        margin->startTime = at;
        margin->value = value;
        return margin;
    }
};

TEST_F(AppScenesTest, ATextBoxLeftMarginMovesTheStoryScreensTextBoxByItsValue) {
    Experimental* experimental = Engine::instance()->GetComponent<Experimental>();
    ASSERT_TRUE(experimental);
    GameTextUI* box = GameUIView::instance()->_textBox.get();
    ASSERT_EQ(experimental->textBoxRect.get(), &box->transform());

    // The box as a line shows it (the story's dialogue reaches it through the app, which this scene lacks).
    box->SetTextBoxVisible(true);
    box->SetText("A line in the box.");
    auto state = std::make_shared<Chapter::CommandState>();
    state->id = "s";
    state->commands = {Margin("right", 0.5f, 40), Margin("back", 1.0f, 0)};
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "c";
    chapter->states = {state};
    Engine::SetChapter(chapter, nullptr);
    Engine::Load(std::nullopt, nullptr);

    platform::FrameLoop::Step(kDt);
    ASSERT_TRUE(box->object()->activeInHierarchy());
    const float y = box->transform().localPosition().y;
    EXPECT_EQ(box->transform().localPosition().x, 0);
    int before = BoxLeftEdge();
    ASSERT_GT(before, 0);

    // The story's clock reaches the first margin: the box stands 40 units to the right, at its height.
    auto x = [box] { return box->transform().localPosition().x; };
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return x() != 0; }, kDt));
    EXPECT_EQ(x(), 40);
    EXPECT_EQ(box->transform().localPosition().y, y);
    platform::FrameLoop::Step(kDt);  // the frame drawn with it
    // 40 canvas units of the 1080-wide reference screen on a 540-pixel frame: 20 pixels to the right.
    EXPECT_EQ(BoxLeftEdge(), before + 20);

    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return x() != 40; }, kDt));
    EXPECT_EQ(x(), 0);
    platform::FrameLoop::Step(kDt);
    EXPECT_EQ(BoxLeftEdge(), before);
}

}  // namespace
}  // namespace player::app
