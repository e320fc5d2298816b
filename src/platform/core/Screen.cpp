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

void Screen::SetDpi(float dpi) {
    if (std::isfinite(dpi) && dpi > 0) State().dpi = dpi;
}

void Screen::Reset() { State() = ScreenState{}; }

}  // namespace platform
