#pragma once

namespace platform {

// The size of the screen in pixels: what the frame buffer, the pointer positions and the UI are measured
// in. A portrait phone by default; the window driver shows it scaled to its window.
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);  // both at least 1; anything else is refused
    static float dpi();
    static void SetDpi(float dpi);
    static void Reset();  // 1080 × 1920 at 420 dpi

    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
};

}  // namespace platform
