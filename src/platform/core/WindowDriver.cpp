/*
 * Runs the application in an SDL window. Run starts SDL's video, opens a Window and hands
 * RealTimeDriver three callbacks: before a frame, queued events go to the input and the render
 * size is fitted to the window; after it, the frame buffer is copied to a texture and shown; while
 * paused, it waits for events. Settings that Run switches on for the window are put back when the
 * loop returns. DisplayAvailable probes the display by itself and leaves no window behind.
 */
#include "platform/core/WindowDriver.h"

#include "platform/core/FrameLoop.h"
#include "platform/input/Input.h"
#include "platform/services/Log.h"
#include "platform/core/RealTimeDriver.h"
#include "platform/core/Screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// True only while Run's loop is active. It makes a second Run fail and RequestClose do nothing
// outside a run.
bool windowOpen = false;

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return v && *v;
}

Key MapKey(SDL_Keycode k) {
    // Relies on Key having its letters, and below its digits, in unbroken order: SDLK_c is two
    // past SDLK_a and so maps to Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return Key::None;
    }
}

int MapButton(uint8_t button) {
    switch (button) {
        // SDL numbers the middle button before the right one, while the input wants right as 1 and
        // middle as 2, so the numbers cannot simply be shifted. The -1 tells Handle to drop the
        // event.
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The renderer's logical size is the screen, so mouse events arrive in screen pixels from the top-left;
// the input wants them from the bottom-left, at pixel centres.
Vector2 FromWindow(int x, int y) {
    // With a height of 1920, the top row y = 0 becomes 1919.5 and the bottom row y = 1919 becomes
    // 0.5.
    return {static_cast<float>(x) + 0.5f, static_cast<float>(Screen::height() - y) - 0.5f};
}

// SDL gives touches as fractions measured from the top-left, so they are scaled to the screen and
// y is turned over. On a 1080 × 1920 screen, (0.25, 0.25) becomes (270, 1440).
Vector2 FromFinger(float x, float y) {
    return {x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height())};
}

// Owns the SDL window, its renderer and the texture that carries the frames. Open may fail
// halfway; the destructor then frees whatever was made. An instance has to be gone before SDL's
// video is shut down, which Run ensures with an inner scope.
class Window {
public:
    bool Open(const WindowDriver::Options& options) {
        int w = options.windowWidth, h = options.windowHeight;
        // If either side is missing both are replaced, so a lone width or height is not kept.
        if (w <= 0 || h <= 0) FitToDisplay(w, h);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return Fail("Unable to open a window: ");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // Falls back to drawing on the CPU where no accelerated renderer can be made.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return Fail("Unable to draw into the window: ");
        // From here on SDL reports the mouse in screen pixels, whatever the window's size, and shows the
        // frame over the screen's letterboxed area.
        SDL_RenderSetLogicalSize(renderer_, Screen::width(), Screen::height());
        SDL_DisplayMode mode;
        // SDL reports a rate of 0 when it does not know it; the default of 60 then stays.
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) refreshRate_ = mode.refresh_rate;
        return true;
    }

    // Freed in reverse order of creation, since the texture belongs to the renderer and the
    // renderer to the window.
    ~Window() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    double refreshRate() const { return refreshRate_; }

    // The screen is drawn at the window's size, as it is now.
    void FitRenderSize() {
        int w = 0, h = 0;
        // When the size cannot be read or the area is empty, the render size of the previous frame
        // stays in force.
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w < 1 || h < 1) return;
        int rw = 0, rh = 0;
        WindowDriver::FitRenderSize(Screen::width(), Screen::height(), w, h, rw, rh);
        Screen::SetRenderSize(rw, rh);
    }

    void Present() {
        const FrameBuffer& fb = FrameLoop::frameBuffer();
        if (fb.width <= 0 || fb.height <= 0) return;
        // The texture is reused from frame to frame and rebuilt only when the frame buffer's size
        // changes, as after a window resize. If creation fails texture_ is null, so the next frame
        // tries again.
        if (!texture_ || fb.width != textureWidth_ || fb.height != textureHeight_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, fb.width,
                                         fb.height);
            if (!texture_) {
                Log::Error(std::string("Unable to show frames in the window: ") + SDL_GetError());
                return;
            }
            textureWidth_ = fb.width;
            textureHeight_ = fb.height;
            SDL_RenderSetLogicalSize(renderer_, Screen::width(), Screen::height());  // the screen may have changed
        }
        // The last argument is the length of a row in bytes: four per RGBA pixel, rows tightly
        // packed, so 4320 for a width of 1080.
        SDL_UpdateTexture(texture_, nullptr, fb.pixels.data(), fb.width * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Clearing reaches beyond the logical area, so the letterbox bars are black and hold no
        // remains of older frames.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    static void FitToDisplay(int& w, int& h) {
        double sw = Screen::width(), sh = Screen::height();
        // These bounds serve when the display's own cannot be read.
        SDL_Rect bounds{0, 0, 1280, 800};
        SDL_GetDisplayUsableBounds(0, &bounds);
        // Fits the screen into 90% of the usable area and never enlarges it. For 1080 × 1920 in
        // 1280 × 800 the limits are 1, 1.07 and 0.375, which gives a window of 405 × 720.
        double scale = std::min({1.0, 0.9 * bounds.w / sw, 0.9 * bounds.h / sh});
        w = std::max(1, static_cast<int>(sw * scale));
        h = std::max(1, static_cast<int>(sh * scale));
    }

    static bool Fail(const char* what) {
        Log::Error(std::string(what) + SDL_GetError());
        return false;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    double refreshRate_ = 60;
};

