/*
 * Turns input events that arrive at odd times into a snapshot that stays steady for a whole frame.
 * The feed functions filter their arguments and append to one queue, Input::BeginFrame drains that
 * queue into the snapshot, and the query functions only read the result. A fed event therefore
 * shows nowhere until the next BeginFrame, and some events stay queued longer. Queue, snapshot and
 * the feed's own record of fingers share one static object with no lock around it, so feeding,
 * BeginFrame and reading have to take turns.
 */
#include "platform/input/Input.h"

#include "platform/services/Log.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

namespace platform {

namespace {

enum class EventType { PointerMove, PointerDown, PointerUp, Scroll, KeyDown, KeyUp, Text, TouchDown, TouchMove, TouchUp, TouchCancel };

// One queued event, with its fields shared between types: a scroll keeps its delta in position,
// and text uses neither code nor position.
struct Event {
    EventType type;
    int code = 0;  // button, key or finger
    Vector2 position;
    std::string text;
};

// Key values index the key arrays directly, so slot 0, for Key::None, exists but is never set.
constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
// Frames that never run (a paused window) must not let the queue grow without end.
constexpr size_t kMaxQueued = 4096;

// Everything that Reset clears, by assigning a fresh object. The feed side changes at the moment
// of feeding, while the snapshot changes in BeginFrame, so the two may disagree about a finger
// until the queue has drained.
struct InputState {
    std::deque<Event> queue;
    bool queueOverflowLogged = false;

    // Feed side: which fingers are down, for the pointer that follows the first touch.
    std::set<int> fingersFed;
    // -1 while no finger drives the pointer.
    int primaryFinger = -1;
    bool pointerFromTouches = true;

