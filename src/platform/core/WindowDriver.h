#pragma once

#include <functional>
#include <string>

#include "platform/core/RealTimeDriver.h"

namespace platform {

// Shows the frames in an SDL2 window and feeds the window's pointer, touch, wheel, key and text events to
// the input. The loop runs on the real clock (RealTimeDriver), paced by its grid of slots. The screen is
// drawn at the window's size: every frame the screen's render size (Screen::SetRenderSize) is the largest
// of the screen's shape inside the window's drawable area, at most the screen's own size, so a small
// window rasterizes only its own pixels while the cameras, layout and input keep the screen's; the frame
// is shown letterboxed. Minimising the window pauses the application, restoring it resumes it; closing it
// ends the run.
class WindowDriver {
public:
    struct Options {
        std::string title = "storyplayer";
        int maxFrames = 0;      // 0: no limit
        double maxSeconds = 0;  // 0: no limit
        // The window's size in pixels; 0 fits the screen's aspect into most of the display.
        int windowWidth = 0;
        int windowHeight = 0;
        // After each frame is shown (benchmarks time the pacing).
        std::function<void()> afterPresent;
        // When given, what the loop did (frames run, slots dropped).
        RealTimeDriver::Stats* stats = nullptr;
    };

    // The render size that shows a screen of screenWidth × screenHeight in a drawable area of the given
    // size: the screen's shape fitted inside it, never larger than the screen.
    static void FitRenderSize(int screenWidth, int screenHeight, int drawableWidth, int drawableHeight, int& width,
                              int& height);

    // Whether a window can be opened that someone sees: a display is named in the environment (DISPLAY,
    // WAYLAND_DISPLAY, or an SDL video driver in SDL_VIDEODRIVER), SDL's video starts on it, and the driver
    // it chose shows windows (x11 or wayland, or the one SDL_VIDEODRIVER names). A stale DISPLAY otherwise
    // lands in SDL's invisible "offscreen" driver. When not, `why` (if given) says why.
    static bool DisplayAvailable(std::string* why = nullptr);

    // Opens the window, boots the loop when needed and runs until the window is closed, a quit is
    // requested or a limit is reached. False (with an error in the log) when no window could be opened,
    // so the caller can run headless instead.
    static bool Run(const Options& options, int* framesRun = nullptr);

    // Closes the window as the user would (tests); nothing when no window is open.
    static void RequestClose();
};

}  // namespace platform
