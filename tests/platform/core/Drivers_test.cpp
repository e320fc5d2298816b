#include "platform/WorldFixture.h"

#include "platform/core/HeadlessDriver.h"
#include "platform/core/RealTimeDriver.h"
#include "platform/core/Routine.h"
#include "platform/core/Scenes.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/WindowDriver.h"

#include <chrono>
#include <cstdlib>

using namespace platform;

namespace {

struct DeltaLog : Behaviour {
    std::vector<float> dts;
    void Update() override { dts.push_back(Time::unscaledDeltaTime()); }
};

}  // namespace

TEST_F(WorldTest, HeadlessRunStopsWhenAQuitIsRequested) {
    struct Quitter : Behaviour {
        void Update() override {
            if (Time::frameCount() == 3) FrameLoop::RequestQuit();
        }
    };
    Object::Create("q")->AddComponent<Quitter>();
    EXPECT_EQ(HeadlessDriver::Run(10, 0.5f), 3);
    EXPECT_DOUBLE_EQ(Time::time(), 1.5);
}

TEST_F(WorldTest, RenderHooksFillTheScreenSizedFrameInOrder) {
    Screen::SetSize(4, 2);
    FrameLoop::SetClearColor(1, 2, 3, 255);
    std::vector<std::string> order;
    std::vector<uint8_t> cleared;
    int late = FrameLoop::AddRenderHook([&](FrameBuffer& fb) { order.push_back("late"); fb.Row(1)[0] = 9; }, 10);
    FrameLoop::AddRenderHook([&](FrameBuffer& fb) {
        order.push_back("early");
        cleared.assign(fb.pixels.begin(), fb.pixels.begin() + 4);
    }, -10);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(cleared, (std::vector<uint8_t>{1, 2, 3, 255}));
    const FrameBuffer& fb = FrameLoop::frameBuffer();
    EXPECT_EQ(fb.width, 4);
    EXPECT_EQ(fb.height, 2);
    EXPECT_EQ(fb.pixels.size(), 32u);
    EXPECT_EQ(fb.pixels[16], 9);  // row 1 starts at byte 16
    FrameLoop::RemoveRenderHook(late);
    Frames(1);
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(FrameLoop::frameBuffer().pixels[16], 1);  // cleared again, nobody drew
}

TEST_F(WorldTest, RealClockFramesArePacedByTheTargetFrameRate) {
    auto* d = Object::Create("d")->AddComponent<DeltaLog>();
    Time::SetTargetFrameRate(100);
    auto start = std::chrono::steady_clock::now();
    RealTimeDriver::Options options;
    options.maxFrames = 6;
    EXPECT_EQ(RealTimeDriver::Run(options), 6);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.05);  // six frames of 10 ms, give or take the first
    ASSERT_EQ(d->dts.size(), 6u);
    for (float dt : d->dts) {
        EXPECT_GT(dt, 0.0f);
        EXPECT_LE(dt, Time::maximumDeltaTime());
    }
    EXPECT_GE(Time::realtimeSinceStartup(), 0.0);
    EXPECT_DOUBLE_EQ(RealTimeDriver::FrameInterval(), 0.01);
    Time::SetVSyncCount(2);
    EXPECT_DOUBLE_EQ(RealTimeDriver::FrameInterval(60), 2.0 / 60);
}

TEST_F(WorldTest, RealClockRunsNoFramesWhilePaused) {
    auto* d = Object::Create("d")->AddComponent<DeltaLog>();
    Time::SetTargetFrameRate(200);
    int pausedCalls = 0;
    RealTimeDriver::Options options;
    options.maxSeconds = 5;
    options.beforeFrame = [&] {
        if (Time::frameCount() == 2 && pausedCalls == 0) FrameLoop::SetPaused(true);
        if (Time::frameCount() == 4) FrameLoop::RequestQuit();
    };
    options.whilePaused = [&] {
        if (++pausedCalls == 3) FrameLoop::SetPaused(false);
    };
    EXPECT_EQ(RealTimeDriver::Run(options), 4);
    EXPECT_EQ(pausedCalls, 3);
    EXPECT_EQ(d->dts.size(), 4u);
}

TEST_F(WorldTest, WindowShowsFramesUntilItIsClosed) {
    // SDL's dummy video driver needs no display, so the whole window path runs here too.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);  // no GL: nothing to set up, nothing left behind
    if (!WindowDriver::DisplayAvailable()) GTEST_SKIP() << "SDL has no dummy video driver here";
    Screen::SetSize(90, 160);
    Time::SetTargetFrameRate(120);
    int drawn = 0;
    FrameLoop::AddRenderHook([&](FrameBuffer& fb) {
        ++drawn;
        EXPECT_EQ(fb.width, 90);
        EXPECT_EQ(fb.height, 160);
    });
    struct Closer : Behaviour {
        void Update() override {
            if (Time::frameCount() == 5) WindowDriver::RequestClose();
        }
    };
    Scenes::Register(0, "Only", [] { Object::Create("closer")->AddComponent<Closer>(); });
    WindowDriver::Options options;
    options.maxSeconds = 10;
    int frames = 0;
    ASSERT_TRUE(WindowDriver::Run(options, &frames));
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
    EXPECT_EQ(drawn, frames);
    EXPECT_TRUE(FrameLoop::quitRequested());
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(WorldTest, NoDisplayMeansNoWindow) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(WindowDriver::DisplayAvailable());
}