    // The snapshot.
    Vector2 pointer;
    // held lasts across frames; pressed and released mark a change and are true for one frame
    // only.
    std::array<bool, Input::kPointerButtons> held{}, pressed{}, released{};
    Vector2 scroll;
    std::array<bool, kKeyCount> keyHeld{}, keyPressed{}, keyReleased{};
    std::string text;
    std::vector<Touch> touches;
};

InputState& State() {
    static InputState state;
    return state;
}

// When the queue is full the new event is the one lost, and those already queued keep their order.
// The warning is logged once, until a BeginFrame clears the flag.
void Enqueue(Event e) {
    auto& s = State();
    if (s.queue.size() >= kMaxQueued) {
        if (!s.queueOverflowLogged) Log::Warning("Input events are dropped: no frame has taken them");
        s.queueOverflowLogged = true;
        return;
    }
    s.queue.push_back(std::move(e));
}

// BeginFrame indexes its arrays with the queued code unchecked, so the feed functions must apply
// this test, or ValidKey, before they queue anything.
bool ValidButton(int button) { return button >= 0 && button < Input::kPointerButtons; }
size_t KeyIndex(Key key) { return static_cast<size_t>(key); }
bool ValidKey(Key key) { return key > Key::None && key < Key::Count; }

// The result points into the touches vector, so adding or erasing a touch can leave it dangling.
// Use it at once and don't keep it.
Touch* FindTouch(int finger) {
    for (auto& t : State().touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

}  // namespace

// --- snapshot ----------------------------------------------------------------------------------------------

namespace {
// Kept outside InputState so that the assignment in Reset leaves it alone.
uint64_t snapshots = 0;  // never reset, so no two snapshots share a number
}  // namespace

void Input::BeginFrame() {
    ++snapshots;
    auto& s = State();
    s.pressed.fill(false);
    s.released.fill(false);
    s.keyPressed.fill(false);
    s.keyReleased.fill(false);
    s.scroll = {};
    s.text.clear();
    // Ended and canceled touches stay readable for the whole frame in which they ended and leave
    // the list here, at the start of the next one.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    // Apply events in order. One that would change a button, key or finger a second time this frame waits
    // for the next frame, and so does everything after it for the same pointer, key or finger, so no press
    // or release goes unseen and each keeps its order; other events go on.
    std::set<int> buttonsChanged, keysChanged, fingersChanged;
    // The whole pointer shares one item whatever the button: if button 0 has to wait, moves and
    // button 1 wait behind it, so a later move can't shift the pointer before the delayed press or
    // release.
    std::set<std::pair<int, int>> blocked;  // (kind, code): 0 pointer, 1 key, 2 finger
    std::deque<Event> waiting;
    while (!s.queue.empty()) {
        Event e = std::move(s.queue.front());
        s.queue.pop_front();
        // Scroll and text keep the kind -1 and are never held back.
        std::pair<int, int> item{-1, 0};
        switch (e.type) {
            case EventType::PointerMove:
            case EventType::PointerDown:
            case EventType::PointerUp: item = {0, 0}; break;
            case EventType::KeyDown:
            case EventType::KeyUp: item = {1, e.code}; break;
            case EventType::TouchDown:
            case EventType::TouchMove:
            case EventType::TouchUp:
            case EventType::TouchCancel: item = {2, e.code}; break;
            default: break;
        }
        if (item.first >= 0 && blocked.count(item)) {
            waiting.push_back(std::move(e));
            continue;
        }
        bool wait = false;
        switch (e.type) {
            case EventType::PointerMove: s.pointer = e.position; break;
            case EventType::PointerDown:
            case EventType::PointerUp: {
                bool down = e.type == EventType::PointerDown;
                size_t b = static_cast<size_t>(e.code);
                // Tested before buttonsChanged is touched, so a repeated report doesn't use up the
                // button's one change this frame. Its position is ignored too.
                if (s.held[b] == down) break;  // no change: a repeated report
                // Two taps fed together, at A and then at B, take four frames: press at A, release
                // at A, press at B, release at B. In each frame the second change fails to insert
                // here and blocks the rest.
                if (!buttonsChanged.insert(e.code).second) {
                    wait = true;
                    break;
                }
                s.pointer = e.position;
                s.held[b] = down;
                (down ? s.pressed : s.released)[b] = true;
                break;
            }
            // Several scrolls in one frame add up.
            case EventType::Scroll: s.scroll += e.position; break;
            case EventType::KeyDown:
            case EventType::KeyUp: {
                bool down = e.type == EventType::KeyDown;
                size_t k = static_cast<size_t>(e.code);
                if (s.keyHeld[k] == down) break;
                if (!keysChanged.insert(e.code).second) {
                    wait = true;
                    break;
                }
                s.keyHeld[k] = down;
                (down ? s.keyPressed : s.keyReleased)[k] = true;
                break;
            }
            case EventType::Text: s.text += e.text; break;
            case EventType::TouchDown: {
                if (Touch* t = FindTouch(e.code)) {
                    // The same finger again after it ended this frame: its new touch begins next frame.
                    wait = t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled;
                    break;
                }
                // Recording the finger makes a TouchUp queued for the same frame wait, so a quick
                // tap is seen as Began in one frame and Ended in the next.
                if (!fingersChanged.insert(e.code).second) {
                    wait = true;
                    break;
                }
                s.touches.push_back(Touch{e.code, e.position, {}, TouchPhase::Began});
                break;
            }
            case EventType::TouchMove: {
                Touch* t = FindTouch(e.code);
                if (!t) break;
                if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
                    wait = true;
                    break;
                }
                // Measured before position is overwritten, so several moves add up: from x 10 to
                // 13 and then 18 gives 3 + 5 = 8 for the frame.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // A touch that began this frame stays Began even if it has moved already; only its
                // delta shows the movement.
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                break;
            }
            case EventType::TouchUp:
            case EventType::TouchCancel: {
                Touch* t = FindTouch(e.code);
                if (!t) break;
                if (!fingersChanged.insert(e.code).second) {
                    wait = true;
                    break;
                }
                // A cancel carries no position, so the touch keeps its last one.
                if (e.type == EventType::TouchUp) {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                }
                t->phase = e.type == EventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                break;
            }
        }
        if (wait) {
            // From here on, later events for this item skip the second switch and line up in
            // waiting, in their original order.
            blocked.insert(item);
            waiting.push_back(std::move(e));
        }
    }
    // The delayed events now stand ahead of whatever is fed next, and they count towards
    // kMaxQueued.
    s.queue = std::move(waiting);
    s.queueOverflowLogged = false;
}

void Input::Reset() {
    // This also turns pointerFromTouches back on, so a caller that had switched it off must do so
    // again.
    State() = InputState{};
    ++snapshots;
}

uint64_t Input::snapshot() { return snapshots; }

Vector2 Input::pointerPosition() { return State().pointer; }
bool Input::PointerPressed(int button) { return ValidButton(button) && State().pressed[static_cast<size_t>(button)]; }
bool Input::PointerHeld(int button) { return ValidButton(button) && State().held[static_cast<size_t>(button)]; }
bool Input::PointerReleased(int button) {
    return ValidButton(button) && State().released[static_cast<size_t>(button)];
}
Vector2 Input::scrollDelta() { return State().scroll; }
bool Input::KeyPressed(Key key) { return ValidKey(key) && State().keyPressed[KeyIndex(key)]; }
bool Input::KeyHeld(Key key) { return ValidKey(key) && State().keyHeld[KeyIndex(key)]; }
bool Input::KeyReleased(Key key) { return ValidKey(key) && State().keyReleased[KeyIndex(key)]; }
// A reference to the live snapshot: the next BeginFrame or Reset changes the text under it. The
// same goes for touches().
const std::string& Input::inputString() { return State().text; }
int Input::touchCount() { return static_cast<int>(State().touches.size()); }
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return {};
    return State().touches[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return State().touches; }
// Read only when a finger goes down. A finger that already drives the pointer keeps doing so until
// it lifts or is canceled.
void Input::SetPointerFromTouches(bool on) { State().pointerFromTouches = on; }

// --- feed --------------------------------------------------------------------------------------------------

void InputFeed::PointerMove(Vector2 position) { Enqueue({EventType::PointerMove, 0, position, {}}); }

void InputFeed::PointerDown(Vector2 position, int button) {
    if (ValidButton(button)) Enqueue({EventType::PointerDown, button, position, {}});
}

void InputFeed::PointerUp(Vector2 position, int button) {
    if (ValidButton(button)) Enqueue({EventType::PointerUp, button, position, {}});
}

void InputFeed::Tap(Vector2 position) {
    PointerDown(position);
    PointerUp(position);
}

void InputFeed::Scroll(Vector2 delta) { Enqueue({EventType::Scroll, 0, delta, {}}); }

void InputFeed::KeyDown(Key key) {
    if (ValidKey(key)) Enqueue({EventType::KeyDown, static_cast<int>(key), {}, {}});
}

void InputFeed::KeyUp(Key key) {
    if (ValidKey(key)) Enqueue({EventType::KeyUp, static_cast<int>(key), {}, {}});
}

void InputFeed::KeyTap(Key key) {
    KeyDown(key);
    KeyUp(key);
}

void InputFeed::Text(std::string_view utf8) {
    if (!utf8.empty()) Enqueue({EventType::Text, 0, {}, std::string(utf8)});
}

void InputFeed::TouchDown(int fingerId, Vector2 position) {
    auto& s = State();
    // A second down for a finger that is already down is dropped here, as are moves, ups and
    // cancels below for a finger that is not down.
    if (!s.fingersFed.insert(fingerId).second) return;
    Enqueue({EventType::TouchDown, fingerId, position, {}});
    // The size is tested after the insert, so only a finger that lands alone takes the pointer. If
    // 1 and 2 go down, 1 lifts and 3 lands, the set is {2, 3} and the pointer stays released.
    if (s.pointerFromTouches && s.fingersFed.size() == 1) {
        s.primaryFinger = fingerId;
        PointerDown(position);
    }
}

void InputFeed::TouchMove(int fingerId, Vector2 position) {
    auto& s = State();
    if (!s.fingersFed.count(fingerId)) return;
    Enqueue({EventType::TouchMove, fingerId, position, {}});
    if (fingerId == s.primaryFinger) PointerMove(position);
}

void InputFeed::TouchUp(int fingerId, Vector2 position) {
    auto& s = State();
    if (!s.fingersFed.erase(fingerId)) return;
    Enqueue({EventType::TouchUp, fingerId, position, {}});
    if (fingerId == s.primaryFinger) {
        // The remaining fingers don't inherit the pointer.
        s.primaryFinger = -1;
        PointerUp(position);
    }
}

void InputFeed::TouchCancel(int fingerId) {
    auto& s = State();
    if (!s.fingersFed.erase(fingerId)) return;
    Enqueue({EventType::TouchCancel, fingerId, {}, {}});
    if (fingerId == s.primaryFinger) {
        s.primaryFinger = -1;
        // With no position in a cancel, the button is released where the current snapshot has the
        // pointer.
        PointerUp(s.pointer);
    }
}

}  // namespace platform
