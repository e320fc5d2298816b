#pragma once

#include "platform/math/Vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Keys the player reads. Escape is also the phone's back key.
enum class Key {
    None,
    Escape,
    Space,
    Return,
    Backspace,
    Delete,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// What the player did, as of the start of this frame. Positions are in screen pixels with the origin at
// the bottom-left corner. Pointer button 0 is the primary one (the left mouse button, or the first touch).
class Input {
public:
    static Vector2 pointerPosition();
    static bool PointerPressed(int button = 0);   // went down this frame
    static bool PointerHeld(int button = 0);      // is down
    static bool PointerReleased(int button = 0);  // went up this frame
    static Vector2 scrollDelta();                 // wheel movement this frame; y positive away from the user

    static bool KeyPressed(Key key);
    static bool KeyHeld(Key key);
    static bool KeyReleased(Key key);
    static const std::string& inputString();  // text typed this frame, UTF-8

    static int touchCount();
    static Touch GetTouch(int index);  // index < touchCount(); a default Touch otherwise
    static const std::vector<Touch>& touches();

    // Whether a new touch also presses pointer button 0 (the first of several touches only). On by
    // default; the window driver turns it off because SDL already reports touches as the mouse.
    static void SetPointerFromTouches(bool on);

    static constexpr int kPointerButtons = 3;

    // Frame loop: take everything fed since the last frame into this frame's snapshot.
    static void BeginFrame();
    // The number of the snapshot read now: a new one with every frame and every Reset, so whoever decides
    // something once a snapshot knows when a new one came.
    static uint64_t snapshot();
    static void Reset();  // nothing held, nothing queued (tests)
};

// Feeds input events between frames; the next frame's snapshot takes them. Tests call these directly; the
// window driver calls them from SDL's events. One press and release of the same button (or key, or
// finger) are spread over two frames, so that every press is seen as pressed, then released.
class InputFeed {
public:
    static void PointerMove(Vector2 position);
    static void PointerDown(Vector2 position, int button = 0);
    static void PointerUp(Vector2 position, int button = 0);
    static void Tap(Vector2 position);  // down, then up: pressed in one frame, released in the next
    static void Scroll(Vector2 delta);
    static void KeyDown(Key key);
    static void KeyUp(Key key);
    static void KeyTap(Key key);  // down, then up, over two frames
    static void Text(std::string_view utf8);
    static void TouchDown(int fingerId, Vector2 position);
    static void TouchMove(int fingerId, Vector2 position);
    static void TouchUp(int fingerId, Vector2 position);
    static void TouchCancel(int fingerId);
};

}  // namespace platform
