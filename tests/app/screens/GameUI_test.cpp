// The game screen's views as the app builds them, drawn headless.
#include <gtest/gtest.h>

#include <sstream>

#include "app/screens/GameUIBuilders.h"
#include "app/screens/UiKit.h"
#include "engine/Engine.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/graphics/PngWriter.h"
#include "platform/input/Input.h"
#include "platform/services/Clock.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"
#include "ui/CountdownLabelUI.h"

namespace player {
namespace {

using platform::Color32;
using platform::RenderTexture;
using platform::Vector2;

// Fixture for views drawn without a window: each test builds its own canvas, renders it into a
// texture and reads the pixels back. The screen is fixed at 540 × 960, which the pixel positions
// in the tests rely on.
class GameUITest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::SetSize(540, 960);
        clock = platform::Clock::UseManual(1'700'000'000'000);
    }
    // The screen size, the input state, the clock and the engine are process-wide, so each is
    // reset here; otherwise this fixture's values would carry over into the next test in the same
    // binary.
    void TearDown() override {
        WorldTest::TearDown();
        platform::Screen::Reset();
        platform::Input::Reset();
        platform::Clock::Reset();
        Engine::ResetForTests();
    }
    // Renders the overlay canvases as they stand and runs no frame itself. The texture has the
    // size of the screen, so a pixel read from it can be compared directly with a box from
    // ScreenBox.
    std::shared_ptr<RenderTexture> Draw() {
        auto t = RenderTexture::Create(platform::Screen::width(), platform::Screen::height());
        t->Clear({0.05f, 0.06f, 0.08f, 1});
        platform::ui::Canvas::RenderOverlays(t);
        return t;
    }
    std::shared_ptr<platform::ManualClock> clock;
};

struct Box {
    // Because both ends are inclusive, a box from 10 to 19 is ten pixels wide.
    int x0, y0, x1, y1;  // screen pixels, inclusive
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Corners 0 and 2 are the lower-left and the upper-right one. Pixels covered only in part are
// counted in: edges at 10.2 and 20.5 give 10 to 20, while edges exactly at 10 and 20 give 10 to
// 19.
Box ScreenBox(platform::Component* c) {
    auto k = c->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
    return {static_cast<int>(std::floor(k[0].x)), static_cast<int>(std::floor(k[0].y)), static_cast<int>(std::ceil(k[2].x)) - 1,
            static_cast<int>(std::ceil(k[2].y)) - 1};
}

// The limit is strict and holds per channel: with d = 30, a channel compared with 255 passes from
// 226 upwards.
bool Near(Color32 c, int r, int g, int b, int d = 40) {
    return std::abs(c.r - r) < d && std::abs(c.g - g) < d && std::abs(c.b - b) < d;
}

// A choice of three (one premium, one for the AI) under a countdown, as the story screen shows it.
TEST_F(GameUITest, ChoicePanelWithThreeOptionsAndACountdown) {
    auto* canvas = app::BuildCanvas("Canvas");
    QuestionUI* panel = app::BuildChoicePanel(&canvas->transform());
    auto* counterRect = app::MakeRect("Countdown", &canvas->transform(), {600, 90}, {0, -160}, {0.5f, 1});
    auto* counter = counterRect->object()->AddComponent<CountdownLabelUI>();
    counter->_text = app::MakeText(app::MakeStretched("Text", &counterRect->transform()), "", 64, {1, 1, 1, 1});

    panel->ShowView(true);
    panel->AddChoice("Open the old door", 0, std::nullopt, nullptr);
    panel->AddChoice("Buy the rare key", 30, std::nullopt, nullptr);
    panel->AddChoice("Ask the assistant", 0, "ai", nullptr);
    // 3661 seconds are one hour, one minute and one second, so every field of the countdown has a
    // digit other than zero.
    counter->SetTimer(3661);
    auto picture = Draw();
    EXPECT_TRUE(testsupport::MatchesGolden(*picture, "choice_panel_countdown"));

    // Each option's label inside its own button, buttons top to bottom in call order; the price, in its
    // colour, only on the premium one.
    auto choices = panel->choices();
    // An assertion that stops the test, since the indices 0 to 2 are used on both lists below.
    ASSERT_EQ(choices.size(), 3u);
    std::vector<Box> buttons;
    for (auto* c : choices) buttons.push_back(ScreenBox(c));
    // The y axis points up, so the upper button's lowest row must lie above the next button's
    // highest one; this also rules out an overlap.
    EXPECT_GT(buttons[0].y0, buttons[1].y1);
    EXPECT_GT(buttons[1].y0, buttons[2].y1);
    Box countdown = ScreenBox(counterRect);
    std::vector<int> labelInk(3), priceInk(3);
    int strayInk = 0;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            Color32 c = picture->GetPixel(x, y);
            // White and gold differ mainly in blue, 255 against 107, so no pixel can count as
            // both. Blended edge pixels that are near neither colour are skipped, which is why the
            // checks below use minimum counts and not exact ones.
            bool white = Near(c, 255, 255, 255, 30), gold = Near(c, 255, 219, 107, 30);
            if (!white && !gold) continue;
            // Stays -1 when the pixel lies in none of the three buttons.
            int in = -1;
            for (int i = 0; i < 3; ++i)
                if (buttons[i].Holds(x, y)) in = i;
            if (in < 0) {
                // Outside the buttons only the countdown may have text-coloured pixels; any other
                // such pixel means that a label or a price has run out of its button.
                if (!countdown.Holds(x, y)) ++strayInk;
                continue;
            }
            (white ? labelInk : priceInk)[static_cast<size_t>(in)]++;
        }
    EXPECT_EQ(strayInk, 0);
    for (int i = 0; i < 3; ++i) EXPECT_GT(labelInk[static_cast<size_t>(i)], 100) << i;
    EXPECT_EQ(priceInk[0], 0);
    EXPECT_GT(priceInk[1], 40);
    EXPECT_EQ(priceInk[2], 0);
    EXPECT_TRUE(choices[2]->_aiLabel->object()->activeSelf());
}

