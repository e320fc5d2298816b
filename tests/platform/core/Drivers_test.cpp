#include "platform/WorldFixture.h"

#include "platform/core/HeadlessDriver.h"
#include "platform/core/RealTimeDriver.h"
#include "platform/core/Routine.h"
#include "platform/core/Scenes.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/WindowDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// On a clock of the test's own: frames start on a grid of 1/30 s slots; a frame that runs a little past
// its successor's slot lets that one start late, one that runs past it by more than half a slot drops it;
// every dt is the time between the frames' slots, so story time keeps to the clock and the grid never
// drifts.
TEST_F(WorldTest, RealClockFramesKeepToTheirSlotsAndDropTheOnesTheyMiss) {
    Time::SetTargetFrameRate(30);
    constexpr double kSlot = 1.0 / 30;
    double now = 100.0;  // any origin
    struct Frame {
        double costMs;   // how long the frame takes
        double startAt;  // when it starts, in slots from the first
        int dtSlots;     // its dt
    };
    const Frame frames[] = {
        {10, 0, 1},           // the first frame's dt is one slot
        {40, 1, 1},           // runs 7 ms into the next slot: that one starts late, not dropped
        {10, 2.2, 1},         // late by 40 − 33.3 ms
        {60, 3, 1},           // ends 27 ms into slot 4: slot 4 is dropped
        {10, 5, 2},           // covers the dropped slot
        {10, 6, 1},
    };
    struct Clocked : Behaviour {
        double* now = nullptr;
        const Frame* frames = nullptr;
        std::vector<double> starts;
        std::vector<float> dts;
        std::vector<double> times;
        void Update() override {
            starts.push_back(*now);
            dts.push_back(Time::unscaledDeltaTime());
            times.push_back(Time::unscaledTime());
            *now += frames[starts.size() - 1].costMs / 1000.0;
        }
    };
    auto* c = Object::Create("c")->AddComponent<Clocked>();
    c->now = &now;
    c->frames = frames;
    RealTimeDriver::Options options;
    options.maxFrames = 6;
    options.clock = [&] { return now; };
    options.waitUntil = [&](double t) { now = std::max(now, t); };
    RealTimeDriver::Stats stats;
    EXPECT_EQ(RealTimeDriver::Run(options, &stats), 6);
    EXPECT_EQ(stats.frames, 6);
    EXPECT_EQ(stats.dropped, 1);
    ASSERT_EQ(c->starts.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_NEAR(c->starts[i] - 100.0, frames[i].startAt * kSlot, 1e-9);
        EXPECT_NEAR(c->dts[i], frames[i].dtSlots * kSlot, 1e-6);
    }
    // Story time is the slot's time (one slot ahead, as the first frame's dt is one), drift-free.
    EXPECT_NEAR(c->times.back(), 7 * kSlot, 1e-5);
}

TEST_F(WorldTest, ThreeHundredFramesOnTimeEndExactlyOnTheirSlot) {
    Time::SetTargetFrameRate(30);
    double now = 0;
    struct Cost : Behaviour {
        double* now = nullptr;
        void Update() override { *now += 0.012; }
    };
    Object::Create("c")->AddComponent<Cost>()->now = &now;
    RealTimeDriver::Options options;
    options.maxFrames = 300;
    options.clock = [&] { return now; };
    options.waitUntil = [&](double t) { now = std::max(now, t); };
    RealTimeDriver::Stats stats;
    EXPECT_EQ(RealTimeDriver::Run(options, &stats), 300);
    EXPECT_EQ(stats.dropped, 0);
    EXPECT_NEAR(now, 300.0 / 30, 1e-9);  // the last frame ran at slot 299 and the loop waited for slot 300
    EXPECT_NEAR(Time::unscaledTime(), 300.0 / 30, 1e-4);
}

// The render size of a window: the screen's shape inside its drawable area, never above the screen's
// own size.
TEST_F(WorldTest, AWindowDrawsTheScreenAtTheSizeItShowsItAt) {
    struct Case {
        int dw, dh, w, h;
    };
    const Case cases[] = {
        {540, 960, 540, 960},    {506, 900, 506, 900},   {1200, 2140, 1080, 1920}, {1080, 1920, 1080, 1920},
        {1000, 960, 540, 960},   {540, 2000, 540, 960},  {1, 1, 1, 1},             {2160, 3840, 1080, 1920},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        WindowDriver::FitRenderSize(1080, 1920, c.dw, c.dh, w, h);
        EXPECT_EQ(w, c.w) << c.dw << " x " << c.dh;
        EXPECT_EQ(h, c.h) << c.dw << " x " << c.dh;
    }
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

TEST_F(WorldTest, AWindowSmallerThanTheScreenDrawsItAtItsOwnSize) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (!WindowDriver::DisplayAvailable()) GTEST_SKIP() << "SDL has no dummy video driver here";
    Screen::SetSize(90, 160);
    Time::SetTargetFrameRate(120);
    std::vector<std::pair<int, int>> sizes;
    FrameLoop::AddRenderHook([&](FrameBuffer& fb) { sizes.emplace_back(fb.width, fb.height); });
    WindowDriver::Options options;
    options.windowWidth = 45;
    options.windowHeight = 80;
    options.maxFrames = 3;
    ASSERT_TRUE(WindowDriver::Run(options));
    ASSERT_EQ(sizes.size(), 3u);
    for (auto [w, h] : sizes) {
        EXPECT_EQ(w, 45);
        EXPECT_EQ(h, 80);
    }
    // The screen itself keeps its size, and is drawn at it again once the window is gone.
    EXPECT_EQ(Screen::width(), 90);
    EXPECT_EQ(Screen::renderWidth(), 90);
    EXPECT_EQ(Screen::renderHeight(), 160);
}

TEST_F(WorldTest, NoDisplayMeansNoWindow) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(WindowDriver::DisplayAvailable());
}