// Translates one SDL event into a call on the input or the frame loop. Both PumpEvents and the
// paused wait use it, so events have the same effect whether or not frames are running.
void Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: FrameLoop::RequestQuit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) FrameLoop::RequestQuit();
            // Once paused, the restoring event arrives through Run's whilePaused callback, which
            // also ends up here.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) FrameLoop::SetPaused(true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) FrameLoop::SetPaused(false);
            break;
        case SDL_MOUSEMOTION: InputFeed::PointerMove(FromWindow(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = MapButton(e.button.button);
            if (button < 0) break;
            Vector2 at = FromWindow(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                InputFeed::PointerDown(at, button);
            else
                InputFeed::PointerUp(at, button);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Under flipped scrolling SDL reports both axes with the opposite sign; multiplying by
            // -1 gives the input one convention.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            InputFeed::Scroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
            InputFeed::TouchDown(static_cast<int>(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            InputFeed::TouchMove(static_cast<int>(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            InputFeed::TouchUp(static_cast<int>(e.tfinger.fingerId), FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped so that a held key counts as one press. Repeated characters
            // still arrive as SDL_TEXTINPUT.
            if (e.key.repeat) break;
            Key key = MapKey(e.key.keysym.sym);
            if (key == Key::None) break;
            if (e.type == SDL_KEYDOWN)
                InputFeed::KeyDown(key);
            else
                InputFeed::KeyUp(key);
            break;
        }
        case SDL_TEXTINPUT: InputFeed::Text(e.text.text); break;
        default: break;
    }
}

void PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

}  // namespace

bool WindowDriver::DisplayAvailable(std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // Checked before SDL is started, so a machine with no display named gets its answer without
    // opening anything.
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER"))
        return fail("no display is named (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("the display cannot be opened: ") + SDL_GetError());
    // The driver's name is copied and the displays are counted before the subsystem is closed, as
    // neither can be asked for afterwards.
    const char* chosen = SDL_GetCurrentVideoDriver();
    std::string driver = chosen ? chosen : "";
    bool any = SDL_GetNumVideoDisplays() > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // What SDL_VIDEODRIVER asks for is taken as meant; otherwise only drivers that put a window on a screen.
    bool shows = EnvSet("SDL_VIDEODRIVER") || driver == "x11" || driver == "wayland";
    if (!shows) {
        std::string named = EnvSet("DISPLAY") ? std::string("DISPLAY=") + std::getenv("DISPLAY") : "the display";
        return fail(named + " cannot be opened; SDL fell back to its \"" + driver + "\" driver, which shows no window");
    }
    // Reached only with an accepted driver, which can still have no display attached.
    if (!any) return fail("the \"" + driver + "\" video driver has no display");
    return true;
}

bool WindowDriver::Run(const Options& options, int* framesRun) {
    // Set before the first check, so every failing return leaves a count of 0.
    if (framesRun) *framesRun = 0;
    if (windowOpen) {
        Log::Error("A window is already open");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Unable to start the display: ") + SDL_GetError());
        return false;
    }
    bool opened;
    {
        // The inner scope destroys the window before SDL_QuitSubSystem below. The callbacks hold
        // references to it and to the options, which works because RealTimeDriver::Run returns
        // within this scope.
        Window window;
        opened = window.Open(options);
        if (opened) {
            windowOpen = true;
            // SDL already reports the first touch as the mouse; the input must not press the pointer twice.
            Input::SetPointerFromTouches(false);
            // Present shows the pixels of FrameLoop's frame buffer, so the buffer is requested for
            // as long as the window is open.
            FrameLoop::SetFrameBufferWanted(true);
            SDL_StartTextInput();

            RealTimeDriver::Options loop;
            loop.maxFrames = options.maxFrames;
            loop.maxSeconds = options.maxSeconds;
            loop.refreshRate = window.refreshRate();
            // Events are handled first, so the size fitted next already reflects a resize among
            // them, and the frame sees the newest input.
            loop.beforeFrame = [&window] {
                PumpEvents();
                window.FitRenderSize();
            };
            loop.afterFrame = [&window, &options] {
                window.Present();
                if (options.afterPresent) options.afterPresent();
            };
            loop.whilePaused = [] {
                SDL_Event e;
                // Sleeps up to 50 ms for an event instead of spinning. One event is handled per
                // call, so a restore or a close is noticed while no frames run.
                if (SDL_WaitEventTimeout(&e, 50)) Handle(e);
            };
            int frames = RealTimeDriver::Run(loop, options.stats);
            if (framesRun) *framesRun = frames;

            // Undoes the setup above: 0 × 0 returns drawing to the screen's own size, and touches
            // press the pointer again.
            Screen::SetRenderSize(0, 0);
            SDL_StopTextInput();
            FrameLoop::SetFrameBufferWanted(false);
            Input::SetPointerFromTouches(true);
            windowOpen = false;
        }
    }
    // Also runs when the window did not open, balancing the successful SDL_InitSubSystem above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return opened;
}

void WindowDriver::FitRenderSize(int screenWidth, int screenHeight, int drawableWidth, int drawableHeight, int& width,
                                 int& height) {
    // The tighter side decides. A 1080 × 1920 screen in a 540 × 1200 area has ratios 0.5 and
    // 0.625, so it is drawn at 540 × 960. Both screen sides must be above 0, as they are divisors.
    double scale = std::min(static_cast<double>(drawableWidth) / screenWidth, static_cast<double>(drawableHeight) / screenHeight);
    // Written as a negation so that a NaN scale also ends up at the screen's own size.
    if (!(scale < 1.0)) {
        width = screenWidth;
        height = screenHeight;
        return;
    }
    // In a very narrow or flat area a side could round to 0; it is held at 1 pixel.
    width = std::max(1, static_cast<int>(std::lround(screenWidth * scale)));
    height = std::max(1, static_cast<int>(std::lround(screenHeight * scale)));
}

void WindowDriver::RequestClose() {
    if (!windowOpen) return;
    // Goes through SDL's queue, so the loop ends only when Handle reaches the event, before the
    // next frame or during a paused wait.
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace platform
