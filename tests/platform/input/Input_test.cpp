/*
 * Feeds raw events through InputFeed and checks the state that Input reports frame by frame.
 * Events are queued until Frames advances the world, and then become a snapshot that stays the
 * same for that frame. A press and release of the same button, key or finger are spread over
 * successive frames, so neither gets lost. Expectations therefore depend on how many frames run
 * between feeding and reading.
 */
#include "platform/WorldFixture.h"

#include "platform/input/Input.h"

using namespace platform;

namespace {

// The pointer's three states as a word, for compact expectations.
std::string Pointer(int button = 0) {
    // The words come in a fixed order, each with a trailing space, and an idle button gives an
    // empty string. Two states can hold at once, as in "pressed held ".
    std::string s;
    if (Input::PointerPressed(button)) s += "pressed ";
    if (Input::PointerHeld(button)) s += "held ";
    if (Input::PointerReleased(button)) s += "released ";
    return s;
}

std::string KeyState(Key key) {
    std::string s;
    if (Input::KeyPressed(key)) s += "pressed ";
    if (Input::KeyHeld(key)) s += "held ";
    if (Input::KeyReleased(key)) s += "released ";
    return s;
}

}  // namespace

// Pressed and released last one frame each. The press frame already counts as held, while the
// release frame no longer does.
TEST_F(WorldTest, PointerIsPressedHeldAndReleasedFrameByFrame) {
    InputFeed::PointerDown({10.5f, 20.5f});
    Frames(1);
    EXPECT_EQ(Pointer(), "pressed held ");
    EXPECT_EQ(Input::pointerPosition(), (Vector2{10.5f, 20.5f}));
    Frames(1);
    EXPECT_EQ(Pointer(), "held ");
    InputFeed::PointerMove({30, 40});
    // The move and the release arrive in the same frame, so the position of the later event, (31,
    // 41), is the one reported.
    InputFeed::PointerUp({31, 41});
    Frames(1);
    EXPECT_EQ(Pointer(), "released ");
    EXPECT_EQ(Input::pointerPosition(), (Vector2{31, 41}));
    Frames(1);
    EXPECT_EQ(Pointer(), "");
}

// Two taps are four changes of one button, and each change takes a frame of its own: down, up,
// down, up, then a fifth frame with nothing left.
TEST_F(WorldTest, APressAndReleaseBetweenTwoFramesAreBothSeen) {
    InputFeed::Tap({5, 5});
    InputFeed::Tap({6, 6});
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        seen.push_back(Pointer());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed held ", "released ", "pressed held ", "released ", ""}));
    EXPECT_EQ(Input::pointerPosition(), (Vector2{6, 6}));
}

TEST_F(WorldTest, OtherButtonsAndTheWheel) {
    InputFeed::PointerDown({1, 1}, 1);
    InputFeed::Scroll({0, 1});
    // Wheel steps within a frame add up, 1 + 2 = 3, and the next frame starts again from zero.
    InputFeed::Scroll({0, 2});
    InputFeed::PointerDown({1, 1}, 7);  // no such button: ignored
    Frames(1);
    EXPECT_EQ(Pointer(1), "pressed held ");
    EXPECT_EQ(Pointer(0), "");
    EXPECT_EQ(Input::scrollDelta(), (Vector2{0, 3}));
    EXPECT_FALSE(Input::PointerHeld(7));
    Frames(1);
    EXPECT_EQ(Input::scrollDelta(), (Vector2{0, 0}));
}

// The release of Escape waits for the second frame, but this does not hold back the events fed
// after it: Space and the text still arrive in the first. Typed text is UTF-8 and lasts one frame.
TEST_F(WorldTest, KeysAndTypedText) {
    InputFeed::KeyTap(Key::Escape);
    InputFeed::KeyDown(Key::Space);
    InputFeed::Text("h\xC3\xA9");
    Frames(1);
    EXPECT_EQ(KeyState(Key::Escape), "pressed held ");
    EXPECT_EQ(KeyState(Key::Space), "pressed held ");
    EXPECT_EQ(Input::inputString(), "h\xC3\xA9");
    Frames(1);
    EXPECT_EQ(KeyState(Key::Escape), "released ");
    EXPECT_EQ(KeyState(Key::Space), "held ");
    EXPECT_EQ(Input::inputString(), "");
}

// Touches are listed in the order they went down, whatever their finger ids. A touch stays listed
// for the frame in which it ends or is cancelled and is gone in the next.
TEST_F(WorldTest, TouchesMoveThroughTheirPhasesAndTheFirstOneIsThePointer) {
    InputFeed::TouchDown(3, {100, 200});
    InputFeed::TouchDown(4, {300, 400});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Pointer(), "pressed held ");
    EXPECT_EQ(Input::pointerPosition(), (Vector2{100, 200}));

    InputFeed::TouchMove(3, {110, 190});
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the position of the previous frame: (110 - 100, 190 - 200).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, -10}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::pointerPosition(), (Vector2{110, 190}));

    InputFeed::TouchUp(4, {300, 400});  // the second finger does not move the pointer
    Frames(1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_EQ(Pointer(), "held ");
    InputFeed::TouchCancel(3);
    Frames(1);
    // Finger 4, which ended in the previous frame, has dropped out. Cancelling the first finger
    // releases the pointer just as lifting it would.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Pointer(), "released ");
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: a default touch
}

// Down, up and down again take three frames, and the count stays 1 because the new touch starts
// only once the ended one has left the list.
TEST_F(WorldTest, AQuickSecondTouchOfTheSameFingerIsKept) {
    InputFeed::TouchDown(1, {1, 1});
    InputFeed::TouchUp(1, {1, 1});
    InputFeed::TouchDown(1, {2, 2});
    std::vector<TouchPhase> phases;
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        ASSERT_EQ(Input::touchCount(), 1);
        phases.push_back(Input::GetTouch(0).phase);
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began}));
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{2, 2}));
}

TEST_F(WorldTest, UpdateSeesTheSnapshotOfItsFrame) {
    // Records what a component sees in each Update. The tap is fed after the first frame, so the
    // second Update sees the press, the third falls in the release frame and the fourth is idle.
    struct Reader : Behaviour {
        std::vector<bool> pressed;
        void Update() override { pressed.push_back(Input::PointerPressed()); }
    };
    auto* r = Object::Create("r")->AddComponent<Reader>();
    Frames(1);
    InputFeed::Tap({1, 1});
    Frames(3);
    EXPECT_EQ(r->pressed, (std::vector<bool>{false, true, false, false}));
}
