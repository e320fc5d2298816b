// The sample story drawn at a window's size: headless frames keep the screen's 1080 x 1920 and look as
// reviewed; a frame drawn at 540 x 960 (the size of a window showing it) is the full frame scaled down,
// but where text and edges fall a pixel apart; and the full frame is the same on any number of render
// threads. Also the story's line over the scene with the text box clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/screens/AppScenes.h"
#include "app/services/LocalPlay.h"
#include "engine/Engine.h"
#include "engine/Init.h"
#include "engine/PlaybackSettings.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/graphics/FrameRecording.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/GameUIView.h"

namespace {

class WindowSizeFrame : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::Paths::SetPersistentDataPath((dir.path() / "data").string());
        platform::Paths::SetTemporaryCachePath((dir.path() / "cache").string());
        platform::Paths::SetBuiltinDataPath((testsupport::BuildDir() / "builtin").string());
        player::app::LocalPlay::storyDir = (testsupport::BuildDir() / "sample-story").string();
        // As `storyplayer --story --seed 1` plays it.
        platform::Random::SetDefaultSeed(1);
        platform::Random::SeedGlobal(1);
        player::app::RegisterScenes(player::app::Scenes::Offline);
        player::Init::Install();
        player::Init::launcher = [] { player::app::LocalPlay::Start(); };
        platform::FrameLoop::SetFrameBufferWanted(true);
    }
    void TearDown() override {
        player::app::LocalPlay::Stop();
        player::Init::Reset();
        platform::FrameLoop::SetFrameBufferWanted(false);
        platform::World::Reset();
        platform::Graphics::ResetForTests();
        platform::Random::SetDefaultSeed(std::nullopt);
        player::app::LocalPlay::storyDir.clear();
        platform::Paths::Reset();
        platform::Log::SetQuiet(false);
    }

    // The frame loop's frame (top row first) as RGBA8 rows bottom first, as render targets keep them.
    static std::vector<uint8_t> FrameBottomUp() {
        const platform::FrameBuffer& fb = platform::FrameLoop::frameBuffer();
        std::vector<uint8_t> out(fb.pixels.size());
        const size_t row = static_cast<size_t>(fb.width) * 4;
        for (int y = 0; y < fb.height; ++y) std::copy_n(fb.Row(fb.height - 1 - y), row, out.data() + static_cast<size_t>(y) * row);
        return out;
    }

    // The frame loop's frame at half its size (a box filter of 2 x 2), as the play goldens keep it.
    static std::shared_ptr<platform::RenderTexture> HalfFrame() {
        const platform::FrameBuffer& fb = platform::FrameLoop::frameBuffer();
        auto full = platform::Texture2D::Create(fb.width, fb.height);
        full->LoadRawTextureData(FrameBottomUp());
        full->SetFilterMode(platform::FilterMode::Bilinear);
        full->SetWrapMode(platform::TextureWrapMode::Clamp);
        full->Apply(false);
        auto half = platform::RenderTexture::Create(fb.width / 2, fb.height / 2);
        platform::Graphics::Blit(full, half);  // samples between texels: a box filter of 2 x 2
        return half;
    }

    testsupport::TempDir dir;
};