// The countdown's digits against ImageMagick's rendering of the same text with the same font and size.
TEST_F(GameUITest, CountdownDigitsMatchImageMagick) {
    // Used both as the text size here and as the point size for ImageMagick, whose default density
    // of 72 dpi makes one point one pixel. The comparison therefore needs one canvas unit to be
    // one pixel.
    const int px = 32;
    auto* o = platform::Object::Create("Canvas");
    o->AddComponent<platform::ui::Canvas>();
    auto* counter = app::MakeRect("Countdown", &o->transform(), {400, 80})->object()->AddComponent<CountdownLabelUI>();
    counter->_text = app::MakeText(app::MakeStretched("Text", &counter->transform()), "", px, {1, 1, 1, 1});
    counter->SetTimer(3661);
    ASSERT_EQ(counter->_text->text(), "01:01:01");
    auto t = RenderTexture::Create(540, 960);
    t->Clear({0, 0, 0, 1});
    platform::ui::Canvas::RenderOverlays(t);
    // The bounds start inside out, so the first lit pixel sets all four. If nothing was drawn, x1
    // stays at -1 and the assertion after the loop stops the test before the mean is computed.
    int x0 = 540, y0 = 960, x1 = -1, y1 = -1;
    double sum = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x)
            if (t->GetPixel(x, y).r > 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0);
    // The text is white on black, so red alone tells how much of a pixel is covered. Its mean over
    // the tight box is the figure that ImageMagick reports for its trimmed image.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) sum += t->GetPixel(x, y).r / 255.0;
    double ours = sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
    // Prints width, height and mean brightness separated by spaces, which the stream below reads
    // in that order. The test needs `convert` on the path and the DejaVu font at this place; a
    // failing run stops it at the exit code.
    auto r = testsupport::Run({"convert", "-background", "black", "-fill", "white", "-font",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-pointsize", std::to_string(px),
                               "label:01:01:01", "-trim", "-format", "%w %h %[fx:mean]", "info:"});
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream in(r.out);
    int w = 0, h = 0;
    double theirs = 0;
    in >> w >> h >> theirs;
    // Each glyph is placed on a whole pixel: over eight glyphs the line may differ by a pixel or two.
    EXPECT_LE(std::abs((x1 - x0 + 1) - w), 2);
    EXPECT_LE(std::abs((y1 - y0 + 1) - h), 1);
    EXPECT_NEAR(ours, theirs, 0.02);
}

TEST_F(GameUITest, TheEngineSeesPressesThatLandOnControls) {
    app::BuildEventSystem();
    auto* canvas = app::BuildCanvas("Canvas");
    app::MakeButton(app::MakeRect("Button", &canvas->transform(), {400, 200}), {1, 1, 1, 1});
    // The middle of the 540 × 960 screen, where the button lies; the point {20, 20} used next is
    // near a corner and outside it.
    platform::InputFeed::PointerMove({270, 480});
    Frames(1);
    EXPECT_TRUE(Engine::IsPointerOverUIObject());
    platform::InputFeed::PointerMove({20, 20});
    Frames(1);
    EXPECT_FALSE(Engine::IsPointerOverUIObject());
    // With the pointer no longer following touches, it stays at {20, 20}, off the button, so the
    // last check can only succeed through the touch itself.
    platform::Input::SetPointerFromTouches(false);
    platform::InputFeed::TouchDown(5, {270, 480});
    Frames(1);
    EXPECT_TRUE(Engine::IsPointerOverUIObject());  // a new touch on the button
}

}  // namespace
}  // namespace player
