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

    // The pixels the screen is drawn in. A window smaller than the screen draws the same picture at its
    // own size: cameras, layout and pointer positions keep measuring in screen pixels, and the renderer
    // scales what they draw before rasterizing it into the screen's target and the frame buffer, which
    // have this size. 0 (the default), or a size above the screen's either way: the screen's own size.
    static int renderWidth();
    static int renderHeight();
    static void SetRenderSize(int width, int height);

    static void Reset();  // 1080 × 1920 at 420 dpi, drawn at that size

    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
};

}  // namespace platform