TEST_F(WindowSizeFrame, AFrameAtTheWindowsSizeIsTheFullFrameScaledDownAndHeadlessFramesKeepTheirs) {
    platform::HeadlessDriver::Run(45);

    // Headless, the screen is drawn at its own size, and frame 45 (the first line half typed) looks as
    // reviewed.
    EXPECT_EQ(platform::Screen::renderWidth(), 1080);
    EXPECT_EQ(platform::Screen::renderHeight(), 1920);
    const platform::FrameBuffer& fb = platform::FrameLoop::frameBuffer();
    ASSERT_EQ(fb.width, 1080);
    ASSERT_EQ(fb.height, 1920);
    EXPECT_TRUE(testsupport::MatchesGolden(*HalfFrame(), "play_half_revealed", {8, 0.004}));

    // The next frame in a window of 540 x 960: drawn at that size by the frame loop, recorded as drawn.
    platform::Screen::SetRenderSize(540, 960);
    platform::FrameRecording recording;
    recording.Start();
    platform::HeadlessDriver::Step();
    recording.Stop();
    ASSERT_EQ(fb.width, 540);
    ASSERT_EQ(fb.height, 960);
    const std::vector<uint8_t> small = FrameBottomUp();

    // The same frame at the screen's size, scaled down by a box filter of 2 x 2.
    platform::Screen::SetRenderSize(0, 0);
    recording.Replay();
    const auto& screen = platform::Graphics::screen();
    ASSERT_EQ(screen->width(), 1080);
    const std::vector<uint8_t> fullFrame(screen->data(), screen->data() + static_cast<size_t>(1080) * 1920 * 4);
    const uint8_t* full = fullFrame.data();
    // The same pixels on one render thread and on several, whichever bands each takes.
    for (int threads : {1, 3}) {
        platform::DrawList::SetThreadCount(threads);
        recording.Replay();
        EXPECT_TRUE(std::equal(fullFrame.begin(), fullFrame.end(), screen->data())) << threads << " threads";
    }
    platform::DrawList::SetThreadCount(0);
    constexpr int w = 540, h = 960;
    std::vector<uint8_t> scaled(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += full[((2 * y + dy) * 1080 + 2 * x + dx) * 4 + c];
                scaled[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }

    // Each pixel against the scaled one at its place, and against the nearest of those a pixel around it.
    size_t withinFour = 0, nearWithinEight = 0;
    int worstNear = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto differ = [&](int sx, int sy) {
                int d = 0;
                for (int c = 0; c < 4; ++c)
                    d = std::max(d, std::abs(small[(static_cast<size_t>(y) * w + x) * 4 + c] -
                                             scaled[(static_cast<size_t>(sy) * w + sx) * 4 + c]));
                return d;
            };
            withinFour += differ(x, y) <= 4;
            int nearest = 255;
            for (int sy = std::max(0, y - 1); sy <= std::min(h - 1, y + 1); ++sy)
                for (int sx = std::max(0, x - 1); sx <= std::min(w - 1, x + 1); ++sx) nearest = std::min(nearest, differ(sx, sy));
            nearWithinEight += nearest <= 8;
            worstNear = std::max(worstNear, nearest);
        }
    const double pixels = static_cast<double>(w) * h;
    // (This frame: 99.3 % within four levels; 99.92 % within eight of a pixel around; the worst 35 levels,
    // where glyphs and pictures have their edges.)
    EXPECT_GE(static_cast<double>(withinFour) / pixels, 0.985);
    EXPECT_GE(static_cast<double>(nearWithinEight) / pixels, 0.998);
    EXPECT_LE(worstNear, 64);
}

// With the text box's opacity at 0 the line the story waits on (frame 105) stands over the scene, the fox
// and the bright ground behind it, and reads by its dark outline; the box's panel is gone.
TEST_F(WindowSizeFrame, WithTheTextBoxClearTheLineReadsOverTheFox) {
    platform::HeadlessDriver::Run(100);
    player::PlaybackSettings clear;
    clear.textBackgroundAlpha = 0;
    player::Engine::ApplySettings(&clear);
    platform::HeadlessDriver::Run(5);
    auto* box = player::GameUIView::instance()->_textBox.get();
    ASSERT_TRUE(box->object()->activeInHierarchy());
    EXPECT_EQ(box->_text->outlineColor().a, 1.0f);
    EXPECT_EQ(box->_textBg->color().a, 0.0f);
    EXPECT_TRUE(testsupport::MatchesGolden(*HalfFrame(), "play_text_opacity_0", {8, 0.004}));
}

}  // namespace
