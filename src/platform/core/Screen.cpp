/*
 * Holds the screen's size, its dpi and an optional render size in one shared state. Whether the
 * render size fits is decided in the getters, so SetSize and SetRenderSize may be called in either
 * order.
 */
#include "platform/core/Screen.h"

#include "platform/services/Log.h"

#include <cmath>
#include <string>

namespace platform {

namespace {
struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = 420;
    int renderWidth = 0, renderHeight = 0;  // 0: the screen's size
};
ScreenState& State() {
    static ScreenState state;
    return state;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }

void Screen::SetSize(int width, int height) {
    // A bound keeps a frame buffer of width × height × 4 bytes well inside memory.
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        Log::Error("Screen size must be 1 to 16384 pixels each way, not " + std::to_string(width) + " x " +
                   std::to_string(height));
        return;
    }
    State().width = width;
    State().height = height;
}

// The render size counts only if it fits the screen both ways; otherwise both getters give the
// screen's. On a 1000 x 500 screen, 800 x 600 reads as 1000 x 500, because 600 exceeds 500.
int Screen::renderWidth() {
    const ScreenState& s = State();
    return s.renderWidth > 0 && s.renderWidth <= s.width && s.renderHeight <= s.height ? s.renderWidth : s.width;
}

int Screen::renderHeight() {
    const ScreenState& s = State();
    return s.renderHeight > 0 && s.renderWidth <= s.width && s.renderHeight <= s.height ? s.renderHeight : s.height;
}

void Screen::SetRenderSize(int width, int height) {
    // One bad side clears both, so a half-set pair is never stored.
    if (width < 1 || height < 1) width = height = 0;
    State().renderWidth = width;
    State().renderHeight = height;
}

void Screen::SetDpi(float dpi) {
    if (std::isfinite(dpi) && dpi > 0) State().dpi = dpi;
}

void Screen::Reset() { State() = ScreenState{}; }

}  // namespace platform
